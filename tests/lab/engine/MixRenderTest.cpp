/*
 * Checks rendered samples against values worked out by hand, mostly from constant sources, where
 * the output is simply the gain applied. A MixTestProject holds the tracks and media, offlineBuild
 * turns it into a snapshot with reset nodes, and a range is then rendered from that. Several tests
 * run twice, once on the plain path and once with a flat EQ that selects the effects path, because
 * both have to give the same mix. Snapshots with effect nodes carry state from one render to the
 * next, while plain ones can be read at any position.
 */
#include <gtest/gtest.h>

#include "MixTestProject.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MeterStore.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/CrossfadeDerivation.h"

using namespace tktest;

namespace
{
// For the plain path, where float rounding is the one source of error. Effects builds get a wider
// margin of 1.0e-4.
constexpr float tolerance = 1.0e-6f;

// Passes no registry and asks for effects to be kept. The reset has to come before the first
// render, so that gains and effects begin settled and frame 0 can be checked.
std::shared_ptr<MixSnapshot> offlineBuild (const MixTestProject& p)
{
    auto snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    snapshot->resetNodes();
    return snapshot;
}

/** A neutral channel EQ turns the mix into an effects build without changing the sound. */
void switchOnFlatEq (MixTestProject& p)
{
    for (auto& track : p.project.tracks)
        track.channelEq.on = true;
}
} // namespace

TEST (MixRender, GainAndPanLawsGiveTheExpectedSamples)
{
    // Expected output for one clip. A mono source holds 1.0; a stereo source holds 1.0 on the left
    // and 0.5 on the right.
    struct Case
    {
        bool stereo;
        double pan;
        double trackDb;
        double clipDb;
        float left;
        float right;
    };
    const float g6 = 0.5011872f; // -6 dB
    // Mono clips pan with equal power scaled by root two, so the centre is unity. Pan 0.5 is an
    // angle of 67.5 degrees: 1.4142 * cos gives 0.5412 left and 1.4142 * sin gives 1.3066 right.
    // Stereo clips are balanced instead: pan 0.5 halves the left to 0.5 and leaves the right at
    // its source's 0.5. Track and clip gains multiply, and a pan of -3 acts as -1.
    const Case cases[] = {
        {false, 0.0, 0.0, 0.0, 1.0f, 1.0f},
        {false, -1.0, 0.0, 0.0, 1.4142135f, 0.0f},
        {false, 1.0, -6.0, 0.0, 0.0f, 1.4142135f * g6},
        {false, 0.5, 0.0, 0.0, 0.5411961f, 1.3065630f},
        {false, 0.0, 0.0, -6.0, g6, g6},
        {true, -1.0, 0.0, 0.0, 1.0f, 0.0f},
        {true, 0.5, 0.0, 0.0, 0.5f, 0.5f},
        {true, 0.0, -6.0, -6.0, g6 * g6, 0.5f * g6 * g6},
        {false, -3.0, 0.0, 0.0, 1.4142135f, 0.0f},
    };

    for (const bool effects : {false, true})
    {
        for (const auto& c : cases)
        {
            MixTestProject p;
            const auto sha = c.stereo ? p.addMedia ({constantSamples (600, 1.0f), constantSamples (600, 0.5f)})
                                      : p.addMedia ({constantSamples (600, 1.0f)});
            p.addTrack (c.trackDb, c.pan);
            p.addClip (0, sha, 0, 600).gainDb = c.clipDb;
            if (effects)
                switchOnFlatEq (p);

            const auto snapshot = offlineBuild (p);
            // Makes sure the flat EQ really chose the other path; otherwise the second pass would
            // test the plain one again.
            ASSERT_EQ (snapshot->usesEffectNodes, effects);
            const auto out = renderRange (*snapshot, 0, 600);
            SCOPED_TRACE (testing::Message() << "stereo " << c.stereo << " pan " << c.pan << " effects " << effects);
            const auto tol = effects ? 1.0e-4f : tolerance;
            // The first and last frames, and the two on either side of a 256-frame block edge,
            // where a gain ramp or block join would show.
            for (const int frame : {0, 255, 256, 599})
            {
                EXPECT_NEAR (out.left[(size_t) frame], c.left, tol);
                EXPECT_NEAR (out.right[(size_t) frame], c.right, tol);
            }
        }
    }
}

