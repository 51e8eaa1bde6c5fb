/*
 * Measures time between ticks, keeping the last reading as its only state.
 */
#include "lab/mixer/logic/MeterClock.h"

#include <algorithm>

namespace tonekiln::lab
{
double MeterClock::advance (double now) noexcept
{
    double dt = 1.0 / 30.0;
    if (last > 0.0)
        dt = now < last ? 0.0 : std::min (0.2, now - last);
    last = now;
    return dt;
}
} // namespace tonekiln::lab
