/*
 * Pins down the effect catalogue: the kinds and their order, the order of each kind's parameters,
 * the defaults, the lookup by name and the cleaning of raw values. Parameter order matters because
 * kernels take their values as a plain vector indexed by position. Lookups hand out pointers into
 * the one shared list, so several tests compare addresses and not contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
namespace
{
// Copies the keys into strings so that two lists compare by their text and not by the address of
// each literal.
std::vector<juce::String> keysOf (const EffectKindSpec& spec)
{
    std::vector<juce::String> keys;
    for (const auto& p : spec.params)
        keys.emplace_back (p.key);
    return keys;
}
} // namespace

TEST (EffectCatalogue, KindsAndParameterOrder)
{
    struct Case
    {
        const char* kind;
        const char* label;
        std::vector<juce::String> keys;
    };
    // Moving or inserting a key changes what every later position in a value vector means, so this
    // table has to change together with the kernels and with tests that write such vectors by
    // hand.
    const std::vector<Case> cases{
        {"rampart", "RAMPART", {"mode",       "thresholdDb", "ratio",          "amount",
                                "driveDb",    "attackMs",    "releaseMs",      "kneeDb",
                                "mix",        "detector",    "detectorHpfHz",  "makeupDb",
                                "autoMakeup", "bandMode",    "lowCrossoverHz", "highCrossoverHz",
                                "lowTrimDb",  "midTrimDb",   "highTrimDb",     "upDownBalance",
                                "outputDb",   "ceilingDb",   "clip",           "quality"}},
        {"stereo-filter", "Stereo Filter", {"type", "cutoffHz", "resonance", "drive", "character", "mix"}},
        {"distortion", "Distortion", {"algorithm", "driveDb", "tone", "mix", "bitDepth", "rateReduce", "downsample"}},
        {"chorus", "Chorus", {"rateHz", "depth", "delayMs", "feedback", "width", "mix"}},
        {"reverb", "Reverb", {"algorithm", "size", "preDelayMs", "tone", "lowDecay", "character", "width", "mix"}},
        {"delay", "Delay", {"sync", "division", "timeMs", "feedback", "pingPong", "tone", "mix"}},
    };

    const auto& catalogue = effectCatalogue();
    // A fatal check, because the loop below indexes the catalogue by the size of this table.
    ASSERT_EQ (catalogue.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].kind);
        EXPECT_STREQ (catalogue[i].kind, cases[i].kind);
        EXPECT_STREQ (catalogue[i].label, cases[i].label);
        EXPECT_EQ (catalogue[i].version, 1);
        EXPECT_EQ (keysOf (catalogue[i]), cases[i].keys);
        // Compares addresses: the lookup must return the catalogue's own entry, not a copy.
        EXPECT_EQ (findEffectSpec (cases[i].kind), &catalogue[i]);
    }
}

TEST (EffectCatalogue, LookupIsExact)
{
    EXPECT_EQ (findEffectSpec ("reverb"), &effectCatalogue()[4]);
    // Lookup does not ignore case, trim spaces or accept a prefix. "channel-eq" is refused as
    // well: it has a kernel but no catalogue entry, so callers must handle null even for a kind
    // the factory can make.
    for (const char* text : {"Reverb", "channel-eq", "", "reverb ", "rever"})
        EXPECT_EQ (findEffectSpec (text), nullptr) << text;

    const auto& rampart = *findEffectSpec ("rampart");
    EXPECT_EQ (rampart.sections.size(), 4u);
    // "HEADER" is used by the first parameter yet is missing from the section list. Code that
    // walks the sections alone would not come across that parameter.
    for (const char* section : rampart.sections)
        EXPECT_STRNE (section, "HEADER");
    EXPECT_STREQ (rampart.params[0].section, "HEADER");
    // Indices count from 0, so the 22nd key has index 21. An unknown key, here one with a
    // different capital, gives -1.
    EXPECT_EQ (rampart.indexOf ("ceilingDb"), 21);
    EXPECT_EQ (rampart.indexOf ("CeilingDb"), -1);
}

TEST (EffectCatalogue, DefaultVectors)
{
    EXPECT_EQ (findEffectSpec ("delay")->defaultValues(),
               (std::vector<float>{1.0f, 6.0f, 375.0f, 0.35f, 0.0f, 0.5f, 0.3f}));

    const auto rampart = findEffectSpec ("rampart")->defaultValues();
    // Stops the test if the vector is short, since the next check takes an iterator nine places
    // in.
    ASSERT_EQ (rampart.size(), 24u);
    EXPECT_EQ (std::vector<float> (rampart.begin(), rampart.begin() + 9),
               (std::vector<float>{0.0f, -18.0f, 4.0f, 0.5f, 0.0f, 10.0f, 120.0f, 6.0f, 1.0f}));
    EXPECT_EQ (findEffectSpec ("reverb")->params[0].defaultValue, 1.0f);
    EXPECT_EQ (findEffectSpec ("stereo-filter")->params[2].defaultValue, 0.01f);

    for (const auto& kind : effectCatalogue())
        for (const auto& p : kind.params)
        {
            SCOPED_TRACE (juce::String (kind.kind) + "." + p.key);
            // A default must pass through sanitize unchanged, to the bit. One that was out of
            // range, or fractional for a choice, would come back as a different value.
            EXPECT_EQ (p.sanitize (p.defaultValue), p.defaultValue);
            EXPECT_LE (p.minValue, p.defaultValue);
            EXPECT_LE (p.defaultValue, p.maxValue);
            if (p.kind == ParamKind::Choice)
            {
                EXPECT_EQ (p.minValue, 0.0f);
                // A choice is stored as the index of its entry, so its range follows from the
                // list: 12 entries give 0 to 11. Adding a choice means raising maxValue too.
                EXPECT_EQ (p.maxValue, (float) p.choices.size() - 1.0f);
                EXPECT_STREQ (p.unit, "");
            }
            else
            {
                EXPECT_TRUE (p.choices.empty());
            }
        }
}

TEST (EffectCatalogue, Sanitize)
{
    const auto& delay = *findEffectSpec ("delay");
    const auto& sync = delay.params[0];
    const auto& division = delay.params[1];
    const auto& timeMs = delay.params[2];
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        // A reference is enough here, as the specs belong to the catalogue, which outlives the
        // test.
        const EffectParamSpec& param;
        double in;
        float out;
    };
    // NaN and both infinities give the default, so infinite timeMs becomes 375 and not the
    // maximum. Finite values are clamped, and 1e300 becomes 2000 although no float can hold it.
    // Choices round to the nearest index with halves going up: 2.5 gives 3 and 10.5 gives 11,
    // where rounding halves to even would give 2 and 10. Continuous values such as 123.25 are not
    // rounded.
    const Case cases[]{
        {timeMs, nan, 375.0f},    {timeMs, inf, 375.0f},   {timeMs, -inf, 375.0f},    {division, nan, 6.0f},
        {sync, -inf, 1.0f},       {division, 2.5, 3.0f},   {division, 2.4999, 2.0f},  {division, -0.5, 0.0f},
        {division, 10.5, 11.0f},  {division, 11.5, 11.0f}, {division, 1e30, 11.0f},   {sync, 0.5, 1.0f},
        {sync, 0.4999, 0.0f},     {sync, -3.0, 0.0f},      {sync, 7.0, 1.0f},         {timeMs, 0.0, 1.0f},
        {timeMs, 1e300, 2000.0f}, {timeMs, -1e300, 1.0f},  {timeMs, 123.25, 123.25f}, {timeMs, 0.1, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.param.sanitize (c.in), c.out) << c.param.key << " " << c.in;
}

TEST (EffectCatalogue, FirstUseFromTwoThreadsSeesOneList)
{
    // Each thread writes its own slot, and the joins come before the reads, so the test itself
    // needs no lock. Equal addresses mean that both threads got the same list.
    const std::vector<EffectKindSpec>* seen[2]{};
    std::thread a ([&] { seen[0] = &effectCatalogue(); });
    std::thread b ([&] { seen[1] = &effectCatalogue(); });
    a.join();
    b.join();
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0], &effectCatalogue());
}
} // namespace tonekiln::lab