TEST (MixRender, FadesFollowTheirCurves)
{
    MixTestProject p;
    const auto sha = p.addMedia ({constantSamples (1000, 1.0f)});
    p.addTrack();
    for (const auto* curve : {"linear", "equal-power", "s-curve"})
    {
        auto& clip = p.addClip (0, sha, 0, 1000);
        clip.fadeInFrames = 100;
        clip.fadeOutFrames = 50;
        clip.fadeCurve = curve;
        // The track is reused for each curve, so its list is cut back to the new clip; earlier
        // clips would otherwise add to the mix. The braces copy the clip before the list is
        // replaced, which matters because clip refers into that list.
        p.project.tracks[0].clips = {clip};

        const auto out = renderRange (*offlineBuild (p), 0, 1000);
        SCOPED_TRACE (curve);
        // The fade-in position is frame / 100, so frame 0 is silent and frame 100 is full. The
        // fade-out position is (999 - frame) / 50: silent on the very last frame, full at 949 and
        // half way at 974.
        EXPECT_EQ (out.left[0], 0.0f);
        EXPECT_EQ (out.left[999], 0.0f);
        EXPECT_EQ (out.left[100], 1.0f);
        EXPECT_EQ (out.left[949], 1.0f);
        const auto halfIn = out.left[50];
        const auto halfOut = out.left[999 - 25];
        if (juce::String (curve) == "linear")
        {
            EXPECT_NEAR (out.left[99], 0.99f, tolerance);
            EXPECT_NEAR (halfIn, 0.5f, tolerance);
            EXPECT_NEAR (halfOut, 0.5f, tolerance);
        }
        else if (juce::String (curve) == "equal-power")
        {
            EXPECT_NEAR (halfIn, std::sqrt (0.5f), tolerance);
            EXPECT_NEAR (out.left[10], std::sin (0.1 * juce::MathConstants<double>::halfPi), tolerance);
        }
        else
        {
            EXPECT_NEAR (halfIn, 0.5f, tolerance);
            EXPECT_NEAR (out.left[10], (1.0 - std::cos (0.1 * juce::MathConstants<double>::pi)) / 2.0, tolerance);
        }
    }
}

TEST (MixRender, CrossfadeSidesSampleComplementaryCurvePositions)
{
    for (const auto* curve : {"linear", "equal-power", "s-curve"})
    {
        // The outgoing clip plays on the left only and the incoming one on the right only.
        MixTestProject p;
        const auto outgoing = p.addMedia ({constantSamples (100, 1.0f), constantSamples (100, 0.0f)});
        const auto incoming = p.addMedia ({constantSamples (100, 0.0f), constantSamples (100, 1.0f)});
        p.addTrack();
        auto& a = p.addClip (0, outgoing, 0, 100);
        // The outgoing clip ends at frame 100 and the incoming one starts at 96, so both
        // four-frame fades match the overlap exactly.
        a.fadeOutFrames = 4;
        a.fadeCurve = curve;
        auto& b = p.addClip (0, incoming, 96, 100);
        b.fadeInFrames = 4;
        b.fadeCurve = curve;
        // The pair has to be recognised as a crossfade, because its fades are sampled at other
        // positions than a lone clip's.
        ASSERT_EQ (crossfadesOf (p.project.tracks[0]).size(), 1u);

        const auto out = renderRange (*offlineBuild (p), 90, 20);
        SCOPED_TRACE (curve);
        for (int i = 0; i < 4; ++i)
        {
            // The render starts at frame 90, so index 6 is frame 96, the first of the overlap.
            const auto fadeOut = out.left[(size_t) (6 + i)];
            const auto fadeIn = out.right[(size_t) (6 + i)];
            // Equal power keeps the sum of the squares at one; for the linear and s-curve fades it
            // is the plain sum that stays at one.
            if (juce::String (curve) == "equal-power")
                EXPECT_NEAR (fadeOut * fadeOut + fadeIn * fadeIn, 1.0f, 1.0e-6f);
            else
                EXPECT_NEAR (fadeOut + fadeIn, 1.0f, 1.0e-6f);
            if (juce::String (curve) == "linear")
            {
                // A crossfade samples the middle of each frame: (i + 0.5) / 4 gives 0.125, 0.375,
                // 0.625 and 0.875. The outgoing side reads the mirrored positions, and neither
                // side reaches 0 or 1 within the overlap.
                EXPECT_NEAR (fadeIn, 0.125f + 0.25f * (float) i, tolerance);
            }
        }
        EXPECT_EQ (out.left[5], 1.0f);
        EXPECT_EQ (out.right[5], 0.0f);
        EXPECT_EQ (out.left[10], 0.0f);
        EXPECT_EQ (out.right[10], 1.0f);
    }
}

