#pragma once

// The log frequency axis of the EQ and filter plots, 20 Hz to 20 kHz, and its grid.

#include <vector>

namespace tonekiln::lab
{
/** 0 at 20 Hz, 1 at 20 kHz, log(f / 20) / log(1000) between (not limited). */
double frequencyAxisPosition (double frequencyHz) noexcept;

/** 20 x 1000^t with t limited to 0 .. 1. */
double frequencyAtAxisPosition (double t) noexcept;

struct GridValue
{
    double value;
    const char* label;
};

/** 20, 50, 100, 200, 500 Hz, 1k, 2k, 5k, 10k, 20k. */
const std::vector<GridValue>& frequencyGrid();
} // namespace tonekiln::lab
