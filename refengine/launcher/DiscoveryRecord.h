#pragma once

// The discovery record the launcher leaves for the client: where the engine listens, its bearer
// token and its instance id (plus its pid and start time), readable by the user only.

#include <juce_core/juce_core.h>

#include <optional>

namespace tonekiln::refengine
{
struct DiscoveryRecord
{
    int port = 0;
    juce::String token, instanceId;
    int pid = 0;
    juce::String startedAt;
};

/** Reads a record by the client's rules (1–16384 bytes, schemaVersion 1, port 1–65535, token and instance id). */
std::optional<DiscoveryRecord> readDiscoveryRecord (const juce::File& file);

/** The record as written: `{"schemaVersion":1,"port":…,"token":…,"instanceId":…,"pid":…,"startedAt":…}`. */
juce::var discoveryJson (const DiscoveryRecord& record);
} // namespace tonekiln::refengine
