/*
 * Computes the steady-state output level of a compressor or limiter in dB and turns it into plot
 * geometry. rampartTransferPicture samples rampartTransferDb through pointAt for both the curve
 * and the live dot, so the dot follows the same formula as the line it sits on. Both axes run from
 * lowDb to highDb, and levels outside that range are clamped only for drawing. Nothing is kept
 * between calls.
 */
#include "lab/mixer/logic/RampartTransferPlot.h"

#include "lab/effects/RampartSettings.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr double lowDb = -60.0, highDb = 6.0;

bool isLimit (const EffectPlotValues& values) noexcept
{
    return values.choice ("mode") == RampartSettings::limit;
}

juce::Point<float> pointAt (const EffectPlotArea& area, const EffectPlotValues& values, double inputDb)
{
    const auto out = juce::jlimit (lowDb, highDb, (double) rampartTransferDb (values, (float) inputDb));
    return {area.xFor (inputDb, lowDb, highDb), area.yFor (out, lowDb, highDb)};
}
} // namespace

float rampartTransferDb (const EffectPlotValues& values, float inputDb) noexcept
{
    const auto x = (double) inputDb;
    auto level = x + values.value ("driveDb");
    if (isLimit (values))
    {
        level = std::min (level, (double) values.value ("ceilingDb"));
    }
    else
    {
        const auto threshold = (double) values.value ("thresholdDb");
        const auto knee = (double) values.value ("kneeDb");
        // A ratio below 1 is raised to 1, which keeps the divisions below defined and stops the
        // curve from expanding.
        const auto ratio = std::max ((double) values.value ("ratio"), 1.0);
        const auto over = level - threshold;
        if (2.0 * over > -knee)
        {
            // Inside the knee a quadratic bends the curve gradually from slope 1 to slope 1/ratio.
            // With threshold -20, knee 10 and ratio 4, a level of -20 gives 0.75 * 25 / 20, about
            // 0.94 dB of reduction. A zero knee skips this branch, so it never divides by zero.
            if (knee > 0.0 && knee >= 2.0 * std::abs (over))
                level += (1.0 / ratio - 1.0) * (over + knee / 2.0) * (over + knee / 2.0) / (2.0 * knee);
            else
                level = over / ratio + threshold;
        }
        if (values.value ("autoMakeup") < 0.5f)
            level += values.value ("makeupDb");
    }
    // Dry and wet are summed as linear amplitudes, not as dB. At mix 0.5, a 0 dB input with a -20
    // dB wet level gives 0.5 + 0.05 = 0.55, about -5.2 dB. The floor of 0.000001 keeps the
    // logarithm finite, at -120 dB.
    const auto mix = (double) values.value ("mix");
    const auto out =
        std::pow (10.0, x / 20.0) * (1.0 - mix) + std::pow (10.0, (values.value ("outputDb") + level) / 20.0) * mix;
    return (float) (20.0 * std::log10 (std::max (out, 0.000001)));
}

RampartTransferPicture rampartTransferPicture (const EffectPlotArea& area, const EffectPlotValues& values,
                                               float inputLevelDb, bool bypassed)
{
    RampartTransferPicture picture;
    for (const auto dB : {-48.0, -36.0, -24.0, -12.0, 0.0})
    {
        const auto label = juce::String ((int) dB);
        picture.inputLines.push_back ({area.xFor (dB, lowDb, highDb), label, dB == 0.0});
        picture.outputLines.push_back ({area.yFor (dB, lowDb, highDb), label, dB == 0.0});
    }
    const auto r = area.area();
    picture.unity = {r.getBottomLeft(), r.getTopRight()};

    // 133 points in half-dB steps: step 0 is -60 dB and step 132 is +6 dB, so the curve spans the
    // full width.
    for (int step = 0; step <= 132; ++step)
        picture.curve.push_back (pointAt (area, values, lowDb + 0.5 * step));

    const auto marker = isLimit (values) ? values.value ("ceilingDb") : values.value ("thresholdDb");
    picture.markerX = area.xFor (marker, lowDb, highDb);

    if (inputLevelDb > lowDb && !bypassed)
        picture.live = pointAt (area, values, std::min ((double) inputLevelDb, highDb));
    return picture;
}
} // namespace tonekiln::lab
