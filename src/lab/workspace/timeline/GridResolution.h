#pragma once

// The snap grid's resolutions: their stored values, GRID menu items and lengths in whole notes.

#include "lab/model/TempoGrid.h"

#include <array>

namespace tonekiln::lab
{
struct GridResolutionItem
{
    int menuId;
    const char* value;     // as stored in the project's view state
    const char* menuLabel; // the GRID menu's text
};

/** "BAR", "BEAT", "1/8", "1/16", "1/32" with the GRID menu ids 10 to 14. */
const std::array<GridResolutionItem, 5>& gridResolutionItems();

/** The grid step in whole notes: a bar, an eighth, sixteenth or thirty-second; any other value is one beat. */
double gridStepWholeNotes (const juce::String& resolution, const TempoGrid& tempo);
} // namespace tonekiln::lab
