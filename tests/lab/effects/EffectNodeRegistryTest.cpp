/*
 * Follows effect nodes through repeated chain builds and checks which are kept, replaced, faded
 * out or dropped. A build runs from beginBuild through the requests for chains, strips and channel
 * EQs to dropUnused, which removes what was not asked for. Fades advance only when a node
 * processes audio, so the tests run blocks between builds to let a removal finish. Node identity
 * is checked by comparing shared pointers.
 */
#include <gtest/gtest.h>

#include "EffectTestSignals.h"
#include "lab/effects/EffectNodeRegistry.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
using Chain = std::vector<std::shared_ptr<EffectNode>>;

// The kind must be in the catalogue, because the lookup result is used unchecked. "channel-eq" is
// not, and gets its node through channelEqNode instead.
EffectNodeRequest insert (const char* id, const char* kind, bool bypass = false)
{
    return {id, kind, findEffectSpec (kind)->defaultValues(), bypass};
}

EqBandSettings flatBands()
{
    return {EqBandSetting{80.0, 0.0, 0.707}, EqBandSetting{400.0, 0.0, 1.0}, EqBandSetting{2500.0, 0.0, 1.0},
            EqBandSetting{10000.0, 0.0, 0.707}};
}

// Performs one complete build for the track "T1". The strip is requested although its result is
// not used here, so that it counts as used before dropUnused runs. An insert that is missing from
// the list may still be in the returned chain while it fades out.
Chain build (EffectNodeRegistry& registry, const std::vector<EffectNodeRequest>& inserts, double rate = 48000.0)
{
    registry.beginBuild (rate);
    auto chain = registry.buildChain ("T1", inserts);
    registry.stripState ("T1");
    registry.dropUnused();
    return chain;
}

std::vector<juce::String> idsOf (const Chain& chain)
{
    std::vector<juce::String> ids;
    for (const auto& node : chain)
        ids.push_back (node->getId());
    return ids;
}

// Moves the nodes on by 256 samples and throws the sound away; only their state matters. The tests
// below rely on one such block being enough to finish a fade.
void runBlock (const Chain& chain, float value = 0.25f)
{
    std::vector<float> left (256, value), right (256, value);
    for (const auto& node : chain)
        node->process (left.data(), right.data(), 256);
}
} // namespace

TEST (EffectNodeRegistry, RebuildKeepsNodesAndStagesChanges)
{
    EffectNodeRegistry registry (true);
    const std::vector<EffectNodeRequest> inserts{insert ("a", "distortion"), insert ("b", "delay")};
    const auto first = build (registry, inserts);
    // Lets the fade-in of the new nodes finish, so that the later comparison sees the distortion
    // at its full effect.
    runBlock (first);
    const auto second = build (registry, inserts);
    // Equal vectors of shared pointers mean the very same nodes, so echoes and filter state carry
    // on across a rebuild.
    EXPECT_EQ (first, second);

    // No fade on an unchanged rebuild: a constant block comes out of the distortion fully wet.
    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    second[0]->process (left.data(), right.data(), 256);
    const auto settled = left[0];
    auto changed = inserts;
    changed[0].parameters[1] = 0.0f; // drive 12 dB -> 0 dB
    const auto third = build (registry, changed);
    EXPECT_EQ (third[0], first[0]);
    std::vector<float> l2 (256, 0.5f), r2 (256, 0.5f);
    third[0]->process (l2.data(), r2.data(), 256);
    // The last sample is read because a staged change needs time to take effect. Less drive makes
    // the constant input come out lower than before.
    EXPECT_LT (l2[255], settled);

    // A kind change under the same id gets a new node.
    changed[0].kind = "chorus";
    changed[0].parameters = findEffectSpec ("chorus")->defaultValues();
    const auto fourth = build (registry, changed);
    EXPECT_NE (fourth[0], first[0]);
    EXPECT_EQ (fourth[0]->getKind(), "chorus");
    // The delay still sits at index 1, so the replaced distortion is not kept beside the new
    // chorus to fade out.
    EXPECT_EQ (fourth[1], first[1]);
}

