#pragma once

// How the words of a prompt bend the sound: the lower-case words of a prompt and the timbre
// settings ("deep", "bright", "short", "punchy", "distorted", "metallic" …) they add up to.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
/** Lower-case words of letters and digits; hyphens join ("lo-fi" is "lofi"). */
juce::StringArray promptWords (const juce::String& text);

/** Timbre settings, each 0 when the prompt says nothing about it. */
struct Timbre
{
    float brightness = 0.0f;  // -1 dark … +1 bright
    float depth = 0.0f;       // -1 high/thin … +1 deep
    float punch = 0.0f;       // 0 … 1 harder attack and transient
    float softness = 0.0f;    // 0 … 1 slower attack, gentler transient
    float drive = 0.0f;       // 0 … 1 saturation
    float metallic = 0.0f;    // 0 … 1 inharmonic partials
    float noise = 0.0f;       // 0 … 1 more noise
    float width = 0.0f;       // -1 narrow … +1 wide
    double lengthScale = 1.0; // decay times: "short" < 1 < "long"

    /** Pitch shift in semitones that depth implies. */
    double depthSemitones() const noexcept { return -7.0 * depth; }
};

Timbre timbreFromPrompt (const juce::String& text);

/** The descriptor words of a prompt that change the timbre, in prompt order, without repeats. */
juce::StringArray timbreWords (const juce::String& text);
} // namespace tonekiln::refengine
