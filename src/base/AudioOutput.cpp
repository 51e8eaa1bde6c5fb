#include "base/AudioOutput.h"

namespace tonekiln
{
bool audioOutputRuns (juce::AudioDeviceManager& devices)
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->isPlaying();
}

bool reopenAudioOutput (juce::AudioDeviceManager& devices)
{
    if (audioOutputRuns (devices))
        return true;
    if (devices.getAudioDeviceSetup().outputDeviceName.isEmpty())
        devices.initialise (0, 2, nullptr, true);
    else
    {
        // The dead device object is dropped first: the framework restarts only a missing one.
        devices.closeAudioDevice();
        devices.restartLastAudioDevice();
    }
    return audioOutputRuns (devices);
}
} // namespace tonekiln
