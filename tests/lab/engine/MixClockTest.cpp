/*
 * Exercises the transport and the path from published snapshots to device output. A MixClock is
 * both the playhead and an audio source: publish hands it a snapshot, a later callback takes that
 * snapshot and plays it, and collectRetired frees the one it replaced. LabEngine::Output wraps the
 * clock and converts to the device rate, and LabEnginePlayer drives it the way a device would.
 * Most tests use constant or frame-numbered media, so expected samples can be worked out exactly,
 * and call the callbacks on the test's own thread, which makes the order of events fixed.
 */
#include <gtest/gtest.h>

#include "MixTestProject.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/CallbackTimingRing.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/LabEnginePlayer.h"
#include "lab/engine/MixClock.h"
#include "lab/engine/MixSnapshotBuilder.h"

using namespace tktest;

namespace
{
/** Media whose sample value is its own frame index, so the output shows which frames were played. */
std::vector<float> frameIndexSamples (int frames)
{
    // A float holds whole numbers exactly up to 2^24, so the frame numbers used here can be
    // compared without a tolerance.
    std::vector<float> samples ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        samples[(size_t) i] = (float) i;
    return samples;
}

// Switching on the EQ, even with flat bands, makes this an effects build, which decides how the
// clock swaps to or from it.
std::shared_ptr<MixSnapshot> constantSnapshot (float value, int frames, bool effects = false)
{
    MixTestProject p;
    p.addTrack();
    p.addClip (0, p.addMedia ({constantSamples (frames, value)}), 0, frames);
    p.project.tracks[0].channelEq.on = effects;
    return buildMixSnapshot (p.project, p.media, nullptr, false);
}

std::shared_ptr<MixSnapshot> indexSnapshot (int frames)
{
    MixTestProject p;
    p.addTrack();
    p.addClip (0, p.addMedia ({frameIndexSamples (frames)}), 0, frames);
    return buildMixSnapshot (p.project, p.media, nullptr, false);
}

// Stands for one device callback. The position moves with each call, so the number and size of the
// calls determine which frames are heard.
juce::AudioBuffer<float> pull (juce::AudioSource& source, int frames, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, frames));
    return buffer;
}
} // namespace

TEST (MixClock, TransportRules)
{
    MixClock clock;
    EXPECT_FALSE (clock.play());
    EXPECT_FALSE (clock.isPlaying()); // nothing to play without clips or a loop

    // An end before the start is refused, as is a negative start below, and looping stays off.
    clock.setLoop (100, 50, true);
    EXPECT_FALSE (clock.isLooping());
    clock.setLoop (-1, 50, true);
    EXPECT_FALSE (clock.isLooping());
    clock.setLoop (100, 400, true);
    EXPECT_TRUE (clock.isLooping());
    clock.play();
    EXPECT_TRUE (clock.isPlaying()); // a loop plays even in an empty project

    clock.seek (-5);
    EXPECT_EQ (clock.getPosition(), 0);
    // Frame 500 lies beyond the loop end at 400, which is the case that makes the next play jump.
    clock.seek (500);
    clock.pause();
    clock.play();
    EXPECT_EQ (clock.getPosition(), 100); // past the loop end, play jumps to the loop start

    clock.stop();
    EXPECT_FALSE (clock.isPlaying());
    // Stop rewinds to 0 and not to the loop start at 100, although the loop is still on.
    EXPECT_EQ (clock.getPosition(), 0);
}

