#pragma once

// The PROCESS shelf's geometry and header: its two buttons, one card per insert in chain order
// followed by the CHANNEL EQ card, what a point hits, and the header line.

#include "lab/model/Project.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tonekiln::lab
{
struct ProcessShelfLayout
{
    juce::Rectangle<float> addEffect, channelSettings;
    std::vector<juce::Rectangle<float>> cards; // one per insert; empty without a track
    juce::Rectangle<float> eqCard;             // empty without a track

    /** The insert card containing the point, -2 for the CHANNEL EQ card, else -1. */
    int itemAt (juce::Point<float> point) const noexcept;

    /** The hit box of an insert card's remove cross. */
    static juce::Rectangle<float> removeHitBox (juce::Rectangle<float> card) noexcept;
};

/** The layout of a shelf of that size showing a track with insertCount inserts; without a track
    (hasTrack false) only the buttons are placed. */
ProcessShelfLayout layoutProcessShelf (float width, float height, bool hasTrack, int insertCount);

/** The header line: display name · "NO INSERTS" / "1 INSERT" / "n INSERTS" · "SIGNAL FLOWS LEFT TO RIGHT". */
juce::String processShelfHeader (const Project& project, const juce::String& trackId);
} // namespace tonekiln::lab
