/*
 * Formats pitch, length and tempo values for display and reads a typed tempo back, without keeping
 * any state.
 */
#include "lab/workspace/pitchtime/PitchTimePanelText.h"

#include "lab/workspace/pitchtime/PitchTimeRequest.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
juce::String signedWhole (double value, const char* unit)
{
    // Rounding comes before the sign test, so 0.4 gives "0" rather than "+0", and the integer type
    // rules out "-0".
    const auto whole = (juce::int64) std::nearbyint (value);
    return (whole > 0 ? "+" : "") + juce::String (whole) + unit;
}
} // namespace

juce::String semitoneReadout (double semitones)
{
    return signedWhole (semitones, " st");
}

juce::String centsReadout (double cents)
{
    return signedWhole (cents, " c");
}

juce::String lengthReadout (double percent)
{
    // 133.33 becomes "133.3%", while 75 goes to the branch below and stays "75%".
    if (std::abs (percent - std::round (percent)) >= 0.05)
        return juce::String (percent, 1) + "%";
    return shortestNumberText (percent) + "%";
}

double lengthPercent (const PitchTimeSettings& settings, juce::int64 naturalLength)
{
    // The lower bound of 1 avoids dividing by zero for an empty clip.
    const auto ratio = settings.targetFrames > 0
                           ? (double) settings.targetFrames / (double) std::max ((juce::int64) 1, naturalLength)
                           : settings.timeRatio;
    return 100.0 * ratio;
}

juce::String sourceTempoText (double bpm)
{
    auto text = juce::String (bpm, 2);
    // Zeros go before the point: "100.00" becomes "100." and then "100", its own zeros protected
    // by the point.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

std::optional<double> leadingNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Text that does not start with a number gives 0 rather than none, so callers must handle 0.
    return trimmed.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}
} // namespace tonekiln::lab
