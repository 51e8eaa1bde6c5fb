/*
 * Spreads three decades of frequency evenly over positions 0 to 1, so equal ratios take equal
 * widths: the middle, 0.5, is about 632 Hz.
 */
#include "lab/mixer/logic/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
double frequencyAxisPosition (double frequencyHz) noexcept
{
    return std::log (frequencyHz / 20.0) / std::log (1000.0);
}

double frequencyAtAxisPosition (double t) noexcept
{
    // Clamping would let a value that is not a number through, so it is replaced by 0 first.
    return 20.0 * std::pow (1000.0, std::isnan (t) ? 0.0 : std::clamp (t, 0.0, 1.0));
}

const std::vector<GridValue>& frequencyGrid()
{
    static const std::vector<GridValue> lines{{20.0, "20"},     {50.0, "50"},    {100.0, "100"}, {200.0, "200"},
                                              {500.0, "500"},   {1000.0, "1k"},  {2000.0, "2k"}, {5000.0, "5k"},
                                              {10000.0, "10k"}, {20000.0, "20k"}};
    return lines;
}
} // namespace tonekiln::lab
