/*
 * Applies effect chain and channel EQ edits to projects built in memory and compares the stored
 * state afterwards. Positions and values outside their range are expected to be pulled into it and
 * the edit to succeed, while unknown ids, kinds and parameter names make it fail with a fixed
 * sentence. Within a test the edits run in sequence on one project, so later expectations depend
 * on the edits before them.
 */
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tonekiln::lab;
using tktest::fixedId;

namespace
{
// Flattens a chain to its kinds in order, with a star after a bypassed one, so a single comparison
// covers both order and bypass: a bypassed reverb gives "reverb*".
juce::StringArray kindsOf (const std::vector<EffectInstance>& chain)
{
    juce::StringArray kinds;
    for (const auto& instance : chain)
        kinds.add (instance.kind + (instance.bypass ? "*" : ""));
    return kinds;
}
} // namespace

TEST (InsertChainEdits, AddPlacesByIndexAndStopsAtEight)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    juce::String error, id;

    ASSERT_TRUE (project.addEffect (fixedId (1), "reverb", -1, &id, error));
    // Refers into the vector of inserts, so it may be read only until the next addEffect, which
    // can move the elements.
    const auto& added = project.tracks[0].inserts[0];
    EXPECT_EQ (added.instanceId, id);
    EXPECT_EQ (added.version, findEffectSpec ("reverb")->version);
    EXPECT_EQ (added.parameters, findEffectSpec ("reverb")->defaultValues());
    // Starting from reverb alone, index 0 gives delay, reverb; 99 lies past the end and appends
    // chorus; 2 then puts distortion in front of chorus.
    ASSERT_TRUE (project.addEffect (fixedId (1), "delay", 0, nullptr, error));
    ASSERT_TRUE (project.addEffect (fixedId (1), "chorus", 99, nullptr, error));
    ASSERT_TRUE (project.addEffect (fixedId (1), "distortion", 2, nullptr, error));
    EXPECT_EQ (kindsOf (project.tracks[0].inserts), (juce::StringArray{"delay", "reverb", "distortion", "chorus"}));

    ASSERT_TRUE (project.addEffect (masterChannelId, "rampart", 0, nullptr, error));
    EXPECT_EQ (project.masterInserts.size(), 1u);

    struct Case
    {
        juce::String channel, kind, sentence;
    };
    // Kinds are matched with case, so "Reverb" is refused although "reverb" was accepted above.
    const Case refusals[] = {
        {fixedId (9), "reverb", "That channel no longer exists."},
        {fixedId (1), "Reverb", "Unknown effect."},
    };
    for (const auto& c : refusals)
    {
        EXPECT_FALSE (project.addEffect (c.channel, c.kind, 0, nullptr, error));
        EXPECT_EQ (error, c.sentence);
    }

    // The four effects already in the chain count too, so the loop adds four more before the ninth
    // is refused.
    while (project.tracks[0].inserts.size() < 8)
        ASSERT_TRUE (project.addEffect (fixedId (1), "delay", -1, nullptr, error));
    EXPECT_FALSE (project.addEffect (fixedId (1), "delay", -1, nullptr, error));
    EXPECT_EQ (error, "A channel holds at most 8 effects.");
    EXPECT_EQ (project.tracks[0].inserts.size(), 8u);
    EXPECT_TRUE (project.validate (error)) << error;
}

TEST (InsertChainEdits, MoveBypassRemove)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    project.tracks[0].inserts = {tktest::makeInsert (10, "delay"), tktest::makeInsert (11, "reverb"),
                                 tktest::makeInsert (12, "chorus")};
    juce::String error;

    // The target index is limited to the chain: 99 sends delay to the end, and -5 brings it back
    // to the front.
    ASSERT_TRUE (project.moveEffect (fixedId (10), 99, error));
    EXPECT_EQ (kindsOf (project.tracks[0].inserts), (juce::StringArray{"reverb", "chorus", "delay"}));
    ASSERT_TRUE (project.moveEffect (fixedId (10), -5, error));
    EXPECT_EQ (kindsOf (project.tracks[0].inserts), (juce::StringArray{"delay", "reverb", "chorus"}));
    ASSERT_TRUE (project.moveEffect (fixedId (12), 1, error));
    ASSERT_TRUE (project.setEffectBypass (fixedId (11), true, error));
    EXPECT_EQ (kindsOf (project.tracks[0].inserts), (juce::StringArray{"delay", "chorus", "reverb*"}));
    ASSERT_TRUE (project.removeEffect (fixedId (10), error));
    EXPECT_EQ (kindsOf (project.tracks[0].inserts), (juce::StringArray{"chorus", "reverb*"}));

    const auto missing = "That effect no longer exists.";
    EXPECT_FALSE (project.removeEffect (fixedId (10), error));
    EXPECT_EQ (error, missing);
    // Emptied between the calls so that the sentence has to come from the next call and cannot be
    // left over from the last.
    error = {};
    EXPECT_FALSE (project.moveEffect (fixedId (10), 0, error));
    EXPECT_EQ (error, missing);
    error = {};
    EXPECT_FALSE (project.setEffectBypass (fixedId (10), false, error));
    EXPECT_EQ (error, missing);
    error = {};
    EXPECT_FALSE (project.setEffectParameter (fixedId (10), "mix", 0.5, error));
    EXPECT_EQ (error, missing);
}

