#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "MixTestProject.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "support/AudioThreadProbe.h"
#include "support/JackDevice.h"

using namespace tktest;

namespace
{
EffectInstance makeInsert (const char* kind)
{
    EffectInstance instance;
    instance.instanceId = newUuidString();
    instance.kind = kind;
    instance.parameters = findEffectSpec (kind)->defaultValues();
    return instance;
}

/** Sixteen tracks of tones; with effects a reverb, a delay and an EQ on every other track. */
MixTestProject playbackProject (bool effects)
{
    MixTestProject p (48000);
    for (int t = 0; t < 16; ++t)
    {
        p.addTrack (-12.0, (t % 5) * 0.4 - 0.8);
        p.addClip (t, p.addMedia ({sineSamples (96000, 110.0 * (t + 1), 48000.0, 0.2f)}), t * 100, 90000).fadeInFrames =
            300;
        if (effects && t % 2 == 0)
        {
            p.project.tracks[(size_t) t].inserts = {makeInsert ("reverb"), makeInsert ("delay")};
            p.project.tracks[(size_t) t].channelEq.on = true;
        }
    }
    return p;
}

std::vector<std::shared_ptr<MixSnapshot>> snapshotsForSwaps (EffectNodeRegistry& registry)
{
    const MixTestProject bases[] = {playbackProject (false), playbackProject (true)};
    std::vector<std::shared_ptr<MixSnapshot>> snapshots;
    for (int i = 0; i < 40; ++i)
    {
        auto project = bases[i % 3 == 2 ? 1 : 0].project;
        project.tracks[0].gainDb = -(double) i;
        snapshots.push_back (buildMixSnapshot (project, bases[0].media, &registry, false));
    }
    return snapshots;
}
} // namespace

