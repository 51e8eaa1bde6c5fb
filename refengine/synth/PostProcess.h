#pragma once

// The steps every rendered sound goes through before it is stored: a custom profile's colour,
// trimming of silence, fades and peak normalisation.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
/** The custom profiles the engine offers besides the base model. */
const juce::StringArray& profileIds();

/** Colours the sound with a profile, scaled by strength 0 … 2. */
void applyProfile (juce::AudioBuffer<float>& audio, const juce::String& profileId, double strength, double sampleRate);

/** Cuts leading and trailing silence (60 dB under the peak), keeping at least one frame. */
void trimSilence (juce::AudioBuffer<float>& audio, double sampleRate);

/** Linear fade-in and fade-out of the given lengths (each capped at a quarter of the sound). */
void applyFades (juce::AudioBuffer<float>& audio, double fadeInSec, double fadeOutSec, double sampleRate);

/** Replaces non-finite samples with 0 and scales the peak to the target (a silent sound stays silent). */
void normalizePeak (juce::AudioBuffer<float>& audio, float targetPeak);

/** An entry of "postprocess"."applied". */
juce::var appliedStep (const juce::String& op, const juce::var& params = new juce::DynamicObject());
} // namespace tonekiln::refengine
