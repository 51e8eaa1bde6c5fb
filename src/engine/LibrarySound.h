#pragma once

// The client's copy of one sound of the engine.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct LibrarySound
{
    juce::String artifactId; // 64 lower-case hex: the SHA-256 of the sound's WAV
    juce::String name;
    juce::String sampleClass;
    juce::String createdAt; // ISO-8601 text as the engine writes it
    juce::String jobId;
    juce::File file; // the verified copy in the audio cache, or none
    double durationSec = 0.0;
    double requestedBpm = 0.0;
    double measuredBpm = 0.0;
    int sampleRate = 0;
    int channels = 0;
    bool kept = false;
    bool audioReady = false; // file exists and its SHA-256 was checked against artifactId
    juce::StringArray qcFlags;
};
} // namespace tonekiln
