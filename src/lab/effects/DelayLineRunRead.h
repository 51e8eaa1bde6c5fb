#pragma once

// Reading two delay lines at one fixed delay for a run of consecutive write positions, four
// samples at a time: the values readDelayLinePair gives at each of them.

#include "DelayLineRead.h"

namespace tonekiln::lab
{
/** For s = 0 .. n - 1 (n at most 256), readDelayLinePair (lineL, lineR, length, writeIndex + s,
    heldDelay) into taps[s], for positions that neither wrap (writeIndex + n <= length) nor read
    before slot 0 (writeIndex - heldDelay >= 0). False, with nothing read, when the slots read are
    not consecutive (a rounding of the position can make them so), so that a plain loop reads them. */
bool readDelayLinePairRun (const float* lineL, const float* lineR, int writeIndex, double heldDelay,
                           DelayLinePairTap* taps, int n) noexcept;

/** The same into outL[s] and outR[s]. */
bool readDelayLinePairRun (const float* lineL, const float* lineR, int writeIndex, double heldDelay, float* outL,
                           float* outR, int n) noexcept;
} // namespace tonekiln::lab