TEST (MixClock, PlaysToTheEndAndStopsThere)
{
    MixClock clock;
    clock.publish (indexSnapshot (1000));
    clock.play();
    for (int block = 0; block < 3; ++block)
    {
        const auto out = pull (clock, 256);
        EXPECT_EQ (out.getSample (0, 0), (float) (block * 256));
        EXPECT_EQ (out.getSample (1, 255), (float) (block * 256 + 255));
        EXPECT_TRUE (clock.isPlaying());
    }
    // Three blocks covered frames 0 to 767, so this one starts at 768. The last frame, 999, lands
    // at index 999 - 768 = 231, and the rest is silence.
    const auto last = pull (clock, 256);
    EXPECT_EQ (last.getSample (0, 231), 999.0f);
    EXPECT_EQ (last.getSample (0, 232), 0.0f);
    EXPECT_FALSE (clock.isPlaying());
    // The playhead advances by the whole block, to 4 * 256 = 1024, and is not cut back to the
    // length of 1000.
    EXPECT_EQ (clock.getPosition(), 1024);

    EXPECT_EQ (pull (clock, 256).getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (clock.getPosition(), 1024);
    // Play from a position past the end starts again at 0.
    clock.play();
    EXPECT_EQ (clock.getPosition(), 0);
    EXPECT_EQ (pull (clock, 256).getSample (0, 10), 10.0f);
}

TEST (MixClock, LoopCyclesAfterPlayingIntoIt)
{
    MixClock clock;
    clock.publish (indexSnapshot (2000));
    clock.setLoop (300, 500, true);
    clock.play();

    std::vector<float> played;
    for (int block = 0; block < 4; ++block)
    {
        const auto out = pull (clock, 256);
        for (int i = 0; i < 256; ++i)
            played.push_back (out.getSample (0, i));
    }
    std::vector<float> expected;
    // The expected stream is built independently of block borders: frames 0 to 499 once, then 300
    // to 499 over and over. The first wrap falls inside the second block, 244 frames in, so a
    // clock that wrapped only between blocks would fail.
    for (int f = 0; f < 500; ++f)
        expected.push_back ((float) f);
    while (expected.size() < played.size())
        for (int f = 300; f < 500 && expected.size() < played.size(); ++f)
            expected.push_back ((float) f);
    EXPECT_EQ (played, expected);
    EXPECT_TRUE (clock.isPlaying());
    EXPECT_GE (clock.getPosition(), 300);
    EXPECT_LT (clock.getPosition(), 500);

    // A one-frame loop still advances: every piece is at least one frame.
    clock.setLoop (700, 701, true);
    // The playhead has to be moved to the loop's only frame first, because it was left inside the
    // old loop.
    clock.seek (700);
    const auto out = pull (clock, 64);
    EXPECT_EQ (out.getSample (0, 0), 700.0f);
    EXPECT_EQ (out.getSample (0, 63), 700.0f);
    EXPECT_EQ (clock.getPosition(), 700);
}

TEST (MixClock, PublishKeepsOnlyTheNewestUntakenSnapshot)
{
    MixClock clock;
    // Weak pointers watch the snapshots without keeping them alive, so expired() tells when the
    // clock has let go of each one.
    std::vector<std::weak_ptr<MixSnapshot>> published;
    for (int i = 0; i < 10; ++i)
    {
        auto snapshot = constantSnapshot ((float) i, 1000);
        published.push_back (snapshot);
        // Moving leaves the clock as the owner. No callback runs in this loop, so each publish
        // replaces a snapshot that was never taken, and the replaced one can be freed at once.
        clock.publish (std::move (snapshot));
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE (published[(size_t) i].expired()) << i;
    EXPECT_FALSE (published[9].expired());

    clock.play();
    // Each snapshot's sample value is its number, so 9 proves that the newest one plays.
    EXPECT_EQ (pull (clock, 16).getSample (0, 0), 9.0f);

    auto next = constantSnapshot (10.0f, 1000);
    std::weak_ptr<MixSnapshot> nextWeak = next;
    clock.publish (std::move (next));
    // This callback takes the new snapshot and retires the old one. Freeing memory is left to
    // collectRetired, which keeps it off the audio thread.
    pull (clock, 16);
    EXPECT_FALSE (published[9].expired()); // retired on the audio side, freed only on collect
    clock.collectRetired();
    EXPECT_TRUE (published[9].expired());
    EXPECT_FALSE (nextWeak.expired());
}

TEST (MixClock, SnapshotSwapsCrossfadeUnlessBothUseEffectNodes)
{
    // fadeLength is the expected crossfade: the block length up to 512 frames, or 0 when both
    // builds use effect nodes and the new one takes over at once. A block of 700 thus fades over
    // 512 frames, one of 300 over all 300.
    struct Case
    {
        int block;
        int fadeLength;
        bool effectsBefore;
        bool effectsAfter;
        int channels;
    };
    for (const auto& c :
         {Case{1024, 512, false, false, 2}, Case{256, 256, false, false, 2}, Case{1024, 0, true, true, 2},
          Case{300, 300, false, false, 1}, Case{1024, 512, true, false, 2}, Case{700, 512, false, true, 2},
          Case{300, 300, true, false, 1}})
    {
        MixClock clock;
        clock.publish (constantSnapshot (1.0f, 100000, c.effectsBefore));
        clock.play();
        // The first snapshot must be taken and heard before the second is published; otherwise it
        // would simply be replaced and there would be nothing to fade from.
        pull (clock, c.block, c.channels);
        clock.publish (constantSnapshot (3.0f, 100000, c.effectsAfter));
        const auto out = pull (clock, c.block, c.channels);

        // Mono devices get left plus right; the flat EQ of the effects case is not bit-exact.
        const auto scale = c.channels == 1 ? 2.0f : 1.0f;
        SCOPED_TRACE (testing::Message() << "block " << c.block << " effects " << c.effectsBefore << " to "
                                         << c.effectsAfter << ", " << c.channels << " channels");
        for (int i = 0; i < c.block; ++i)
        {
            // The weight of the old snapshot, read at the middle of each frame. With 512 frames,
            // frame 0 gives 1 - 0.5 / 512 = 0.999 and a level of about 1.002; frame 511 gives
            // 0.001 and about 2.998.
            const auto w = i < c.fadeLength ? 1.0f - ((float) i + 0.5f) / (float) c.fadeLength : 0.0f;
            ASSERT_NEAR (out.getSample (0, i), scale * (3.0f - 2.0f * w), 1.0e-3f) << "frame " << i;
        }
    }
}

TEST (MixClock, RemovingTheLastProcessingFadesInsteadOfStepping)
{
    // The last channel processing goes: the next build is plain, its nodes are gone from the live
    // registry, and the swap is blended instead of jumping from the processed level to the dry one.
    struct Case
    {
        // insert chooses which kind of processing is removed: a distortion insert, or the channel
        // EQ with one band raised by 12 dB.
        const char* name;
        bool insert;
    };
    for (const auto& c : {Case{"EQ switched off", false}, Case{"last insert removed", true}})
    {
        SCOPED_TRACE (c.name);
        MixTestProject p (48000);
        auto& track = p.addTrack();
        if (c.insert)
        {
            EffectInstance distortion;
            distortion.instanceId = newUuidString();
            distortion.kind = "distortion";
            distortion.parameters = findEffectSpec ("distortion")->defaultValues();
            track.inserts = {distortion};
        }
        else
        {
            track.channelEq.on = true;
            track.channelEq.bands[0].gainDb = 12.0;
        }
        p.addClip (0, p.addMedia ({constantSamples (96000, 0.1f)}), 0, 96000);

        // Both builds share this registry, as successive builds of one running project do.
        EffectNodeRegistry live (true);
        MixClock clock;
        clock.publish (buildMixSnapshot (p.project, p.media, &live, false));
        clock.play();
        float processed = 0.0f;
        // 40 blocks of 256 frames let the processing settle, so the last sample kept is its steady
        // level.
        for (int block = 0; block < 40; ++block)
            processed = pull (clock, 256).getSample (0, 255);

        p.project.tracks[0].inserts.clear();
        p.project.tracks[0].channelEq.on = false;
        const auto plain = buildMixSnapshot (p.project, p.media, &live, false);
        ASSERT_FALSE (plain->usesEffectNodes);
        clock.publish (plain);
        const auto out = pull (clock, 256);

        // Starts with the step across the block border, from the last processed sample to the
        // first of the new block, since a hard swap would jump there.
        auto largestStep = std::abs (out.getSample (0, 0) - processed);
        for (int i = 1; i < 256; ++i)
            largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
        const auto change = std::abs (processed - 0.1f);
        // Makes sure the processing changed the level clearly; otherwise the limit on the step
        // size would prove little.
        EXPECT_GT (change, 0.05f);
        EXPECT_NEAR (pull (clock, 256).getSample (0, 0), 0.1f, 1.0e-6f);
        // A hard swap would step by the whole change. A linear fade over the 256 frames steps by
        // about change / 256, well under the limit of change / 50.
        EXPECT_LT (largestStep, change / 50.0f);
    }
}

TEST (MixClock, SilenceWithoutPlayKeepsPositionAndClearsExtraChannels)
{
    MixClock clock;
    clock.publish (constantSnapshot (0.5f, 1000));
    juce::AudioBuffer<float> buffer (4, 128);
    // The value 7 marks samples the clock did not write, so a channel left untouched cannot pass
    // for silence.
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, 128);
    clock.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 128));
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (clock.getPosition(), 0);

    clock.play();
    // The silent block overwrote the marker, so it has to be set again before the playing case.
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, 128);
    clock.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 128));
    EXPECT_EQ (buffer.getSample (1, 5), 0.5f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 128), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 128), 0.0f);
}

