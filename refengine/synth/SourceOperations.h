#pragma once

// The operations on a source sound: a variation mixes fresh material, shaped by the source's
// own envelope, in by an amount; inpaint regenerates a region between crossfades; continue
// extends the source with material that starts from its tail.

#include <juce_audio_basics/juce_audio_basics.h>

namespace tonekiln::refengine
{
using StereoBuffer = juce::AudioBuffer<float>;

/** Source length; fresh must be as long. */
StereoBuffer applyVariation (const StereoBuffer& source, const StereoBuffer& fresh, double amount, double sampleRate);

/** Length max(source, end); fresh must be end - start frames long. */
StereoBuffer applyInpaint (const StereoBuffer& source, const StereoBuffer& fresh, int start, int end,
                           double sampleRate);

/** Length `end` (at least the source's); fresh must be end - source + continuationOverlap frames long. */
StereoBuffer applyContinuation (const StereoBuffer& source, const StereoBuffer& fresh, int end, double sampleRate);

/** Frames of fresh material that overlap the source's end in a continuation. */
int continuationOverlap (int sourceFrames, double sampleRate) noexcept;
} // namespace tonekiln::refengine
