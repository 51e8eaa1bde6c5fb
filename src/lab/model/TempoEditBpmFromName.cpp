/*
 * Reads a tempo from a file name by finding "bpm" and walking back over separators, then over
 * digits and points.
 */
#include "lab/model/TempoEditBpmFromName.h"

namespace tonekiln::lab
{
std::optional<double> parseBpmFromName (const juce::String& fileName)
{
    const auto name = fileName.toLowerCase();

    for (int at = name.indexOf ("bpm"); at > 0; at = name.indexOf (at + 1, "bpm"))
    {
        int numberEnd = at;
        while (numberEnd > 0 && juce::String (" _-").containsChar (name[numberEnd - 1]))
            --numberEnd;

        int numberStart = numberEnd;
        while (numberStart > 0 &&
               (juce::CharacterFunctions::isDigit (name[numberStart - 1]) || name[numberStart - 1] == '.'))
            --numberStart;

        if (numberStart == numberEnd)
            continue;
        // A letter directly before the number makes it part of a word, so "v120bpm" gives nothing.
        if (numberStart > 0 && juce::CharacterFunctions::isLetterOrDigit (name[numberStart - 1]))
            continue;

        const auto value = name.substring (numberStart, numberEnd).getDoubleValue();
        // A value out of range does not end the search: "400bpm_120bpm" gives 120.
        if (value >= 40.0 && value <= 300.0)
            return value;
    }
    return std::nullopt;
}
} // namespace tonekiln::lab