TEST (MixRender, MuteAndSoloChooseTheAudibleTracks)
{
    struct Case
    {
        std::array<bool, 3> mute;
        std::array<bool, 3> solo;
        float expected;
    };
    // The tracks play 1, 2 and 4, so a sum names the tracks heard: 6 means the second and third.
    // In the fifth case the soloed track is also muted: mute wins over its own solo, yet the solo
    // still silences the others, leaving 0.
    const Case cases[] = {
        {{false, false, false}, {false, false, false}, 7.0f}, {{true, false, false}, {false, false, false}, 6.0f},
        {{false, false, false}, {false, true, false}, 2.0f},  {{false, false, false}, {false, true, true}, 6.0f},
        {{false, true, false}, {false, true, false}, 0.0f},   {{true, true, true}, {false, false, false}, 0.0f},
    };

    for (const bool effects : {false, true})
    {
        for (const auto& c : cases)
        {
            MixTestProject p;
            for (int t = 0; t < 3; ++t)
            {
                auto& track = p.addTrack();
                track.mute = c.mute[(size_t) t];
                track.solo = c.solo[(size_t) t];
                p.addClip (t, p.addMedia ({constantSamples (512, (float) (1 << t))}), 0, 512);
            }
            if (effects)
                switchOnFlatEq (p);
            const auto out = renderRange (*offlineBuild (p), 0, 512);
            EXPECT_NEAR (out.left[300], c.expected, 1.0e-4f) << "expected " << c.expected << " effects " << effects;
            EXPECT_NEAR (out.right[0], c.expected, 1.0e-4f);
        }
    }
}

// Compares with exact equality, so a frame's value has to depend on its place in the project and
// not on where the render began. Gains or positions accumulated from the range start would round
// differently and fail.
TEST (MixRender, ASelectionRenderEqualsTheSliceOfTheFullRender)
{
    MixTestProject p;
    p.addTrack (-3.0, 0.3);
    p.addTrack (2.0, -0.7);
    const auto tone = p.addMedia ({sineSamples (20000, 440.0, 48000.0)});
    const auto stereo = p.addMedia ({sineSamples (20000, 660.0, 48000.0), sineSamples (20000, 97.0, 48000.0)});
    auto& first = p.addClip (0, tone, 100, 9000, 300);
    first.fadeInFrames = 500;
    first.fadeOutFrames = 2000;
    first.fadeCurve = "s-curve";
    // Starts at 7100 while the first clip runs to 9100, so the 2000-frame fades form a crossfade.
    auto& second = p.addClip (0, stereo, 7100, 8000, 11);
    second.fadeInFrames = 2000;
    second.fadeCurve = "s-curve";
    p.addClip (1, stereo, 3333, 12000, 2000).gainDb = -4.5;
    p.project.masterGainDb = -1.5;

    const auto snapshot = offlineBuild (p);
    const auto length = (int) snapshot->lengthFrames;
    std::vector<float> left ((size_t) length), right ((size_t) length);
    ASSERT_TRUE (renderMixRange (*snapshot, 0, length, left.data(), right.data()));

    // A single frame, a stretch inside the first clip, one that starts a frame before the
    // crossfade and runs past it, and one ending at 15333, where the last clip stops. The snapshot
    // has no effect nodes, so these can follow the full render without a reset.
    for (const auto& [start, count] : std::vector<std::pair<int, int>>{{0, 1}, {1000, 777}, {7099, 4000}, {15000, 333}})
    {
        const auto part = renderRange (*snapshot, start, count);
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (part.left[(size_t) i], left[(size_t) (start + i)]) << "frame " << start + i;
            ASSERT_EQ (part.right[(size_t) i], right[(size_t) (start + i)]) << "frame " << start + i;
        }
    }
}

