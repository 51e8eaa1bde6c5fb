#pragma once

// The time step of a 30 Hz meter timer: 1/30 s on the first tick, then the seconds since the
// previous tick, never more than 0.2 s (a stall) and 0 when the clock reads earlier than before.

namespace tonekiln::lab
{
class MeterClock
{
public:
    /** The step from the previous tick to now (seconds); now becomes the previous tick. */
    double advance (double now) noexcept;

private:
    double last = 0.0; // 0 before the first tick
};
} // namespace tonekiln::lab
