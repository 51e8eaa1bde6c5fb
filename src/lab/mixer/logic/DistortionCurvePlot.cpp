/*
 * Runs a ramp of input values through the distortion's own transfer function and plots the result,
 * so the curve follows the algorithm, drive, bit depth and mix.
 */
#include "lab/mixer/logic/DistortionCurvePlot.h"

#include "lab/effects/DistortionDsp.h"

namespace tonekiln::lab
{
DistortionCurvePicture distortionCurvePicture (const EffectPlotArea& area, const EffectPlotValues& values)
{
    constexpr double range = 1.2;
    DistortionCurvePicture picture;
    for (const auto v : {-1.0, -0.5, 0.0, 0.5, 1.0})
    {
        picture.verticalLines.push_back ({area.xFor (v, -range, range), {}, false});
        picture.horizontalLines.push_back ({area.yFor (v, -range, range), {}, false});
    }

    const auto algorithm = values.choice ("algorithm");
    const auto drive = values.value ("driveDb");
    const auto bits = values.value ("bitDepth");
    const auto mix = (double) values.value ("mix");
    for (int step = 0; step <= 480; ++step)
    {
        // Computed from the step number, so rounding errors do not add up over the 481 points.
        const auto s = -range + 0.005 * step;
        const auto shaped = (double) distortionTransferSample (algorithm, (float) s, drive, bits);
        // A mix of 0 gives the input back and 1 the shaped sample; the limit holds louder results
        // at the plot's edge.
        const auto y = juce::jlimit (-range, range, (shaped - s) * mix + s);
        picture.curve.push_back ({area.xFor (s, -range, range), area.yFor (y, -range, range)});
    }
    return picture;
}
} // namespace tonekiln::lab
