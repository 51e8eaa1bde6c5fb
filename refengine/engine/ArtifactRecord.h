#pragma once

// The artifact record: the JSON that describes one stored sound (metadata, Library items and
// bounce replies all serve it). Kept small; big data such as a bounce lineage stays in the store.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
/** What a generated sound's record says beyond its id. */
struct GeneratedSound
{
    juce::String jobId, requestId, sampleClass, prompt, modelId, operation, profileId;
    juce::String sourceArtifactId; // empty unless made from a stored sound
    juce::int64 seed = 0;
    int variant = 0;
    double durationSec = 0.0, bpm = 0.0, profileStrength = 0.0;
    int sampleRate = 44100, channels = 2;
    juce::Array<juce::var> applied;
};

juce::var makeGeneratedRecord (const juce::String& artifactId, const GeneratedSound& sound);

/** A bounced render: kept at once, class "other", backend "lab_bounce". */
juce::var makeBounceRecord (const juce::String& artifactId, const juce::String& name, const juce::String& requestId,
                            double durationSec, int sampleRate, int channels);

/** "kick_deep_punchy_a1b2c3.wav": class, up to two timbre words of the prompt, the prompt's first
    pictograph (a character above U+FFFF, such as an emoji) when it has one, the id's start. */
juce::String suggestedName (const juce::String& sampleClass, const juce::String& prompt,
                            const juce::String& artifactId);

/** UTC now as "YYYY-MM-DDTHH:MM:SS.mmmZ". */
juce::String utcTimestamp();

/** The same form for a time in milliseconds since 1970. */
juce::String utcTimestamp (juce::int64 millisSinceEpoch);
} // namespace tonekiln::refengine