TEST (MixClock, OutputResamplesToTheDeviceRate)
{
    MixClock clock;
    LabEngine::Output output (clock);

    MixTestProject p (44100);
    p.addTrack();
    p.addClip (0, p.addMedia ({sineSamples (441000, 1000.0, 44100.0)}), 0, 441000);
    clock.publish (buildMixSnapshot (p.project, p.media, nullptr, false));
    output.prepareToPlay (256, 48000.0);
    clock.play();

    // Counts upward zero crossings, one per cycle. The 375 blocks of 256 are 96000 frames, or two
    // seconds, hence the division by 2.
    const auto crossingsPerSecond = [&]
    {
        int crossings = 0;
        float previous = 0.0f;
        for (int block = 0; block < 375; ++block) // two seconds at 48 kHz
        {
            const auto out = pull (output, 256);
            for (int i = 0; i < 256; ++i)
            {
                const auto s = out.getSample (0, i);
                crossings += (previous < 0.0f && s >= 0.0f) ? 1 : 0;
                previous = s;
            }
        }
        return crossings / 2.0;
    };
    EXPECT_NEAR (crossingsPerSecond(), 1000.0, 2.0);
    // The playhead counts frames at the project's rate, not the device's: two seconds are 88200
    // frames. The tolerance leaves room for what the resampler takes in beyond that.
    EXPECT_NEAR ((double) clock.getPosition(), 2.0 * 44100.0, 400.0);

    // A project at the device rate plays straight through from the next callback on.
    p.project.projectSampleRate = 48000;
    clock.publish (buildMixSnapshot (p.project, p.media, nullptr, false));
    clock.seek (0);
    EXPECT_NEAR (crossingsPerSecond(), 1000.0 * 48000.0 / 44100.0, 2.0);
    // Without resampling, the playhead matches the frames delivered exactly.
    EXPECT_EQ (clock.getPosition(), 2 * 48000);

    const auto stats = output.timingStats();
    // Both measurements count, 2 * 375 callbacks; neither the publish nor the seek resets the
    // statistics.
    EXPECT_EQ (stats.callbacks, 750);
    EXPECT_EQ (stats.blockSize, 256);
    EXPECT_EQ (stats.deviceRate, 48000.0);
    EXPECT_GT (stats.maxMs, 0.0);
}

