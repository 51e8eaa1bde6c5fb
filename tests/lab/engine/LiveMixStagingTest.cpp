/*
 * Checks that a change staged into a running live mix sounds like a snapshot built afresh from the
 * changed project. A live snapshot and its effect nodes come from one registry; the staging object
 * follows that snapshot and then takes a project, a target and an id. Staging fails before a
 * snapshot is followed, and also for targets the running mix does not hold. The later tests cover
 * the resolved effect values and the meters read from a running node.
 */
#include "lab/engine/LiveMixStaging.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/MixTestProject.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::MixTestProject;
using tktest::renderRange;

namespace
{
/** One mono and one stereo track of constant signal; with an EQ switched on, the mix is an effects build. */
MixTestProject twoTracks (bool effectsBuild)
{
    // Constant samples make the output depend on gain alone, not on which frame is read. The 4096
    // frames reach well past frame 768, where the longest render below ends.
    MixTestProject mix;
    const auto mono = mix.addMedia ({tktest::constantSamples (4096, 0.25f)});
    const auto stereo = mix.addMedia ({tktest::constantSamples (4096, 0.5f), tktest::constantSamples (4096, -0.125f)});
    mix.addTrack (-3.0, 0.0);
    mix.addClip (0, mono, 0, 4096);
    mix.addTrack (0.0, 0.5);
    mix.addClip (1, stereo, 0, 4096);
    // Only the second track gets the EQ, so an effects build here still has a track without an EQ
    // node.
    mix.project.tracks[1].channelEq.on = effectsBuild;
    return mix;
}
} // namespace

// A staged gesture is heard as the snapshot of the changed project plays it, in both builds, and only the device
// mix carries the table that receives it.
TEST (LiveMixStaging, StagedGainsPlayAsARebuildWould)
{
    // One case: the channel id handed to stage, and the project edit whose sound the staged mix
    // must reproduce.
    struct Edit
    {
        const char* what;
        const char* channel;
        std::function<void (Project&)> change;
    };
    const Edit edits[] = {
        {"a mono track's gain", "track-0", [] (Project& p) { p.setChannelGain ("track-0", -12.0); }},
        {"a stereo track's pan", "track-1", [] (Project& p) { p.setTrackPan ("track-1", -0.75); }},
        {"the master gain", masterChannelId, [] (Project& p) { p.setChannelGain (masterChannelId, -6.5); }},
        {"a gain while the other track solos", "track-0",
         [] (Project& p)
         {
             // The solo silences track-0 in the rebuilt mix, so the staged value for that track
             // has to come out as silence and not as +6 dB.
             p.tracks[1].solo = true;
             p.setChannelGain ("track-0", 6.0);
         }},
    };
    for (const auto effectsBuild : {false, true})
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (juce::String (edit.what) + (effectsBuild ? " (effects build)" : " (plain build)"));
            auto mix = twoTracks (effectsBuild);
            EffectNodeRegistry nodes (true);
            const auto running = buildLiveMixSnapshot (mix.project, mix.media, nodes);
            ASSERT_NE (running->live, nullptr);
            EXPECT_EQ (running->usesEffectNodes, effectsBuild);
            renderRange (*running, 0, 256); // the ramps start at the committed gains

            // The edit goes into a copy. The running snapshot still holds the old project, so the
            // new gains can reach it only through staging.
            auto changed = mix.project;
            edit.change (changed);
            LiveMixStaging staging (nodes);
            // follow has to come before stage, which returns false while no snapshot is being
            // followed.
            staging.follow (*running);
            ASSERT_TRUE (staging.stage (changed, LiveTarget::channelMix, edit.channel));

            // A second registry gives the rebuilt mix its own effect nodes, so rendering it does
            // not disturb the state of the running one.
            EffectNodeRegistry otherNodes (true);
            const auto rebuilt = buildLiveMixSnapshot (changed, mix.media, otherNodes);
            renderRange (*rebuilt, 0, 256);
            renderRange (*running, 256, 256); // the staged gains ramp in over one block in an effects build
            const auto heard = renderRange (*running, 512, 256);
            const auto expected = renderRange (*rebuilt, 512, 256);
            // Compared without a tolerance: once the ramps are over, the staged path must arrive
            // at the very same float gains as the builder.
            EXPECT_EQ (heard.left, expected.left);
            EXPECT_EQ (heard.right, expected.right);
        }

    auto mix = twoTracks (false);
    EXPECT_EQ (buildRenderMixSnapshot (mix.project, mix.media)->live, nullptr) << "renders never hear a gesture";
    EXPECT_EQ (buildDryMixSnapshot (mix.project, mix.media)->live, nullptr);
}

