#pragma once

// The effect editor's displayed meters: input and output levels that fall 26 dB per second and
// jump up at once, and RAMPART's gain reduction (negative while reducing), which recovers 30 dB per
// second and follows deeper reductions at once.

#include "lab/effects/RampartMeterSnapshot.h"

namespace tonekiln::lab
{
struct EffectMeterState
{
    float inputDb = -120.0f;
    float outputDb = -120.0f;
    float gainReductionDb = 0.0f;

    /** One tick of a RAMPART editor: with the newest snapshot, or null when none arrived. */
    void updateFromRampart (const RampartMeterSnapshot* snapshot, double dt) noexcept;

    /** One tick of another kind's editor with the node's input and output peaks (linear). */
    void updateFromPeaks (float inputPeak, float outputPeak, double dt) noexcept;

    /** A new insert in the same window: back to silence and no reduction. */
    void reset() noexcept;
};
} // namespace tonekiln::lab