TEST (LabEngineRealtime, CallbacksNeitherAllocateNorLockWhileSnapshotsSwap)
{
    // Through the device callback as the device calls it: one output, a pair, and more outputs than
    // a buffer holds without allocating; at the mix rate and through the resampler.
    for (const double deviceRate : {48000.0, 44100.0})
    {
        for (const int outputs : {2, 1, 40})
        {
            MixClock clock;
            LabEngine::Output output (clock);
            LabEnginePlayer player (output);
            EffectNodeRegistry registry (true);
            auto snapshots = snapshotsForSwaps (registry);
            clock.publish (snapshots[0]);
            output.prepareToPlay (256, deviceRate);
            clock.play();

            // At least 800 blocks, and on until the swaps below have run often enough, however the two
            // threads are scheduled.
            AudioThreadProbe probe;
            std::atomic<bool> done{false};
            std::atomic<size_t> next{1};
            int blocks = 0;
            std::thread audio (
                [&]
                {
                    juce::AudioBuffer<float> device (outputs, 256);
                    const juce::AudioIODeviceCallbackContext context{};
                    probe.arm();
                    for (; blocks < 800 || (next.load() <= 20 && blocks < 1000000); ++blocks)
                        player.audioDeviceIOCallbackWithContext (nullptr, 0, device.getArrayOfWritePointers(), outputs,
                                                                 256, context);
                    probe.disarm();
                    done = true;
                });

            while (!done)
            {
                clock.publish (snapshots[next++ % snapshots.size()]);
                switch (next % 4)
                {
                    case 0:
                        clock.seek ((juce::int64) (next * 997) % 80000);
                        break;
                    case 1:
                        clock.setLoop (1000, 30000, next % 8 == 1);
                        break;
                    case 2:
                        clock.play();
                        break;
                    default:
                        clock.collectRetired();
                        break;
                }
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            audio.join();
            clock.collectRetired();

            SCOPED_TRACE (testing::Message() << "device rate " << deviceRate << ", " << outputs << " outputs");
            EXPECT_GT (next.load(), 20u);
            EXPECT_EQ (probe.heapEvents.load(), 0u);
            // The resampler, used only when the rates differ, takes its own uncontended lock per block;
            // that it is seen shows the probe works.
            if (deviceRate == 48000.0)
                EXPECT_EQ (probe.locks.load(), 0u);
            else
                EXPECT_GT (probe.locks.load(), 0u);
            EXPECT_EQ (output.timingStats().callbacks, blocks);
        }
    }
}

TEST (LabEngineRealtime, TheProbeSeesMallocAndOperatorNew)
{
    AudioThreadProbe probe;
    probe.arm();
    void* volatile raw = std::malloc (64);
    std::free (raw);
    int* volatile number = new int (3);
    delete number;
    probe.disarm();
    EXPECT_EQ (probe.heapEvents.load(), 4u);
}

//==============================================================================
namespace
{
template <typename Condition> bool waitFor (Condition condition, int timeoutMs = 20000)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace

TEST (LabEngineRealtime, PlaysThroughTheJackDevice)
{
    juce::AudioDeviceManager deviceManager;
    AudioThreadProbe probe;
    ProbeCallback armer (probe, true), disarmer (probe, false);

    auto* device = tktest::openJackOrSkip (deviceManager);
    if (device == nullptr)
        return;

    // The device manager calls its first callback, then the others from the last added backwards:
    // armer, the engine's player, disarmer. Until the first snapshot sets the mix rate the engine
    // resamples from 44.1 kHz (taking the resampler's lock), so the probe starts after it.
    probe.enabled = false;
    deviceManager.addAudioCallback (&armer);
    deviceManager.addAudioCallback (&disarmer);
    auto engine = std::make_unique<LabEngine> (deviceManager);
    auto& clock = engine->getClock();
    EXPECT_TRUE (engine->describeOutput().startsWith ("system / "));

    EffectNodeRegistry registry (true);
    auto snapshots = snapshotsForSwaps (registry);
    engine->publish (snapshots[0]);
    probe.enabled = true;
    clock.play();

    // The callback count advances and the playhead follows the callbacks that ran, one buffer each.
    ASSERT_TRUE (waitFor ([&] { return engine->timingStats().callbacks > 20; }));
    EXPECT_TRUE (clock.isPlaying());
    const auto buffer = (juce::int64) device->getCurrentBufferSizeSamples();
    const auto callbacks = [&] { return engine->timingStats().callbacks; };
    /** Waits for that many more callbacks; returns the frames the playhead moved and the callbacks
        that ran, both read when the count is reached. */
    const auto follow = [&] (int count, juce::int64 from)
    {
        const auto first = callbacks();
        std::pair<juce::int64, juce::int64> moved;
        EXPECT_TRUE (waitFor (
            [&]
            {
                moved = {clock.getPosition() - from, callbacks() - first};
                return moved.second >= count;
            }));
        return moved;
    };
    const auto [advanced, ran] = follow (40, clock.getPosition());
    EXPECT_NEAR ((double) advanced, (double) (ran * buffer), 2.0 * (double) buffer);

    // A seek lands, and playback goes on from there.
    clock.seek (20000);
    const auto [afterSeek, ranAfterSeek] = follow (8, 20000);
    EXPECT_NEAR ((double) afterSeek, (double) (ranAfterSeek * buffer), 2.0 * (double) buffer);

    // A loop wraps: the playhead stays inside it for several times its length. Of the callbacks
    // counted after the seek, the second began after it.
    clock.setLoop (5000, 9800, true);
    clock.seek (5000);
    clock.play();
    const auto looped = callbacks();
    ASSERT_TRUE (waitFor ([&] { return callbacks() >= looped + 2; }));
    const auto inLoop = callbacks();
    juce::int64 last = clock.getPosition(), outside = 0, wraps = 0;
    ASSERT_TRUE (waitFor (
        [&]
        {
            const auto at = clock.getPosition();
            outside += at < 5000 || at >= 9800 ? 1 : 0;
            wraps += at < last ? 1 : 0;
            last = at;
            return wraps > 0 && callbacks() >= inLoop + 4 * 4800 / buffer;
        }));
    EXPECT_EQ (outside, 0);

    // Snapshot swaps under playback, each taken by a callback: nothing on the audio thread
    // allocates, frees or locks.
    clock.setLoop (0, 0, false);
    clock.seek (0);
    const auto before = callbacks();
    for (size_t i = 1; i < snapshots.size() * 2; ++i)
    {
        const auto published = callbacks();
        engine->publish (snapshots[i % snapshots.size()]);
        ASSERT_TRUE (waitFor ([&] { return callbacks() > published + 1; }));
    }
    ASSERT_TRUE (waitFor ([&] { return callbacks() > before + 40; }));
    snapshots.clear();
    engine->publish (nullptr);

    engine.reset();
    deviceManager.removeAudioCallback (&disarmer);
    deviceManager.removeAudioCallback (&armer);
    EXPECT_GT (probe.windows.load(), 100);
    EXPECT_EQ (probe.heapEvents.load(), 0u);
    EXPECT_EQ (probe.locks.load(), 0u);
    deviceManager.closeAudioDevice();
}

TEST (LabEngineRealtime, WithoutADeviceTheTransportStillWorks)
{
    juce::AudioDeviceManager deviceManager;
    LabEngine engine (deviceManager);
    EXPECT_EQ (engine.describeOutput(), "No audio output device: LAB edits, saves and bounces, but cannot monitor.");

    auto p = playbackProject (false);
    engine.publish (buildMixSnapshot (p.project, p.media, nullptr, false));
    auto& clock = engine.getClock();
    EXPECT_EQ (clock.getLengthFrames(), 1500 + 90000);
    EXPECT_EQ (clock.getMixRate(), 48000);
    EXPECT_FALSE (clock.play());
    EXPECT_TRUE (clock.isPlaying());
    clock.seek (1234);
    EXPECT_EQ (clock.getPosition(), 1234);
    EXPECT_EQ (engine.timingStats().callbacks, 0);
}