TEST (LiveMixStaging, TargetsTheRunningMixCannotTakeAreRefused)
{
    auto mix = twoTracks (true);
    EffectNodeRegistry nodes (true);
    LiveMixStaging staging (nodes);
    EXPECT_FALSE (staging.stage (mix.project, LiveTarget::channelMix, "track-0")) << "nothing published yet";

    const auto running = buildLiveMixSnapshot (mix.project, mix.media, nodes);
    staging.follow (*running);
    // The project passed to stage may be newer than the running snapshot. The track added here
    // exists in the project but not in the mix, so it must be refused.
    auto grown = mix.project;
    grown.addTrack ("Later");
    struct Case
    {
        const char* what;
        LiveTarget target;
        juce::String id;
        bool staged;
    };
    const Case cases[] = {
        {"a track the snapshot holds", LiveTarget::channelMix, "track-1", true},
        {"an unknown track", LiveTarget::channelMix, "gone", false},
        {"a track added since the snapshot", LiveTarget::channelMix, grown.tracks.back().trackId, false},
        {"an EQ that runs", LiveTarget::channelEq, "track-1", true},
        {"an EQ that is off, so has no node", LiveTarget::channelEq, "track-0", false},
        {"an unknown insert", LiveTarget::effect, "gone", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (staging.stage (grown, c.target, c.id), c.staged) << c.what;
}

TEST (LiveMixStaging, EffectValuesCarryTheResolvedSyncedDelay)
{
    auto project = Project::createNew ("t", 48000);
    auto& track = project.addTrack ("Echo");
    juce::String error, delay;
    ASSERT_TRUE (project.addEffect (track.trackId, "delay", -1, &delay, error));
    const auto& spec = *findEffectSpec ("delay");
    // Values are laid out in the order of the effect's spec, so they are looked up by key and not
    // by a fixed index.
    const auto at = [&] (const std::vector<float>& values, const char* key)
    { return values[(size_t) spec.indexOf (key)]; };

    // Synced (the default) at 1/8D: 300 ms at 150 BPM, whatever is stored; free time once sync is off.
    project.tempoBpm = 150.0;
    ASSERT_TRUE (project.setEffectParameter (delay, "feedback", 0.5, error));
    // A beat at 150 BPM lasts 60000 / 150 = 400 ms, an eighth 200 ms and a dotted eighth 300 ms.
    auto live = liveEffectParameters (project, delay);
    ASSERT_TRUE (live.has_value());
    EXPECT_FLOAT_EQ (at (*live, "feedback"), 0.5f);
    EXPECT_FLOAT_EQ (at (*live, "timeMs"), 300.0f);
    ASSERT_TRUE (project.setEffectParameter (delay, "division", 8.0, error));
    // Division 8 resolves to 400 ms, one whole beat at this tempo.
    EXPECT_FLOAT_EQ (at (*liveEffectParameters (project, delay), "timeMs"), 400.0f);
    ASSERT_TRUE (project.setEffectParameter (delay, "sync", 0.0, error));
    // No step here set timeMs, so 375 is the stored free time. The synced 300 and 400 were worked
    // out for the result and not written back into the project.
    EXPECT_FLOAT_EQ (at (*liveEffectParameters (project, delay), "timeMs"), 375.0f);
    EXPECT_FALSE (liveEffectParameters (project, "gone").has_value());
}

TEST (LiveMixStaging, MetersAreTakenFromTheRunningNodeOnce)
{
    auto project = Project::createNew ("t", 48000);
    auto& track = project.addTrack ("Echo");
    juce::String error, delay;
    ASSERT_TRUE (project.addEffect (track.trackId, "delay", -1, &delay, error));
    EffectNodeRegistry nodes (true);
    LiveMixStaging staging (nodes);
    EXPECT_FALSE (staging.takeMeters (delay).has_value()) << "no node runs it yet";

    // Building the live snapshot puts the delay's node into the registry. takeMeters then finds it
    // by id, without follow having been called.
    const auto running = buildLiveMixSnapshot (project, {}, nodes);
    std::vector<float> left (256, 0.5f), right (256, -0.25f);
    // The node is driven directly, without a clip or transport. The expected input peak is the
    // louder side, 0.5.
    nodes.find (delay)->process (left.data(), right.data(), 256);
    const auto first = staging.takeMeters (delay);
    ASSERT_TRUE (first.has_value());
    EXPECT_FLOAT_EQ (first->inputPeak, 0.5f);
    EXPECT_FALSE (first->rampart.has_value());
    const auto second = staging.takeMeters (delay);
    // The node still exists, so a value comes back with a peak of 0; an unknown id gives no value
    // at all.
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (second->inputPeak, 0.0f) << "a take empties the peaks";
    EXPECT_FALSE (staging.takeMeters ("gone").has_value());
}
