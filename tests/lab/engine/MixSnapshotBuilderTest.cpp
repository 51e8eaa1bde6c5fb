/*
 * Checks how a project becomes a snapshot, by reading the snapshot's fields and rendering no
 * audio. The builder picks a plain build, with gains folded into the segments, or an effects build
 * with tracks, node chains and strips; asking for a dry mix forces the plain one. Given a
 * registry, successive builds share their nodes, so the last test depends on its order of builds:
 * each one starts from what the build before left in the registry.
 */
#include <gtest/gtest.h>

#include "MixTestProject.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/DbToGain.h"
#include "lab/engine/MixSnapshotBuilder.h"

using namespace tktest;

namespace
{
// The fresh id matters, because the registry finds an insert's node by it: two inserts made here
// get separate nodes even when their kinds match.
EffectInstance makeInsert (const char* kind, bool bypass = false)
{
    EffectInstance instance;
    instance.instanceId = newUuidString();
    instance.kind = kind;
    instance.bypass = bypass;
    instance.parameters = findEffectSpec (kind)->defaultValues();
    return instance;
}

// Stores the value as given, without rounding or clamping, which lets a test hand over a division
// of 2.5 or 14.
void setParameter (EffectInstance& instance, const char* key, float value)
{
    instance.parameters[(size_t) findEffectSpec (instance.kind)->indexOf (key)] = value;
}

float timeMsOf (const EffectInstance& instance)
{
    return instance.parameters[(size_t) findEffectSpec ("delay")->indexOf ("timeMs")];
}
} // namespace

TEST (MixSnapshotBuilder, EmptyProjectGivesAPlainEmptySnapshot)
{
    MixTestProject p (48000);
    const auto snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    ASSERT_NE (snapshot, nullptr);
    EXPECT_FALSE (snapshot->usesEffectNodes);
    EXPECT_EQ (snapshot->sampleRate, 48000);
    EXPECT_EQ (snapshot->revision, 7);
    EXPECT_EQ (snapshot->lengthFrames, 0);
    EXPECT_TRUE (snapshot->clips.empty());
    EXPECT_EQ (snapshot->masterGain, 1.0f);
    EXPECT_FALSE (snapshot->includeTail);
}

TEST (MixSnapshotBuilder, SoloAndMissingMediaInBothBuilds)
{
    MixTestProject p;
    const auto sha = p.addMedia ({constantSamples (100, 1.0f)});
    // The solo on track 0 silences track 1, which is not muted itself; track 2 is muted outright.
    p.addTrack().solo = true;
    p.addTrack();
    p.addTrack().mute = true;
    p.addClip (0, sha, 0, 100);
    p.addClip (1, sha, 0, 100);
    const auto missingOnSolo = p.addClip (0, juce::String ("ab").paddedLeft ('0', 64), 200, 50).clipId;
    p.addClip (2, "", 0, 10);
    // The clip's own asset now exists, but its processor names a processed file that does not. The
    // clip still counts as missing, so the builder does not fall back to the unprocessed source.
    p.project.tracks[0].clips[1].assetSha256 = sha; // asset known, processed media absent
    p.project.tracks[0].clips[1].processors = juce::JSON::parse (
        R"([{"id":"p","algorithmId":"quentara-pt-offline","parameters":{"timeRatio":2.0,"processedSha256":"ff"}}])");

    const auto plain = buildMixSnapshot (p.project, p.media, nullptr, false);
    EXPECT_FALSE (plain->usesEffectNodes);
    // Only the soloed track's present clip becomes a segment; a plain build drops silenced tracks
    // altogether.
    ASSERT_EQ (plain->clips.size(), 1u);
    EXPECT_EQ (plain->clips[0].trackIndex, 0);
    // The clip on the muted track is not reported.
    EXPECT_EQ (plain->missingClipIds, juce::StringArray (missingOnSolo));
    // The missing clip still counts towards the length: it starts at 200 and lasts 50 frames.
    EXPECT_EQ (plain->lengthFrames, 250);

    // An EQ on a silenced track is enough to select the effects build.
    p.project.tracks[1].channelEq.on = true;
    const auto effects = buildMixSnapshot (p.project, p.media, nullptr, false);
    ASSERT_TRUE (effects->usesEffectNodes);
    ASSERT_EQ (effects->tracks.size(), 3u);
    EXPECT_EQ (effects->clips.size(), 2u); // the silenced track keeps its segment
    EXPECT_EQ (effects->missingClipIds, juce::StringArray (missingOnSolo));
    EXPECT_EQ (effects->tracks[1].leftGain, 0.0f);
    EXPECT_EQ (effects->tracks[1].rightGain, 0.0f);
    // A track's segments are a half-open range in the shared clip list, which is grouped by track:
    // track 0 owns index 0, track 1 owns index 1, and equal bounds mean no segments.
    EXPECT_EQ (effects->tracks[1].firstSegment, 1);
    EXPECT_EQ (effects->tracks[1].endSegment, 2);
    EXPECT_EQ (effects->tracks[2].firstSegment, effects->tracks[2].endSegment);
    EXPECT_NE (effects->tracks[1].eq, nullptr);
    EXPECT_EQ (effects->tracks[0].eq, nullptr);
    EXPECT_NE (effects->masterStrip, nullptr);

    // The last argument asks for a dry mix, which ignores the EQ and goes back to the plain build.
    const auto dry = buildMixSnapshot (p.project, p.media, nullptr, true);
    EXPECT_FALSE (dry->usesEffectNodes);
    EXPECT_TRUE (dry->tracks.empty());
}

