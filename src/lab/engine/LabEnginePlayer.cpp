#include "LabEnginePlayer.h"

namespace tonekiln::lab
{
LabEnginePlayer::LabEnginePlayer (juce::AudioSource& s) : source (s) {}

void LabEnginePlayer::setGain (float newGain) noexcept
{
    gain.store (juce::jlimit (0.0f, 1.0f, newGain));
}

void LabEnginePlayer::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                        int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // Up to 32 channels the buffer refers to the device's memory without allocating.
    int channels = 0;
    float* active[32];
    for (int i = 0; i < numOutputs && channels < (int) std::size (active); ++i)
        if (outputs[i] != nullptr)
            active[channels++] = outputs[i];
    if (channels == 0 || numSamples <= 0)
        return;

    juce::AudioBuffer<float> buffer (active, channels, numSamples);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, numSamples));

    const auto target = gain.load();
    if (target != 1.0f || lastGain != 1.0f)
        buffer.applyGainRamp (0, numSamples, lastGain, target);
    lastGain = target;
}

void LabEnginePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    source.prepareToPlay (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
}

void LabEnginePlayer::audioDeviceStopped()
{
    source.releaseResources();
}
} // namespace tonekiln::lab
