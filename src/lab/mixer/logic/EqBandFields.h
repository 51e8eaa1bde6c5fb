#pragma once

// The four functions the EQ editor gives each band's frequency, gain and Q value fields (text,
// vertical drag, parse of typed text), and the band cards' titles.

#include <optional>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** Below 1000 Hz a whole number (80, 400); from 1000 Hz thousands with 2 decimals, from 10000 Hz
    with 1, followed by "k" (2.50k, 10.0k). */
juce::String eqFrequencyText (double frequencyHz);
/** x 2^(pixelsUp / 60), fine 2^(pixelsUp / 400); limited to 20 .. 20000 Hz. */
double eqFrequencyForDrag (double startHz, double pixelsUp, bool fine) noexcept;
/** A number, times 1000 when the text holds "k"; refused unless above 0; limited to 20 .. 20000 Hz. */
std::optional<double> parseEqFrequency (const juce::String& text);

/** One decimal, "+" before a gain above 0 (+3.5, 0.0, -6.0). */
juce::String eqGainText (double gainDb);
/** + pixelsUp x 0.1 dB (fine 0.02), rounded to 0.1; limited to -24 .. +24 dB. */
double eqGainForDrag (double startDb, double pixelsUp, bool fine) noexcept;
/** Refused without a digit; limited to -24 .. +24 dB. */
std::optional<double> parseEqGain (const juce::String& text);

/** Two decimals (0.71). */
juce::String eqQText (double q);
/** x 2^(pixelsUp / 80), fine 2^(pixelsUp / 400), rounded to 0.01; limited to 0.1 .. 18. */
double eqQForDrag (double startQ, double pixelsUp, bool fine) noexcept;
/** A leading "q" and blanks are dropped; refused unless above 0; limited to 0.1 .. 18. */
std::optional<double> parseEqQ (const juce::String& text);

/** "B1 · LOW", "B2 · LOW-MID", "B3 · HIGH-MID", "B4 · HIGH". */
juce::String eqBandTitle (int band);
/** "SHELF" for bands 1 and 4, "BELL" for 2 and 3 (band 0..3). */
juce::String eqBandType (int band);
} // namespace tonekiln::lab