TEST (EffectNodeRegistry, RemovedInsertFadesOutInPlaceThenGoes)
{
    EffectNodeRegistry registry (true);
    const auto first = build (registry, {insert ("a", "distortion"), insert ("b", "delay"), insert ("c", "chorus")});
    runBlock (first);

    const auto second = build (registry, {insert ("b", "delay"), insert ("c", "chorus")});
    // The removed node keeps its old place before "b" and "c". Moving it would change the order of
    // processing while it can still be heard.
    EXPECT_EQ (idsOf (second), (std::vector<juce::String>{"a", "b", "c"}));
    EXPECT_EQ (second[0], first[0]);
    EXPECT_TRUE (second[0]->isBypassRequested());

    runBlock (second);
    // One block ends the fade, but the node leaves the chain only at the next build, because
    // processing never changes the chain.
    EXPECT_TRUE (second[0]->isIdle());
    const auto third = build (registry, {insert ("b", "delay"), insert ("c", "chorus")});
    EXPECT_EQ (idsOf (third), (std::vector<juce::String>{"b", "c"}));
    EXPECT_EQ (registry.find ("a"), nullptr);

    // A bypassed (idle) insert goes at once; a removal past the end is clamped to it.
    const auto fourth = build (registry, {insert ("b", "delay", true), insert ("c", "chorus")});
    runBlock (fourth);
    const auto fifth = build (registry, {insert ("c", "chorus")});
    EXPECT_EQ (idsOf (fifth), (std::vector<juce::String>{"c"}));

    const auto sixth = build (registry, {});
    // "c" was still playing when it was removed, so it stays for its fade even though the
    // requested list is empty.
    EXPECT_EQ (idsOf (sixth), (std::vector<juce::String>{"c"}));
}

TEST (EffectNodeRegistry, PrivateRegistryStartsFullyOnAndDropsAtOnce)
{
    // The constructor flag decides about fades: with true, nodes fade in and out; with false, they
    // start at full effect and vanish in the build that drops them.
    EffectNodeRegistry live (true), offline (false);
    const std::vector<EffectNodeRequest> inserts{insert ("a", "distortion")};
    const auto liveChain = build (live, inserts);
    const auto offlineChain = build (offline, inserts);

    std::vector<float> l1 (256, 0.5f), r1 (256, 0.5f), l2 (256, 0.5f), r2 (256, 0.5f);
    liveChain[0]->process (l1.data(), r1.data(), 256);
    offlineChain[0]->process (l2.data(), r2.data(), 256);
    EXPECT_NE (l1[0], l2[0]);
    // At sample 0 the live node has only begun its fade-in, so the outputs differ. By sample 255
    // the fade is over and both must match exactly.
    EXPECT_EQ (l1[255], l2[255]);
    EXPECT_FLOAT_EQ (l2[0], l2[255]);

    EXPECT_TRUE (build (offline, {}).empty());
}

TEST (EffectNodeRegistry, NewRateMakesNewNodes)
{
    EffectNodeRegistry registry (true);
    const std::vector<EffectNodeRequest> inserts{insert ("a", "distortion"), insert ("b", "delay")};
    // Holding this chain keeps the old nodes alive, so a new node cannot land on a freed address
    // and pass for an old one in the comparisons below.
    const auto at44 = build (registry, inserts, 44100.0);
    const auto strip44 = registry.stripState ("T1");
    const auto at48 = build (registry, inserts, 48000.0);
    ASSERT_EQ (at48.size(), 2u);
    EXPECT_NE (at48[0], at44[0]);
    EXPECT_NE (at48[1], at44[1]);
    EXPECT_EQ (at48[0]->getSampleRate(), 48000.0);

    registry.beginBuild (48000.0);
    // The strip is replaced along with the nodes when the rate changes. Asking twice at the same
    // rate gives the same strip, so repeated requests within a build do no harm.
    EXPECT_NE (registry.stripState ("T1"), strip44);
    const auto again = registry.stripState ("T1");
    EXPECT_EQ (registry.stripState ("T1"), again);
}

