#pragma once

// The delay's tempo divisions: the beats of each "division" choice and the synced delay time that
// both the mix engine and the delay editor derive from them.

#include <array>

namespace tonekiln::lab
{
/** Lengths in beats of the delay's twelve "division" choices, "1/32" to "1/1". */
inline constexpr std::array<double, 12> delayDivisionBeats{0.125, 1.0 / 6.0, 0.25, 0.375, 1.0 / 3.0, 0.5,
                                                           0.75,  2.0 / 3.0, 1.0,  1.5,   2.0,       4.0};

/** The division index a stored value selects: nearest whole number (halves to even), limited to
    0..11; a value that is not a number selects 0. */
int delayDivisionIndex (double divisionValue) noexcept;

/** The synced delay time in ms of a division value at a tempo; a tempo not above 0 counts as 120 BPM. */
double syncedDelayTimeMs (double divisionValue, double tempoBpm) noexcept;
} // namespace tonekiln::lab
