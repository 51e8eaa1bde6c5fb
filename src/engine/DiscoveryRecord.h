#pragma once

// The engine's discovery record: the loopback port, the bearer token and the instance id.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct DiscoveryValues
{
    juce::String baseAddress; // "http://127.0.0.1:" and the port
    juce::String token;
    juce::String instanceId;
};

/** Reads and checks the record; on false, error holds the user's sentence. */
bool readDiscoveryRecord (const juce::File& file, DiscoveryValues& values, juce::String& error);
} // namespace tonekiln