TEST (MixClock, EveryDeviceLayoutHearsTheWholeMix)
{
    // Left 0.25 and right 0.5, at the mix rate and resampled: one output hears left plus right, a
    // pair hears each side, and every further output is silent.
    for (const double deviceRate : {48000.0, 44100.0})
    {
        for (const int outputs : {1, 2, 3, 40})
        {
            MixClock clock;
            LabEngine::Output output (clock);
            LabEnginePlayer player (output);
            MixTestProject p (48000);
            p.addTrack();
            p.addClip (0, p.addMedia ({constantSamples (96000, 0.25f), constantSamples (96000, 0.5f)}), 0, 96000);
            clock.publish (buildMixSnapshot (p.project, p.media, nullptr, false));
            output.prepareToPlay (256, deviceRate);
            clock.play();

            juce::AudioBuffer<float> device (outputs, 256);
            const juce::AudioIODeviceCallbackContext context{};
            // Repeated blocks let the resampler and any start-up ramp settle. Only the last block
            // is checked, and the marker is written anew each time, so every output must be filled
            // on each call.
            for (int block = 0; block < 20; ++block)
            {
                for (int ch = 0; ch < outputs; ++ch)
                    juce::FloatVectorOperations::fill (device.getWritePointer (ch), 7.0f, 256);
                player.audioDeviceIOCallbackWithContext (nullptr, 0, device.getArrayOfWritePointers(), outputs, 256,
                                                         context);
            }

            SCOPED_TRACE (testing::Message() << "device rate " << deviceRate << ", " << outputs << " outputs");
            // A single output gets the sum 0.25 + 0.5 = 0.75, so nothing panned to one side is
            // lost on a mono device.
            EXPECT_NEAR (device.getSample (0, 255), outputs == 1 ? 0.75f : 0.25f, 1.0e-3f);
            if (outputs >= 2)
            {
                EXPECT_NEAR (device.getSample (1, 255), 0.5f, 1.0e-3f);
            }
            for (int ch = 2; ch < outputs; ++ch)
                EXPECT_EQ (device.getMagnitude (ch, 0, 256), 0.0f) << "output " << ch;
        }
    }
}

TEST (CallbackTimingRing, PercentilesOfTheLastSlots)
{
    CallbackTimingRing ring;
    EXPECT_EQ (ring.stats().p50Ms, 0.0);
    // Recorded out of order, so the percentiles can only be right if the values are ranked first.
    for (const double ms : {5.0, 1.0, 9.0, 3.0, 7.0, 2.0, 10.0, 4.0, 8.0, 6.0})
        ring.record (ms);
    auto stats = ring.stats();
    EXPECT_EQ (stats.callbacks, 10);
    // With ten values there are two middle ones, 5 and 6; the upper is reported, not their
    // average.
    EXPECT_EQ (stats.p50Ms, 6.0);
    EXPECT_EQ (stats.p95Ms, 10.0);
    EXPECT_EQ (stats.p999Ms, 10.0);
    EXPECT_EQ (stats.maxMs, 10.0);

    // One record per slot pushes out all the earlier values, so the old maximum of 10 is gone,
    // while the callback count goes on over everything recorded.
    for (int i = 0; i < CallbackTimingRing::slotCount; ++i)
        ring.record (0.5);
    stats = ring.stats();
    EXPECT_EQ (stats.callbacks, 10 + CallbackTimingRing::slotCount);
    EXPECT_EQ (stats.maxMs, 0.5);
}
