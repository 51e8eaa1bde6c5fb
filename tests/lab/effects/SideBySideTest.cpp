// Kernels and nodes processed side by side give, bit for bit, what each gives processed alone:
// groups of one kind whose settings go together and settings that do not, more kernels than go
// together at once, a settings change part way (so glides run), a reset; nodes with bypass fades,
// idle nodes, mixed kinds and a node given twice.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

#include "lab/effects/EffectNode.h"
#include "lab/effects/NativeWideVectors.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

namespace
{
using namespace tonekiln::lab;

using Settings = std::vector<std::pair<const char*, float>>;

/** One kernel of a case: its values, and those it changes to part way (none: no change). */
struct Member
{
    std::vector<float> values;
    std::vector<float> changed;
};

/** A member of a catalogue kind: settings over the defaults, and a change over those. */
Member member (const char* kind, const Settings& settings, const Settings& change = {})
{
    const auto* spec = findEffectSpec (kind);
    auto values = spec->defaultValues();
    for (const auto& [key, value] : settings)
        values[(size_t) spec->indexOf (key)] = value;
    auto changed = values;
    for (const auto& [key, value] : change)
        changed[(size_t) spec->indexOf (key)] = value;
    return {values, change.empty() ? std::vector<float>{} : changed};
}

/** A channel EQ member (the EQ has no catalogue entry) by its four band gains; a change sets the
    second band's gain. */
Member eqMember (float lowDb, float midDb, float highMidDb, float highDb, std::optional<float> midChange = {})
{
    std::vector<float> values{90.0f,   lowDb,     0.707f, 450.0f,  midDb,  2.0f,
                              2800.0f, highMidDb, 0.5f,   9000.0f, highDb, 0.707f};
    auto changed = values;
    if (midChange)
        changed[4] = *midChange;
    return {values, midChange ? changed : std::vector<float>{}};
}

struct Channels
{
    std::vector<float> left, right;
};

/** Noise, a sine and silence, different for every member. */
Channels signalFor (int member, int n)
{
    std::mt19937 random ((unsigned) member + 3);
    std::uniform_real_distribution<float> noise (-0.6f, 0.6f);
    Channels c{std::vector<float> ((size_t) n), std::vector<float> ((size_t) n)};
    for (int i = 0; i < n * 2 / 3; ++i)
    {
        const auto tone = 0.3f * (float) std::sin (0.01 * (member + 1) * i);
        c.left[(size_t) i] = noise (random) + tone;
        c.right[(size_t) i] = 0.5f * noise (random) - tone;
    }
    return c;
}

/** Every member's output, processed one by one or side by side, in blocks of 256 and then of 100
    from the change on, with a reset after the change. */
std::vector<Channels> runKernels (const char* kind, const std::vector<Member>& members, bool sideBySide)
{
    constexpr int n = 24000;
    constexpr int changeAt = 40 * 256;
    constexpr int resetAt = changeAt + 60 * 100;
    std::vector<std::unique_ptr<EffectDsp>> kernels;
    std::vector<Channels> out;
    for (size_t m = 0; m < members.size(); ++m)
    {
        kernels.push_back (createEffectDsp (kind));
        kernels.back()->prepare (48000.0);
        kernels.back()->setParameters (members[m].values.data(), (int) members[m].values.size());
        kernels.back()->reset();
        out.push_back (signalFor ((int) m, n));
    }

    for (int start = 0; start < n;)
    {
        if (start == changeAt)
            for (size_t m = 0; m < members.size(); ++m)
                if (!members[m].changed.empty())
                    kernels[m]->setParameters (members[m].changed.data(), (int) members[m].changed.size());
        if (start == resetAt)
            for (auto& kernel : kernels)
                kernel->reset();

        const auto block = std::min (start < changeAt ? 256 : 100, n - start);
        std::vector<EffectDsp*> all;
        std::vector<float*> lefts, rights;
        for (size_t m = 0; m < members.size(); ++m)
        {
            all.push_back (kernels[m].get());
            lefts.push_back (out[m].left.data() + start);
            rights.push_back (out[m].right.data() + start);
        }
        if (sideBySide)
            all[0]->processSideBySide (all.data(), lefts.data(), rights.data(), (int) all.size(), block);
        else
            for (size_t m = 0; m < all.size(); ++m)
                all[m]->process (lefts[m], rights[m], block);
        start += block;
    }
    return out;
}

struct SideBySideCase
{
    const char* kind;
    std::vector<Member> members;
};

const std::vector<SideBySideCase>& sideBySideCases()
{
    constexpr auto filter = "stereo-filter";
    constexpr auto delay = "delay";
    static const std::vector<SideBySideCase> cases{
        {filter,
         {
             member (filter, {}),
             member (filter, {{"cutoffHz", 700}, {"resonance", 0.6f}}, {{"cutoffHz", 3000}}),
             member (filter, {{"cutoffHz", 5000}, {"mix", 0.5f}}),
             member (filter, {{"type", 1}, {"cutoffHz", 200}}),
             member (filter, {{"cutoffHz", 900}, {"drive", 0.7f}, {"character", 2}}),
             member (filter, {{"cutoffHz", 1500}, {"drive", 0.3f}, {"character", 2}}, {{"character", 4}}),
             member (filter, {{"cutoffHz", 400}, {"drive", 0.5f}, {"character", 1}}),
             member (filter, {{"cutoffHz", 12000}}),
             member (filter, {{"cutoffHz", 60}, {"resonance", 1}}),
             member (filter, {{"type", 4}, {"cutoffHz", 2500}, {"drive", 0.2f}, {"character", 4}}),
             member (filter, {{"type", 4}, {"cutoffHz", 800}, {"drive", 0.9f}, {"character", 4}}),
         }},
        {delay,
         {
             member (delay, {{"timeMs", 90}}),
             member (delay, {{"timeMs", 140}, {"feedback", 0.7f}}, {{"timeMs", 60}}),
             member (delay, {{"timeMs", 3}, {"mix", 0.9f}}),
             member (delay, {{"timeMs", 33}, {"tone", 0.8f}}),
             member (delay, {{"timeMs", 47}, {"tone", 0.9f}, {"feedback", 0.9f}}, {{"tone", 0.2f}}),
             member (delay, {{"timeMs", 60}, {"pingPong", 1}}),
             member (delay, {{"timeMs", 75}, {"pingPong", 1}, {"feedback", 0.5f}}),
             member (delay, {{"timeMs", 1200}, {"feedback", 0.5f}}),
             member (delay, {{"timeMs", 250}, {"mix", 0.5f}}),
             member (delay, {{"timeMs", 20}}, {{"mix", 0.1f}}),
         }},
        {"channel-eq",
         {
             eqMember (0, 4, 0, 0),
             eqMember (0, -3, 0, 0, 6.0f),
             eqMember (2, 4, -6, 3),
             eqMember (-2, 1, 5, -3),
             eqMember (0, 0, 0, 0),
             eqMember (0, 0, 0, 0, 9.0f),
             eqMember (3, 0, 0, 0),
             eqMember (0, 0, 0, -5),
             eqMember (0, 8, 0, 0),
             eqMember (1, 2, 3, 4),
         }},
        {"chorus", {member ("chorus", {}), member ("chorus", {{"depth", 0.9f}}, {{"feedback", 0.5f}})}},
    };
    return cases;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

TEST (SideBySide, KernelsGiveWhatEachGivesAlone)
{
    const auto native = nativeWideVectors;
    for (const auto wide : {native, false})
    {
        nativeWideVectors = wide;
        for (const auto& c : sideBySideCases())
        {
            const auto alone = runKernels (c.kind, c.members, false);
            const auto together = runKernels (c.kind, c.members, true);
            for (size_t m = 0; m < c.members.size(); ++m)
                EXPECT_TRUE (sameBits (alone[m].left, together[m].left) && sameBits (alone[m].right, together[m].right))
                    << c.kind << " member " << m << (wide ? " (256-bit build)" : "");
        }
    }
    nativeWideVectors = native;
}

/** Every node's output, processed one by one or side by side, live, with bypass flipped on some
    of them part way; the list holds one node twice. */
std::vector<Channels> runNodes (bool sideBySide)
{
    constexpr int n = 12000;
    const char* const kinds[] = {"stereo-filter", "delay", "stereo-filter", "chorus", "delay", "stereo-filter"};
    std::vector<std::unique_ptr<EffectNode>> nodes;
    std::vector<Channels> out;
    for (int k = 0; k < 6; ++k)
    {
        auto values = findEffectSpec (kinds[k])->defaultValues();
        values[kinds[k] == std::string ("delay") ? 2 : 1] = 200.0f + 300.0f * (float) k;
        nodes.push_back (
            std::make_unique<EffectNode> ("node-" + juce::String (k), kinds[k], values, k == 4, 48000.0, true));
    }
    for (int k = 0; k < 7; ++k)
        out.push_back (signalFor (k, n));

    for (int start = 0, block = 0; start < n; start += 256, ++block)
    {
        if (block == 10)
        {
            nodes[0]->setBypassed (true);
            nodes[4]->setBypassed (false);
        }
        if (block == 20)
            nodes[0]->setBypassed (false);

        const auto count = std::min (256, n - start);
        std::vector<EffectNode*> list;
        std::vector<float*> lefts, rights;
        for (int k = 0; k < 7; ++k)
        {
            list.push_back (nodes[(size_t) (k == 6 ? 2 : k)].get());
            lefts.push_back (out[(size_t) k].left.data() + start);
            rights.push_back (out[(size_t) k].right.data() + start);
        }
        // Without the node given twice, and with it.
        const auto size = block < 30 ? 6 : 7;
        if (sideBySide)
            EffectNode::processSideBySide (list.data(), lefts.data(), rights.data(), size, count);
        else
            for (int k = 0; k < size; ++k)
                list[(size_t) k]->process (lefts[(size_t) k], rights[(size_t) k], count);
    }
    return out;
}

TEST (SideBySide, NodesGiveWhatEachGivesAlone)
{
    const auto alone = runNodes (false);
    const auto together = runNodes (true);
    for (size_t k = 0; k < alone.size(); ++k)
        EXPECT_TRUE (sameBits (alone[k].left, together[k].left) && sameBits (alone[k].right, together[k].right))
            << "node list entry " << k;
}
} // namespace