TEST (InsertChainEdits, ParametersAreSanitised)
{
    auto project = tktest::makeProject();
    project.masterInserts = {tktest::makeInsert (10, "reverb")};
    const auto& reverb = project.masterInserts[0];
    juce::String error;

    struct Case
    {
        const char* key;
        double value;
        float stored;
    };
    // The rows share one insert and run in order: the 1.0 stored by the second row lets the third
    // prove that infinity writes the default 0.25, neither the lower limit nor the old value. A
    // choice is stored as a whole index, so 7.6 ends at 3, the last of four, and 1.4 at 1.
    const Case cases[] = {
        {"mix", std::nan (""), 0.25f}, // the default
        {"mix", 2.0, 1.0f},
        {"mix", -std::numeric_limits<double>::infinity(), 0.25f},
        {"algorithm", 7.6, 3.0f}, // four choices
        {"algorithm", 1.4, 1.0f},
        {"preDelayMs", 120.5, 120.5f},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (project.setEffectParameter (fixedId (10), c.key, c.value, error)) << c.key;
        EXPECT_EQ (reverb.parameterValue (c.key), c.stored) << c.key << " " << c.value;
    }

    EXPECT_FALSE (project.setEffectParameter (fixedId (10), "Mix", 0.5, error));
    EXPECT_EQ (error, "Unknown effect parameter.");
    // Reading an unknown name gives zero, whereas setting one is refused.
    EXPECT_EQ (reverb.parameterValue ("nothing"), 0.0f);
    EXPECT_TRUE (project.validate (error)) << error;
}

TEST (InsertChainEdits, ChannelEqIsLimitedAndReplacedWhole)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    juce::String error;
    EXPECT_FALSE (project.hasChannelProcessing());

    ChannelEq eq;
    eq.on = true;
    // The three values of a band are limited separately, to 20..20000, -24..24 and 0.1..18. The
    // first two bands overshoot these ranges at opposite ends, so both limits of all three are
    // covered.
    eq.bands[0] = {5.0, 40.0, 50.0};
    eq.bands[1] = {30000.0, -30.0, 0.01};
    eq.bands[2] = {std::nan (""), std::nan (""), std::nan ("")};
    ASSERT_TRUE (project.setChannelEq (fixedId (1), eq, error));
    const auto& stored = project.tracks[0].channelEq;
    EXPECT_TRUE (stored.on);
    EXPECT_EQ (stored.bands[0], (ChannelEqBand{20.0, 24.0, 18.0}));
    EXPECT_EQ (stored.bands[1], (ChannelEqBand{20000.0, -24.0, 0.1}));
    EXPECT_EQ (stored.bands[2], ChannelEq::defaultBands()[2]); // a NaN falls back to the band's default
    EXPECT_TRUE (project.hasChannelProcessing());
    EXPECT_TRUE (project.validate (error)) << error;

    // An EQ left at its defaults counts as no processing. The track has to be reset as well,
    // because hasChannelProcessing looks at tracks and master alike.
    ASSERT_TRUE (project.setChannelEq (masterChannelId, ChannelEq{}, error));
    ASSERT_TRUE (project.setChannelEq (fixedId (1), ChannelEq{}, error));
    EXPECT_FALSE (project.hasChannelProcessing());

    ChannelEq flatOn;
    flatOn.on = true;
    ASSERT_TRUE (project.setChannelEq (masterChannelId, flatOn, error));
    EXPECT_TRUE (project.hasChannelProcessing()); // switched on is never default

    EXPECT_FALSE (project.setChannelEq (fixedId (9), eq, error));
    EXPECT_EQ (error, "That track no longer exists.");
}