TEST (MixRender, MediaEndMasterGainAndSharedBuffers)
{
    MixTestProject p;
    p.addTrack (0.0, 0.0);
    const auto stereo = p.addMedia ({constantSamples (100, 0.25f), constantSamples (100, 0.5f)});
    // The clip asks for 200 frames from source frame 50, but the media has 100. Frames 10 to 59
    // sound and the rest of the clip, up to 209, is silence.
    p.addClip (0, stereo, 10, 200, 50);

    auto out = renderRange (*offlineBuild (p), 0, 300);
    EXPECT_EQ (out.left[9], 0.0f);
    EXPECT_EQ (out.left[10], 0.25f);
    EXPECT_EQ (out.right[59], 0.5f);
    EXPECT_EQ (out.left[60], 0.0f); // source offset 50 + 50 frames reaches the media's end
    EXPECT_EQ (out.right[209], 0.0f);

    p.project.masterGainDb = -120.0;
    out = renderRange (*offlineBuild (p), 0, 300);
    // Exactly zero: -120 dB counts as silence, where the plain formula would leave a tiny 2.5e-7.
    EXPECT_EQ (out.left[10], 0.0f);

    p.project.masterGainDb = 0.0;
    for (const bool effects : {false, true})
    {
        // The EQ is not switched off again, so the plain pass has to come first.
        if (effects)
            switchOnFlatEq (p);
        // The same buffer serves as left and right, which makes the channels add up: 0.25 + 0.5 =
        // 0.75. The fill of 9 shows that the render overwrites what was there, in the silent
        // frames too.
        std::vector<float> mono (64, 9.0f);
        offlineBuild (p)->render (10, mono.data(), mono.data(), 64, nullptr);
        EXPECT_NEAR (mono[0], 0.75f, 1.0e-4f) << "effects " << effects;
        EXPECT_NEAR (mono[49], 0.75f, 1.0e-4f);
        // The render began at frame 10, so index 49 is the last frame with media and index 50 is
        // frame 60.
        EXPECT_EQ (mono[50], 0.0f);
    }
}

TEST (MixRender, MetersHoldTrackAndMasterPeaks)
{
    MixTestProject p;
    for (int t = 0; t < 301; ++t)
        p.addTrack();
    p.addClip (0, p.addMedia ({constantSamples (300, 0.5f)}), 0, 300);
    p.addClip (300, p.addMedia ({constantSamples (300, -0.25f)}), 0, 300);
    const auto snapshot = offlineBuild (p);

    MeterStore meters;
    std::vector<float> left (300), right (300);
    snapshot->render (0, left.data(), right.data(), 300, &meters);
    EXPECT_FLOAT_EQ (left[0], 0.25f);
    EXPECT_FLOAT_EQ (meters.take (0), 0.5f);
    EXPECT_FLOAT_EQ (meters.take (1), 0.5f);
    // A track fills two slots, left then right. Track 300 would need slots 600 and 601, so its
    // peak must not turn up in a lower slot, as wrapping at 512 would do with slot 88. It still
    // reaches the master: 0.5 - 0.25 = 0.25.
    for (int slot = 2; slot < 512; ++slot)
        EXPECT_EQ (meters.take (slot), 0.0f) << slot;
    EXPECT_FLOAT_EQ (meters.take (MeterStore::masterLeft), 0.25f);
    EXPECT_FLOAT_EQ (meters.take (MeterStore::masterRight), 0.25f);
    // Taking a peak also clears it, so a second take finds nothing.
    EXPECT_EQ (meters.take (MeterStore::masterLeft), 0.0f);
}

TEST (MixRender, StripGainJumpsAfterResetThenRampsOverOneBlock)
{
    // A fresh strip has no earlier gain to start from, so its first block gets the target from the
    // first sample on.
    StripState strip;
    std::vector<float> left (256, 1.0f), right (256, 1.0f);
    applyGainRamp (strip, 0.5f, 0.5f, left.data(), right.data(), 256);
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (right[255], 0.5f);

    // The gain is applied in place, so the buffers need their ones back before the second block.
    std::fill (left.begin(), left.end(), 1.0f);
    std::fill (right.begin(), right.end(), 1.0f);
    applyGainRamp (strip, 0.25f, 0.5f, left.data(), right.data(), 256);
    // Sample i gets 0.5 - 0.25 * (i + 1) / 256. The first sample has already moved one step,
    // sample 127 is half way at 0.375 and the last lands exactly on the target. The right gain is
    // unchanged and stays flat.
    EXPECT_NEAR (left[0], 0.5f - 0.25f / 256.0f, 1.0e-7f);
    EXPECT_NEAR (left[127], 0.375f, 1.0e-7f);
    EXPECT_EQ (left[255], 0.25f);
    EXPECT_EQ (right[0], 0.5f);
}

