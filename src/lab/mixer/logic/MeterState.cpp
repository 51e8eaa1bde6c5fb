/*
 * Converts each tick's peaks to dB first, so the level and hold of each side fall at a constant dB
 * rate, while one clip latch serves both sides.
 */
#include "lab/mixer/logic/MeterState.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
float peakToDb (float peak) noexcept
{
    return peak > 0.0f ? std::max (MeterState::floorDb, 20.0f * std::log10 (peak)) : MeterState::floorDb;
}

void MeterState::update (float peakLeft, float peakRight, double now, double dt) noexcept
{
    const float peaks[2] = {peakLeft, peakRight};
    for (int side = 0; side < 2; ++side)
    {
        const auto dB = peakToDb (peaks[side]);
        // A level of -10 falls to -12.6 in 0.1 s unless the new peak is higher; the floored peak
        // also stops it at -120.
        level[side] = std::max (level[side] - levelFallDbPerSecond * (float) dt, dB);
        if (dB >= hold[side])
        {
            hold[side] = dB;
            holdTime[side] = now;
        }
        else if (now - holdTime[side] > holdSeconds)
        {
            hold[side] = std::max (floorDb, hold[side] - holdFallDbPerSecond * (float) dt);
        }
    }
    clipped = clipped || peakLeft > 1.0f || peakRight > 1.0f;
}

void MeterState::clearHoldsAndClip() noexcept
{
    clipped = false;
    hold[0] = hold[1] = floorDb;
}
} // namespace tonekiln::lab
