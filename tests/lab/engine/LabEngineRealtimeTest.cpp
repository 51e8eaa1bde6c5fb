#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "MixTestProject.h"
#include "lab/effects/EffectCatalogue.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "support/AudioThreadProbe.h"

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
template <typename Condition> bool waitFor (Condition condition, int timeoutMs = 3000)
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

    const auto error = deviceManager.initialise (0, 2, nullptr, true);
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || deviceManager.getCurrentAudioDeviceType() != "JACK")
        GTEST_SKIP() << "No JACK server to play through (start jackd with the dummy driver and export "
                        "JACK_DEFAULT_SERVER); device setup said: "
                     << error;

    // The device manager calls its first callback, then the others from the last added backwards:
    // armer, the engine's player, disarmer. Until the first snapshot sets the mix rate the engine
    // resamples from 44.1 kHz (taking the resampler's lock), so the probe starts after it.
    probe.enabled = false;
    deviceManager.addAudioCallback (&armer);
    deviceManager.addAudioCallback (&disarmer);
    auto engine = std::make_unique<LabEngine> (deviceManager);
    auto& clock = engine->getClock();
    EXPECT_TRUE (engine->describeOutput().startsWith ("system / "));

    const auto rate = device->getCurrentSampleRate();
    EffectNodeRegistry registry (true);
    auto snapshots = snapshotsForSwaps (registry);
    engine->publish (snapshots[0]);
    probe.enabled = true;
    clock.play();

    // The callback count advances and the playhead follows it.
    ASSERT_TRUE (waitFor ([&] { return engine->timingStats().callbacks > 20; }));
    EXPECT_TRUE (clock.isPlaying());
    const auto startCallbacks = engine->timingStats().callbacks;
    const auto startPosition = clock.getPosition();
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (400);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    const auto advanced = clock.getPosition() - startPosition;
    const auto callbacks = engine->timingStats().callbacks - startCallbacks;
    EXPECT_GT (callbacks, 0);
    EXPECT_NEAR ((double) advanced, seconds * rate, rate * 0.1);
    EXPECT_NEAR ((double) advanced, (double) callbacks * device->getCurrentBufferSizeSamples(),
                 2.0 * device->getCurrentBufferSizeSamples());

    // A seek lands.
    clock.seek (60000);
    ASSERT_TRUE (waitFor ([&] { return engine->timingStats().callbacks > startCallbacks + callbacks + 4; }));
    EXPECT_GE (clock.getPosition(), 60000);
    EXPECT_LT (clock.getPosition(), 60000 + (juce::int64) rate);

    // A loop wraps: the playhead stays inside it long after its length has passed.
    clock.setLoop (5000, 9800, true);
    clock.seek (5000);
    for (int i = 0; i < 40; ++i)
    {
        juce::Thread::sleep (10);
        const auto at = clock.getPosition();
        EXPECT_GE (at, 5000);
        EXPECT_LT (at, 9800);
    }

    // Snapshot swaps under playback: nothing on the audio thread allocates, frees or locks.
    clock.setLoop (0, 0, false);
    clock.seek (0);
    const auto before = engine->timingStats().callbacks;
    for (size_t i = 1; i < snapshots.size() * 2; ++i)
    {
        engine->publish (snapshots[i % snapshots.size()]);
        juce::Thread::sleep (3);
    }
    ASSERT_TRUE (waitFor ([&] { return engine->timingStats().callbacks > before + 40; }));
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
