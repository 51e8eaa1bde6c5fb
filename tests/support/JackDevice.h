#pragma once

// The audio device of the tests that play: the JACK server JACK_DEFAULT_SERVER names (a dummy one in CI).

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

namespace tktest
{
/** Opens the manager's JACK device with two outputs and returns it; null, with the test marked skipped, when no
    JACK server answers. Called in a fixture's SetUp, the skip spares the test's body too. */
inline juce::AudioIODevice* openJackOrSkip (juce::AudioDeviceManager& devices)
{
    const auto error = devices.initialise (0, 2, nullptr, true);
    auto* device = devices.getCurrentAudioDevice();
    if (device != nullptr && devices.getCurrentAudioDeviceType() == "JACK")
        return device;
    [&error]
    {
        GTEST_SKIP() << "No JACK server to play through (start jackd with the dummy driver and export "
                        "JACK_DEFAULT_SERVER); device setup said: "
                     << error;
    }();
    return nullptr;
}
} // namespace tktest
