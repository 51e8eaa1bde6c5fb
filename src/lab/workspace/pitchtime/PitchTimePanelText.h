#pragma once

// The texts of the LAB's pitch/time panel and tempo boxes: the three readouts, the source tempo as the box shows
// it, and how a typed tempo is read.

#include "lab/model/Project.h"

#include <optional>

namespace tonekiln::lab
{
/** Rounded to the nearest whole number (ties to even), "+" above 0, then " st" ("+3 st", "0 st", "-5 st"). */
juce::String semitoneReadout (double semitones);

/** The same for cents, with " c". */
juce::String centsReadout (double cents);

/** Percent with one decimal when it is 0.05 or more from a whole number, else its shortest form, then "%". */
juce::String lengthReadout (double percent);

/** The LENGTH readout's percent: the target length over the natural length when set, else the ratio. */
double lengthPercent (const PitchTimeSettings& settings, juce::int64 naturalLength);

/** Two decimals without trailing zeros or a trailing point ("120", "92.5"). */
juce::String sourceTempoText (double bpm);

/** The text up to its first space read as a number ("128 BPM" and "128" give 128); none when empty. */
std::optional<double> leadingNumber (const juce::String& text);
} // namespace tonekiln::lab
