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
    // The mix has two channels: it fills the first one or two outputs and every other output is
    // cleared. A buffer of two channels refers to the device's memory without allocating.
    int channels = 0;
    float* active[2];
    for (int i = 0; i < numOutputs; ++i)
    {
        if (outputs[i] == nullptr)
            continue;
        if (channels < (int) std::size (active))
            active[channels++] = outputs[i];
        else if (numSamples > 0)
            juce::FloatVectorOperations::clear (outputs[i], numSamples);
    }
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
