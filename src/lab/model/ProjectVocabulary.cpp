/*
 * Holds the fixed words a project may use for track colours, fade curves and asset provenance, and
 * tests the form of an ID. Each list is built on first use and then shared by reference.
 */
#include "lab/model/Project.h"

namespace tonekiln::lab
{
const juce::StringArray& trackColourTokens()
{
    static const juce::StringArray tokens{"orange", "cyan", "yellow", "neutral", "aqua"};
    return tokens;
}

const juce::StringArray& fadeCurveNames()
{
    static const juce::StringArray names{"linear", "equal-power", "s-curve"};
    return names;
}

const juce::StringArray& assetProvenanceKinds()
{
    static const juce::StringArray kinds{"local", "tonekiln-artifact", "render", "project-copy"};
    return kinds;
}

bool isUuid (const juce::String& text)
{
    if (text.length() != 36)
        return false;

    int position = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++position)
    {
        const auto c = p.getAndAdvance();
        const bool dashPlace = position == 8 || position == 13 || position == 18 || position == 23;

        // One comparison rejects both a missing dash at 8, 13, 18 or 23 and a stray dash
        // elsewhere.
        if (dashPlace != (c == '-'))
            return false;
        // Hex digits of either case pass.
        if (!dashPlace && juce::CharacterFunctions::getHexDigitValue (c) < 0)
            return false;
    }
    return true;
}
} // namespace tonekiln::lab
