#pragma once

// The settings of one generation besides prompt, length and candidate count.

#include "engine/GenerationSource.h"

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct GenerationOptions
{
    juce::String operation{"text"}; // "text", "variation", "inpaint" or "continue"
    juce::String sampleClass;       // empty = Auto
    juce::String sourceArtifactId;  // 64 lower-case hex when the source is an engine sound
    juce::String sourcePath;        // absolute path of a local WAV source; empty when an artifact is set
    juce::String sourceSha256;
    juce::String sourceModelId; // "small-sfx", "small-music" or empty when unknown
    double sourceDurationSec = 0.0;
    double amount = 0.5;
    double startSec = 0.0;
    double endSec = 4.0;
    juce::int64 seed = -1; // -1 = unlocked
    double strength = 0.0; // custom profile strength; 0 = the base profile
    double bpm = 0.0;      // 0 = no tempo
    int rootMidi = -1;     // -1 = no note
    int beats = 4;
    bool loop = false;
    bool loopRepair = false;
    bool pitchCorrect = false;
    juce::String adapterId;
    juce::String modelId; // "small-music" = Music; empty = Sound
    juce::String trackType;
    juce::String genres;      // comma-separated, as typed
    juce::String instruments; // comma-separated, as typed
    juce::String mood;
    bool duo = false;

    /** Copies a source's facts into the source fields; the path only for a local WAV. */
    void applySource (const GenerationSource& source)
    {
        sourceArtifactId = source.artifactId;
        sourcePath = source.artifactId.isEmpty() ? source.path.getFullPathName() : juce::String();
        sourceSha256 = source.sha256;
        sourceDurationSec = source.durationSec;
        sourceModelId = source.modelId;
    }

    /** A fixed-length loop: the loop switch, or a loop class. */
    bool isLoop() const { return loop || sampleClass == "loop_rhythmic" || sampleClass == "loop_tonal"; }

    /** The length a recipe asks for: beats at the tempo for a loop, else the free length. Fills error with
        the user's sentence when that length is not allowed (and still returns it). */
    double effectiveDuration (double durationSec, juce::String& error) const;
};
} // namespace tonekiln
