#pragma once

// 44.1 kHz copies of LAB renders for the Library: the copy's name beside the render, the test that an
// existing copy is usable, and the writing of a new one (through a ".part" temporary, never over a
// file that appeared meanwhile).

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The render's sibling named after its file name without extension followed by "_44k1.wav". */
juce::File copy44k1FileFor (const juce::File& render);

/** floor (frames / (rate / 44100)), in 64-bit floating point. */
juce::int64 copy44k1Frames (juce::int64 renderFrames, double renderRate);

/** The copy opens as a 44100 Hz WAV with the render's channel count (at most 2) and the length a
    copy of that render has. */
bool isUsable44k1Copy (const juce::File& render, const juce::File& copy);

/** Writes a 44100 Hz, 32-bit float copy of the render's first two channels. False with a sentence in
    error when the render cannot be read or the copy cannot be written; a failed write leaves nothing
    at the target. */
bool write44k1Copy (const juce::File& render, const juce::File& target, juce::String& error);
} // namespace tonekiln::lab
