#include "lab/mixer/GainText.h"

#include "lab/mixer/FaderLaw.h"
#include "lab/mixer/TextMarks.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
juce::String gainDbText (double dB)
{
    // Not a number reads as the silence its fader shows; above the highest gain a track holds, that gain.
    if (isSilentDb (dB) || std::isnan (dB))
        return "-" + infinitySign() + " dB";
    const auto shown = std::min (dB, gainTextTopDb);
    return (shown > 0.0 ? "+" : "") + juce::String (shown + 0.0, 1) + " dB"; // + 0.0 turns -0 into 0
}

std::optional<double> typedGainDb (const juce::String& text)
{
    const auto cleaned = text.trim().toLowerCase().removeCharacters ("db+ ");
    const auto silent = cleaned.startsWith ("-inf") || cleaned.startsWith ("inf") || cleaned.contains (infinitySign());
    auto v = silent ? faderSilenceDb : cleaned.getDoubleValue();
    if (std::isnan (v)) // "nan" reads as a number to the string class, not to a user
        v = 0.0;
    if (!cleaned.containsAnyOf ("0123456789") && !isSilentDb (v))
        return std::nullopt;
    if (v > faderSilenceDb && v < faderLawDb.front())
        v = roundToTenthDb (v);
    return juce::jlimit (faderSilenceDb, faderKeyTopDb, v);
}

juce::String masterGainStatusText (double dB)
{
    const auto amount = isSilentDb (dB) ? "-" + infinitySign() : juce::String (dB + 0.0, 1);
    return "Master mix gain " + amount + " dB: playback and every render. The SPEAKER slider stays monitor only.";
}
} // namespace tonekiln::lab
