#pragma once

// The device callback of the LAB: pulls one block from an audio source into the device's outputs
// and applies the monitor volume with a ramp. It stands where a juce::AudioSourcePlayer would, which
// takes a lock in every callback. Real-time: the callback never allocates, locks or frees.

#include <atomic>

#include <juce_audio_devices/juce_audio_devices.h>

namespace tonekiln::lab
{
class LabEnginePlayer : public juce::AudioIODeviceCallback
{
public:
    /** The source must outlive the player's registration with a device. */
    explicit LabEnginePlayer (juce::AudioSource& source);

    /** Any thread: the monitor volume, clamped to 0..1; reached by a ramp over the next block. */
    void setGain (float newGain) noexcept;
    float getGain() const noexcept { return gain.load(); }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    juce::AudioSource& source;
    std::atomic<float> gain{1.0f};
    float lastGain = 1.0f;
};
} // namespace tonekiln::lab
