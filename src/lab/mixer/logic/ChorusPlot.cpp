/*
 * Samples the two modulated delay lines across the plot, after fixing the time axis that the grid
 * lines and both curves share.
 */
#include "lab/mixer/logic/ChorusPlot.h"

#include "lab/mixer/logic/GeneralNumber.h"

#include <cmath>

namespace tonekiln::lab
{
ChorusPicture chorusPicture (const EffectPlotArea& area, const EffectPlotValues& values)
{
    ChorusPicture picture;
    const auto delay = (double) values.value ("delayMs");
    const auto depth = (double) values.value ("depth") * 10.0;
    const auto shift = (double) values.value ("width") * juce::MathConstants<double>::pi;
    // A delay of 5 ms gives an axis from 0 to 15 ms, so the delay is centred only from 10 ms up.
    const auto low = picture.axisLowMs = std::max (0.0, delay - 10.0);
    const auto high = picture.axisHighMs = delay + 10.0;

    for (const auto ms : {low, delay, high})
        picture.timeLines.push_back ({area.yFor (ms, low, high), generalNumberText (ms), ms == delay});

    const auto r = area.area();
    for (const auto x : area.pixelSteps())
    {
        // Half-way across, the phase is 2 pi, one full cycle. An area of no width still yields one
        // x position, so the test avoids dividing zero by zero.
        const auto phase = r.getWidth() > 0.0f
                               ? (double) ((x - r.getX()) / r.getWidth()) * 4.0 * juce::MathConstants<double>::pi
                               : 0.0;
        const auto yOf = [&] (double ms) { return area.yFor (juce::jlimit (low, high, ms), low, high); };
        picture.left.push_back ({x, yOf (delay + depth * std::sin (phase))});
        picture.right.push_back ({x, yOf (delay + depth * std::sin (phase + shift))});
    }
    return picture;
}
} // namespace tonekiln::lab
