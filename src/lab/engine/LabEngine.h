#pragma once

// Plays the LAB mix through the program's one audio device: a second callback of the shared device
// manager, a device-side source that resamples when the device rate differs from the mix rate and
// times every callback, and the MixClock behind it. Message thread: publish, transport (on the
// clock), monitor volume, timing statistics, and the device going away (the transport pauses and
// the owner is told; the next play opens the device again). Real-time: the device path never
// allocates or frees and takes no lock (the resampler, used only when rates differ, takes its own
// uncontended one).

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

#include "CallbackTimingRing.h"
#include "LabEnginePlayer.h"
#include "MixClock.h"

namespace tonekiln::lab
{
class LabEngine : private juce::ChangeListener
{
public:
    /** The device-side source: resampling when needed, and the callback timing ring. */
    class Output : public juce::AudioSource
    {
    public:
        explicit Output (MixClock& clock);

        void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
        void releaseResources() override;
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

        CallbackStats timingStats() const;
        void resetCallbackCount() noexcept { callbackMs.reset(); }

    private:
        /** The resampled mix into the block: both sides summed into a one-channel block, every channel
            beyond the second cleared, in pieces no longer than the prepared block. */
        void resampleInto (const juce::AudioSourceChannelInfo& info);

        MixClock& clock;
        juce::ResamplingAudioSource resampler;
        juce::AudioBuffer<float> stereo; // the resampler's output for a one-channel device
        std::atomic<double> deviceRate{0.0};
        std::atomic<int> appliedMixRate{0};
        std::atomic<int> blockSize{0};
        CallbackTimingRing callbackMs;
    };

    explicit LabEngine (juce::AudioDeviceManager& deviceManager);
    ~LabEngine() override;

    LabEngine (const LabEngine&) = delete;
    LabEngine& operator= (const LabEngine&) = delete;

    /** Message thread: hands the snapshot to the audio thread and frees retired ones. */
    void publish (std::shared_ptr<const MixSnapshot> snapshot);

    /** The speaker level, clamped to 0..1; never reaches a render. */
    void setMonitorVolume (float volume);

    /** "device / rate Hz / size frames", or the sentence for a missing device. */
    juce::String describeOutput() const;

    CallbackStats timingStats() const { return output.timingStats(); }
    /** The callback count and the timing statistics start again from the next callback. */
    void resetCallbackCount() noexcept { output.resetCallbackCount(); }

    MixClock& getClock() noexcept { return clock; }

    /** Message thread: called with the sentence to show when the device goes away (the transport has
        paused). */
    std::function<void (const juce::String&)> onOutputLost;

    /** Message thread, before the transport plays: after the device went away, opens it again. False
        with the sentence to show when no device runs. */
    bool ensureOutput (juce::String& problem);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::AudioDeviceManager& deviceManager;
    MixClock clock;
    Output output;
    LabEnginePlayer player;
    bool outputRan = false, outputLost = false;
};
} // namespace tonekiln::lab
