#pragma once

// The delay's tempo divisions: the label and beats of each "division" choice, and the synced delay
// time that both the mix engine and the delay editor derive from them.

#include <array>
#include <vector>

namespace tonekiln::lab
{
/** One "division" choice: the label the catalogue shows and its length in beats. */
struct DelayDivision
{
    const char* label;
    double beats;
};

/** The delay's twelve "division" choices in catalogue order, "1/32" to "1/1". */
inline constexpr std::array<DelayDivision, 12> delayDivisions{{
    {"1/32", 0.125},
    {"1/16T", 1.0 / 6.0},
    {"1/16", 0.25},
    {"1/16D", 0.375},
    {"1/8T", 1.0 / 3.0},
    {"1/8", 0.5},
    {"1/8D", 0.75},
    {"1/4T", 2.0 / 3.0},
    {"1/4", 1.0},
    {"1/4D", 1.5},
    {"1/2", 2.0},
    {"1/1", 4.0},
}};

/** The labels of the "division" choice, in order. */
std::vector<const char*> delayDivisionLabels();

/** The division index a stored value selects: nearest whole number (halves to even), limited to
    0..11; a value that is not a number selects 0. */
int delayDivisionIndex (double divisionValue) noexcept;

/** The synced delay time in ms of a division value at a tempo; a tempo not above 0 counts as 120 BPM. */
double syncedDelayTimeMs (double divisionValue, double tempoBpm) noexcept;
} // namespace tonekiln::lab
