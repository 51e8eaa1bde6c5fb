/*
 * Supplies the rows of the grid menu and turns a stored resolution into a step, which depends on
 * the time signature only for bars and beats.
 */
#include "lab/workspace/timeline/GridResolution.h"

namespace tonekiln::lab
{
const std::array<GridResolutionItem, 5>& gridResolutionItems()
{
    static const std::array<GridResolutionItem, 5> items{{
        {10, "BAR", "Bar"},
        {11, "BEAT", "Beat"},
        {12, "1/8", "1/8 note"},
        {13, "1/16", "1/16 note"},
        {14, "1/32", "1/32 note"},
    }};
    return items;
}

double gridStepWholeNotes (const juce::String& resolution, const TempoGrid& tempo)
{
    // The cast keeps the fraction: 6/8 gives 0.75.
    if (resolution == "BAR")
        return (double) tempo.numerator / tempo.denominator;
    if (resolution == "1/8")
        return 0.125;
    if (resolution == "1/16")
        return 0.0625;
    if (resolution == "1/32")
        return 0.03125;
    // "BEAT" has no branch of its own and lands here with unknown text; in 6/8 it gives 0.125.
    return 1.0 / tempo.denominator;
}
} // namespace tonekiln::lab
