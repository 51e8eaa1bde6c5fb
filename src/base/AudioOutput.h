#pragma once

// Whether the output a device manager opened still runs, and opening it again once it has gone
// away (its server stopped, the device was unplugged). The framework learns of such a loss only as
// a stopped device and never opens it again by itself. Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

namespace tonekiln
{
/** True while the device manager has a device open that calls its callbacks. */
bool audioOutputRuns (juce::AudioDeviceManager& devices);

/** Opens the last device again when no output runs (the default one when none was ever opened);
    true when an output runs afterwards. */
bool reopenAudioOutput (juce::AudioDeviceManager& devices);

/** What the players say when their output went away. */
inline const char* const audioOutputLostText =
    "The audio device went away; playback stopped. Press play to use it again once it is back.";
inline const char* const audioOutputMissingText = "No audio device is available; nothing plays until one is back.";
} // namespace tonekiln
