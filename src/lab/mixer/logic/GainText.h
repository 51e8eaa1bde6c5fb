#pragma once

// The gain texts of the mixer views and the rule for a gain typed into a strip's gain field.

#include "lab/model/ProjectLimits.h"

#include <optional>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The highest gain the text shows: the highest a track holds. */
inline constexpr double gainTextTopDb = maxTrackGainDb;

/** "-∞ dB" for silence (-119 dB or lower), else "+" above 0, the gain with one decimal and " dB". A
    value that is not a number reads as silence; one above +48 dB as +48.0 dB. */
juce::String gainDbText (double dB);

/** A typed gain: "d", "b", "+" and blanks are dropped; "-inf", "inf" or "∞" mean silence (-120);
    values strictly between -120 and -60 are rounded to 0.1 dB, then everything is limited to
    -120 .. +12. Empty when the text holds no digit and no infinity: the field shows the old gain. */
std::optional<double> typedGainDb (const juce::String& text);

/** The status line after a final master gain change. */
juce::String masterGainStatusText (double dB);
} // namespace tonekiln::lab