TEST (EffectNodeRegistry, ChannelEqOffKeepsItsNodeBypassed)
{
    EffectNodeRegistry registry (true);
    auto bands = flatBands();
    // One band has to change the sound, so that switching the equaliser off and on has an effect
    // to fade.
    bands[1].gainDb = 12.0;

    registry.beginBuild (48000.0);
    const auto eq = registry.channelEqNode ("T1", true, bands);
    registry.dropUnused();
    EXPECT_EQ (eq->getId(), "eq:T1");
    EXPECT_EQ (eq->getKind(), "channel-eq");
    EXPECT_EQ (registry.find ("eq:T1"), eq);
    runBlock ({eq});
    EXPECT_FALSE (eq->isIdle());

    // Off: the builder still asks for it because find() returns it; it fades out and stays.
    registry.beginBuild (48000.0);
    ASSERT_NE (registry.find ("eq:T1"), nullptr);
    // Passing false does not remove the node; it asks for bypass. The request also marks the node
    // as used, so dropUnused leaves it in place.
    const auto off = registry.channelEqNode ("T1", false, bands);
    registry.dropUnused();
    EXPECT_EQ (off, eq);
    EXPECT_TRUE (off->isBypassRequested());
    runBlock ({off});
    EXPECT_TRUE (off->isIdle());

    // On again: it fades back in from a reset filter.
    registry.beginBuild (48000.0);
    const auto on = registry.channelEqNode ("T1", true, bands);
    registry.dropUnused();
    EXPECT_EQ (on, eq);
    std::vector<float> left (256, 1.0f), right (256, 1.0f);
    on->process (left.data(), right.data(), 256);
    EXPECT_FALSE (on->isIdle());
    // The fade starts from the dry input, so the first sample stays close to 1. Old filter state
    // or an immediate 12 dB boost could push it away from there.
    EXPECT_NEAR (left[0], 1.0f, 0.01f);

    // A build that no longer mentions the channel drops it.
    registry.beginBuild (48000.0);
    // Nothing was requested between the two calls, so the node goes even though this test still
    // holds a pointer to it. The pointer stays valid, but the registry no longer finds the node.
    registry.dropUnused();
    EXPECT_EQ (registry.find ("eq:T1"), nullptr);
}

TEST (EffectNodeRegistry, AddingAndRemovingInsertsLeavesNoStep)
{
    // A late echo at full mix: its wet signal is silence, the dry a sine; adding or removing it
    // without a fade would jump by the whole amplitude.
    const double sampleRate = 48000.0;
    EffectNodeRegistry registry (true);
    auto echo = insert ("e", "delay");
    // 500 ms is 24000 samples at 48 kHz, while the whole signal has 256 * 24 = 6144. The echo
    // therefore never arrives, and full mix means silence.
    echo.parameters[2] = 500.0f;
    echo.parameters[6] = 1.0f;

    auto signal = sine (440.0, sampleRate, 256 * 24);
    auto right = signal;
    const auto naturalStep = largestStep (signal);
    Chain chain;
    for (int b = 0; b < 24; ++b)
    {
        // The echo is added at blocks 4 and 12 and removed at 8 and 16. The four blocks between
        // changes are more than a fade needs.
        if (b == 4 || b == 12)
            chain = build (registry, {echo});
        if (b == 8 || b == 16)
            chain = build (registry, {});
        for (const auto& node : chain)
            node->process (signal.data() + 256 * b, right.data() + 256 * b, 256);
    }
    // A fade over 256 samples on a signal of up to 0.5 adds at most 0.5 / 256, about 0.002, to the
    // sine's own largest step. The small extra term allows for rounding.
    EXPECT_LT (largestStep (signal), naturalStep + 0.5f / 256.0f + 1.0e-4f);
    EXPECT_EQ (chain.size(), 1u); // the last removal was still fading
    // The chain was last built at block 16, so it still lists the node that has since faded out.
    // Only this new build lets it go.
    EXPECT_TRUE (build (registry, {}).empty());
}
} // namespace tonekiln::lab
