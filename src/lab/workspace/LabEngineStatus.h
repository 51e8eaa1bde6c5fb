#pragma once

// What the LAB's generation controls know of the sound engine, copied from each session snapshot.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct LabEngineStatus
{
    bool connected = false;
    bool ready = false;
    bool busy = false;
    bool busyWithLabJob = false;
    bool smallMusicAvailable = false;
    bool customProfilesInstalled = false;
    juce::String busyJobLabel;
    juce::String jobMessage;
    juce::String jobState;
    juce::String jobId;
};
} // namespace tonekiln::lab
