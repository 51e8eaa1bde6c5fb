/*
 * Converts the equaliser's band values between numbers, field texts and drags. Typed and dragged
 * values are held to the same ranges, and a parser returns nothing for text it cannot use, so a
 * caller can keep the old value. Drags work from the value at their start: frequency and Q change
 * by ratio, gain by equal steps.
 */
#include "lab/mixer/logic/EqBandFields.h"

#include "lab/mixer/logic/TextMarks.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
double roundTo (double value, double step) noexcept
{
    return std::round (value / step) * step;
}

/** The typed number, or empty when the text holds none ("nan" included). */
std::optional<double> typedNumber (const juce::String& text)
{
    // Text without a number reads as 0, not as an error, so each parser has to rule that case out
    // itself.
    const auto v = text.getDoubleValue();
    if (std::isnan (v))
        return std::nullopt;
    return v;
}
} // namespace

juce::String eqFrequencyText (double frequencyHz)
{
    if (frequencyHz < 1000.0)
        return juce::String ((juce::int64) std::llround (frequencyHz));
    // 2500 Hz reads "2.50k" and 12000 Hz "12.0k".
    return juce::String (frequencyHz / 1000.0, frequencyHz < 10000.0 ? 2 : 1) + "k";
}

double eqFrequencyForDrag (double startHz, double pixelsUp, bool fine) noexcept
{
    // 60 px up is one octave, so 440 Hz becomes 880; a fine drag needs 400 px for the same.
    return juce::jlimit (20.0, 20000.0, startHz * std::pow (2.0, pixelsUp / (fine ? 400.0 : 60.0)));
}

std::optional<double> parseEqFrequency (const juce::String& text)
{
    const auto typed = text.trim().toLowerCase();
    auto v = typedNumber (typed);
    if (!v || !(*v > 0.0))
        return std::nullopt;
    // A k anywhere in the text counts, so "2.5k" and "2.5 kHz" both give 2500. The limit comes
    // after the scaling, or 2.5 would first be raised to 20.
    if (typed.containsChar ('k'))
        *v *= 1000.0;
    return juce::jlimit (20.0, 20000.0, *v);
}

juce::String eqGainText (double gainDb)
{
    return (gainDb > 0.0 ? "+" : "") + juce::String (gainDb + 0.0, 1); // + 0.0 turns -0 into 0
}

double eqGainForDrag (double startDb, double pixelsUp, bool fine) noexcept
{
    // Rounded to 0.1 dB, so a fine drag from 3.0 stays there for 1 px (3.02) and reaches 3.1 after
    // 5 px.
    return juce::jlimit (-24.0, 24.0, roundTo (startDb + pixelsUp * (fine ? 0.02 : 0.1), 0.1));
}

std::optional<double> parseEqGain (const juce::String& text)
{
    // 0 dB is a legal gain, so a result of 0 cannot show that the text held no number; the digits
    // are looked for instead.
    if (!text.containsAnyOf ("0123456789"))
        return std::nullopt;
    const auto v = typedNumber (text.trim());
    if (!v)
        return std::nullopt;
    return juce::jlimit (-24.0, 24.0, *v);
}

juce::String eqQText (double q)
{
    return juce::String (q, 2);
}

double eqQForDrag (double startQ, double pixelsUp, bool fine) noexcept
{
    // 80 px up doubles Q, or 400 px in a fine drag, before rounding to 0.01.
    return juce::jlimit (0.1, 18.0, roundTo (startQ * std::pow (2.0, pixelsUp / (fine ? 400.0 : 80.0)), 0.01));
}

std::optional<double> parseEqQ (const juce::String& text)
{
    // Leading Q letters and blanks are removed, so "Q 1.4" is read as 1.4.
    const auto v = typedNumber (text.trimStart().trimCharactersAtStart ("qQ \t"));
    if (!v || !(*v > 0.0))
        return std::nullopt;
    return juce::jlimit (0.1, 18.0, *v);
}

juce::String eqBandTitle (int band)
{
    static const char* const names[] = {"LOW", "LOW-MID", "HIGH-MID", "HIGH"};
    // A band outside 0 to 3 takes the nearest name, so the lookup stays inside the table.
    const auto index = juce::jlimit (0, 3, band);
    return "B" + juce::String (index + 1) + dotSeparator() + names[index];
}

juce::String eqBandType (int band)
{
    return band == 0 || band == 3 ? "SHELF" : "BELL";
}
} // namespace tonekiln::lab
