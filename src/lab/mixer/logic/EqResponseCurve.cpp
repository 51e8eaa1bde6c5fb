/*
 * Samples the EQ's response across the plot, passing each pixel column through the mapping to a
 * frequency, and the resulting level back through it to a y. The band settings are derived once,
 * before the loop.
 */
#include "lab/mixer/logic/EqResponseCurve.h"

#include "lab/model/ChannelEqBands.h"

namespace tonekiln::lab
{
std::vector<juce::Point<float>> eqResponseCurve (const EqPlotMapping& mapping, const ChannelEq& eq, double sampleRate)
{
    const auto area = mapping.responseArea();
    const auto bands = eqBandSettings (eq);
    std::vector<juce::Point<float>> points;
    // Both ends count: a width of 100 gives 51 points, a width of 0 still gives one.
    for (int step = 0; 2.0f * (float) step <= area.getWidth(); ++step)
    {
        const auto x = area.getX() + 2.0f * (float) step;
        points.push_back ({x, mapping.yForGain (channelEqResponseDb (bands, mapping.frequencyForX (x), sampleRate))});
    }
    return points;
}

const std::vector<GridValue>& eqGainGrid()
{
    static const std::vector<GridValue> lines{{-12.0, "-12"}, {-6.0, "-6"}, {0.0, "0"}, {6.0, "+6"}, {12.0, "+12"}};
    return lines;
}
} // namespace tonekiln::lab