TEST (MixSnapshotBuilder, SegmentFieldsComeFromTheClip)
{
    MixTestProject p (48000);
    const auto sha = p.addMedia ({constantSamples (1000, 1.0f)});
    p.project.assets[0].sampleRate = 44100; // source frames count at the asset's own rate
    p.addTrack (-6.0, -1.0);
    auto& clip = p.addClip (0, sha, 500, 300, 441);
    clip.fadeInFrames = 10;
    clip.fadeOutFrames = 20;
    clip.fadeCurve = "equal-power";
    clip.gainDb = -130.0;

    const auto snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    ASSERT_EQ (snapshot->clips.size(), 1u);
    const auto& segment = snapshot->clips[0];
    EXPECT_EQ (segment.startFrame, 500);
    EXPECT_EQ (segment.durationFrames, 300);
    // 441 frames at 44100 are 10 ms, which is 480 frames at the project's 48000. Start, length and
    // fades already count at the project's rate and pass through unchanged.
    EXPECT_EQ (segment.sourceOffset, 480);
    EXPECT_EQ (segment.fadeInFrames, 10);
    EXPECT_EQ (segment.fadeOutFrames, 20);
    EXPECT_EQ (segment.curve, EqualPower);
    // A clip gain of -130 dB becomes exactly zero. It is kept apart from the side gains, which
    // carry the track's gain and pan.
    EXPECT_EQ (segment.gain, 0.0f);
    // A mono clip panned hard left gets root two on that side: 0.5012 * 1.4142 = 0.7088.
    EXPECT_FLOAT_EQ (segment.leftGain, dbToGain (-6.0) * std::sqrt (2.0f));
    EXPECT_NEAR (segment.rightGain, 0.0f, 1.0e-7f);
}

TEST (MixSnapshotBuilder, TailFollowsActiveTimeBasedInserts)
{
    MixTestProject p (48000);
    p.addTrack().inserts.push_back (makeInsert ("reverb", true));
    auto snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    EXPECT_TRUE (snapshot->usesEffectNodes);
    // A bypassed reverb adds no tail, yet it still selects the effects build and keeps its node in
    // the chain.
    EXPECT_EQ (snapshot->tailFrames, 0);
    ASSERT_EQ (snapshot->tracks[0].chain.size(), 1u);

    p.project.masterInserts.push_back (makeInsert ("chorus"));
    snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    // An active chorus on the master brings the ten-second tail, so master inserts count as well
    // as track inserts.
    EXPECT_EQ (snapshot->tailFrames, 480000);
    EXPECT_EQ (snapshot->masterChain.size(), 1u);
}