TEST (MixRender, TrackGainChangesRampAcrossSnapshotsOfOneRegistry)
{
    MixTestProject p;
    p.addTrack (0.0);
    p.addClip (0, p.addMedia ({constantSamples (2048, 1.0f)}), 0, 2048);
    // Strips belong to the effects build, so the EQ is what gives this track a gain that can ramp.
    p.project.tracks[0].channelEq.on = true;

    EffectNodeRegistry registry (false);
    const auto before = buildMixSnapshot (p.project, p.media, &registry, false);
    before->resetNodes();
    // Plays one block so that the strip remembers a gain of 1 as the start of the next ramp.
    renderRange (*before, 0, 256);

    p.project.tracks[0].gainDb = -120.0;
    // This snapshot is not reset: a reset would make the gain jump. Sharing the strip, checked
    // next, is what carries the old gain over.
    const auto after = buildMixSnapshot (p.project, p.media, &registry, false);
    ASSERT_EQ (after->tracks[0].strip, before->tracks[0].strip);
    const auto out = renderRange (*after, 256, 512);
    // The ramp from 1 to 0 takes one block: 1 - (i + 1) / 256 gives 255/256 at index 0, 0.5 at 127
    // and 0 at 255, after which the track stays silent.
    EXPECT_NEAR (out.left[0], 255.0f / 256.0f, 1.0e-4f);
    EXPECT_NEAR (out.left[127], 0.5f, 1.0e-4f);
    EXPECT_NEAR (out.left[255], 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.left[300], 0.0f, 1.0e-6f);
}

TEST (MixRender, OfflineDelayRunsAtItsTempoSyncedTime)
{
    MixTestProject p;
    p.addTrack();
    auto impulse = constantSamples (48000, 0.0f);
    impulse[0] = 1.0f;
    p.addClip (0, p.addMedia ({impulse}), 0, 48000);

    EffectInstance delay;
    delay.instanceId = newUuidString();
    delay.kind = "delay";
    delay.parameters = findEffectSpec ("delay")->defaultValues();
    delay.parameters[(size_t) findEffectSpec ("delay")->indexOf ("division")] = 5.0f; // 1/8
    // Without feedback there is one echo, so the loudest late sample marks the delay time.
    delay.parameters[(size_t) findEffectSpec ("delay")->indexOf ("feedback")] = 0.0f;
    p.project.tracks[0].inserts.push_back (delay);

    const auto snapshot = offlineBuild (p);
    ASSERT_TRUE (snapshot->usesEffectNodes);
    // Ten seconds at 48000 frames a second.
    EXPECT_EQ (snapshot->tailFrames, 480000);
    std::vector<float> left (48000), right (48000);
    ASSERT_TRUE (renderMixRange (*snapshot, 0, 48000, left.data(), right.data()));

    // An offline node starts fully on: the dry impulse is there at once, the echo 250 ms later.
    EXPECT_GT (std::abs (left[0]), 0.5f);
    // The search begins past the dry impulse at frame 0, which could otherwise win. An eighth at
    // 120 BPM is 250 ms, or 12000 frames.
    int loudest = 100;
    for (int i = 100; i < 48000; ++i)
        if (std::abs (left[(size_t) i]) > std::abs (left[(size_t) loudest]))
            loudest = i;
    EXPECT_NEAR (loudest, 12000, 8);
}

TEST (MixRender, RangeRenderStopsWhenCancelled)
{
    MixTestProject p;
    p.addTrack();
    p.addClip (0, p.addMedia ({constantSamples (100000, 0.5f)}), 0, 100000);
    const auto snapshot = offlineBuild (p);
    std::vector<float> left (100000, 9.0f), right (100000, 9.0f);
    // The third question answers yes and ends the render, with no fourth asked. What was rendered
    // by then stays in the buffers, and the end keeps its fill of 9.
    int asked = 0;
    EXPECT_FALSE (renderMixRange (*snapshot, 0, 100000, left.data(), right.data(), [&] { return ++asked > 2; }));
    EXPECT_EQ (asked, 3);
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (left[99999], 9.0f);
}
