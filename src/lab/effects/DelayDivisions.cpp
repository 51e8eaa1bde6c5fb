#include "DelayDivisions.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
int delayDivisionIndex (double divisionValue) noexcept
{
    if (!(divisionValue >= 0.0))
        return 0;
    // nearbyint rounds halves to even under the default rounding mode.
    return (int) std::min (std::nearbyint (divisionValue), (double) delayDivisionBeats.size() - 1.0);
}

double syncedDelayTimeMs (double divisionValue, double tempoBpm) noexcept
{
    const auto tempo = tempoBpm > 0.0 ? tempoBpm : 120.0;
    return delayDivisionBeats[(size_t) delayDivisionIndex (divisionValue)] * 60000.0 / tempo;
}
} // namespace tonekiln::lab