TEST (MixSnapshotBuilder, TempoSyncedDelaysGetTheirTime)
{
    MixTestProject p;
    auto synced = makeInsert ("delay");
    setParameter (synced, "sync", 1.0f);
    setParameter (synced, "division", 5.0f); // 1/8
    auto free = makeInsert ("delay");
    setParameter (free, "sync", 0.0f);
    setParameter (free, "timeMs", 123.0f);
    auto dotted = makeInsert ("delay");
    setParameter (dotted, "sync", 1.0f);
    setParameter (dotted, "division", 9.0f); // 1/4D

    auto resolved = resolveTempoSyncedDelays ({synced, free, dotted}, p.project);
    // At 120 BPM a beat is 500 ms: an eighth is half of it and a dotted quarter one and a half,
    // 750. The unsynced delay keeps its 123.
    EXPECT_FLOAT_EQ (timeMsOf (resolved[0]), 250.0f);
    EXPECT_FLOAT_EQ (timeMsOf (resolved[1]), 123.0f);
    EXPECT_FLOAT_EQ (timeMsOf (resolved[2]), 750.0f);

    p.project.tempoBpm = 90.0;
    resolved = resolveTempoSyncedDelays ({synced, dotted}, p.project);
    // At 90 BPM a beat is 666.67 ms, so the eighth is 333.33 and the dotted quarter 1000.
    EXPECT_NEAR (timeMsOf (resolved[0]), 1000.0f / 3.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (timeMsOf (resolved[1]), 1000.0f);

    // Halves round to even, out-of-range divisions clamp; the time itself is not limited here.
    setParameter (synced, "division", 2.5f);
    setParameter (dotted, "division", 14.0f);
    p.project.tempoBpm = 30.0;
    resolved = resolveTempoSyncedDelays ({synced, dotted}, p.project);
    // A beat is now 2000 ms. 2.5 rounds down to division 2, a quarter of a beat, and 14 falls back
    // to the last division, four beats long.
    EXPECT_FLOAT_EQ (timeMsOf (resolved[0]), 500.0f);
    EXPECT_FLOAT_EQ (timeMsOf (resolved[1]), 8000.0f);
}

TEST (MixSnapshotBuilder, LiveRegistryKeepsNodesAcrossBuilds)
{
    MixTestProject p (48000);
    auto& track = p.addTrack();
    track.inserts = {makeInsert ("stereo-filter"), makeInsert ("distortion")};
    track.channelEq.on = true;
    EffectNodeRegistry live (true);

    const auto first = buildMixSnapshot (p.project, p.media, &live, false);
    const auto second = buildMixSnapshot (p.project, p.media, &live, false);
    ASSERT_EQ (first->tracks[0].chain.size(), 2u);
    // The same nodes in the same order, so filters and delays can carry their state through a
    // rebuild.
    EXPECT_EQ (first->tracks[0].chain, second->tracks[0].chain);
    EXPECT_EQ (first->tracks[0].strip, second->tracks[0].strip);
    EXPECT_EQ (first->masterStrip, second->masterStrip);
    const auto eqNode = second->tracks[0].eq;
    ASSERT_NE (eqNode, nullptr);

    // An EQ switched off keeps its node, bypassed, so that it fades out.
    p.project.tracks[0].channelEq.on = false;
    const auto third = buildMixSnapshot (p.project, p.media, &live, false);
    // An EQ that was never on has no node at all; this one stays because the registry already held
    // it.
    EXPECT_EQ (third->tracks[0].eq, eqNode);
    EXPECT_TRUE (eqNode->isBypassRequested());

    // A plain build sweeps the live registry: nodes made afterwards are new.
    p.project.tracks[0].inserts.clear();
    p.project.tracks[0].clips.clear();
    const auto plain = buildMixSnapshot (p.project, p.media, &live, false);
    EXPECT_FALSE (plain->usesEffectNodes);
    // A channel EQ's node is filed under its track's id with a prefix, while an insert's is filed
    // under its own instance id.
    EXPECT_EQ (live.find ("eq:" + p.project.tracks[0].trackId), nullptr);

    // A dry build never touches the registry.
    p.project.tracks[0].inserts = {makeInsert ("stereo-filter")};
    // The snapshot is thrown away at once, so the lookup below shows that the registry itself
    // keeps the node.
    buildMixSnapshot (p.project, p.media, &live, false);
    const auto held = live.find (p.project.tracks[0].inserts[0].instanceId);
    ASSERT_NE (held, nullptr);
    p.project.tracks[0].inserts.clear();
    // The project no longer has the insert, so an ordinary build would sweep its node away. The
    // dry one has to leave it in place, ready for when effects are heard again.
    buildMixSnapshot (p.project, p.media, &live, true);
    EXPECT_EQ (live.find (held->getId()), held);
}
