/*
 * Maps a stored division value to a table entry and its length in milliseconds, with one index
 * rule for both.
 */
#include "DelayDivisions.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
std::vector<const char*> delayDivisionLabels()
{
    std::vector<const char*> labels;
    for (const auto& division : delayDivisions)
        labels.push_back (division.label);
    return labels;
}

int delayDivisionIndex (double divisionValue) noexcept
{
    // Written as a negation so that NaN also lands here.
    if (!(divisionValue >= 0.0))
        return 0;
    // nearbyint rounds halves to even under the default rounding mode.
    return (int) std::min (std::nearbyint (divisionValue), (double) delayDivisions.size() - 1.0);
}

double syncedDelayTimeMs (double divisionValue, double tempoBpm) noexcept
{
    const auto tempo = tempoBpm > 0.0 ? tempoBpm : 120.0;
    // A value of 2.5 rounds to index 2, 0.25 beats, which is 125 ms at 120 BPM.
    return delayDivisions[(size_t) delayDivisionIndex (divisionValue)].beats * 60000.0 / tempo;
}
} // namespace tonekiln::lab
