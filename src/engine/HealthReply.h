#pragma once

// How the engine's health and models replies are read.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct HealthReply
{
    juce::String instanceId;
    juce::String status; // "ok" means ready
    bool fixedLoopLength = false;
    juce::StringArray readyProfiles; // non-empty adapter ids of ready backends, in reply order, once each
    juce::var error;                 // the "error" object that comes with "status" "error"
};

HealthReply parseHealthReply (const juce::String& body);

/** Whether a models reply lists "small-music" as both installed and qualified. */
bool listsMusicModel (const juce::String& body);
} // namespace tonekiln
