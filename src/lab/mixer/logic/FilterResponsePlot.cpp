/*
 * Builds the filter picture in plot coordinates: grid lines, then the sampled curve, then the
 * cutoff marker and handle. The drag function runs the handle's mapping backwards, from a point to
 * cutoff and resonance. Both directions share the frequency axis and the same level limits, so
 * changing one direction alone would make the handle drift away from the pointer.
 */
#include "lab/mixer/logic/FilterResponsePlot.h"

#include "lab/effects/FilterDsp.h"
#include "lab/mixer/logic/FrequencyAxis.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr double lowDb = -36.0, highDb = 30.0;

float xForFrequency (const EffectPlotArea& area, double frequencyHz)
{
    const auto r = area.area();
    return r.getX() + (float) frequencyAxisPosition (frequencyHz) * r.getWidth();
}

double frequencyAtX (const EffectPlotArea& area, float x)
{
    const auto r = area.area();
    return frequencyAtAxisPosition (r.getWidth() > 0.0f ? (x - r.getX()) / r.getWidth() : 0.0f);
}
} // namespace

FilterResponsePicture filterResponsePicture (const EffectPlotArea& area, const EffectPlotValues& values,
                                             double sampleRate)
{
    FilterResponsePicture picture;
    for (const auto& line : frequencyGrid())
        picture.frequencyLines.push_back ({xForFrequency (area, line.value), line.label, false});
    for (const auto dB : {-24.0, -12.0, 0.0, 12.0, 24.0})
        picture.levelLines.push_back (
            {area.yFor (dB, lowDb, highDb), (dB > 0.0 ? "+" : "") + juce::String ((int) dB), dB == 0.0});

    const auto type = values.choice ("type");
    const auto cutoff = (double) values.value ("cutoffHz");
    const auto resonance = (double) values.value ("resonance");
    // The filter is evaluated at the frequency under each pixel step, so the curve's detail
    // follows the plot's width.
    for (const auto x : area.pixelSteps())
    {
        const auto level = stereoFilterResponseDb (type, cutoff, resonance, frequencyAtX (area, x), sampleRate);
        // Levels beyond the axis are drawn on its edge.
        picture.curve.push_back ({x, area.yFor (juce::jlimit (lowDb, highDb, level), lowDb, highDb)});
    }

    picture.cutoffX = xForFrequency (area, cutoff);
    // Resonance 0 is Q 0.5, about -6 dB, and resonance 1 is Q 25, about +28 dB, so the handle's
    // whole travel fits between the axis limits.
    picture.handle = {picture.cutoffX, area.yFor (20.0 * std::log10 (0.5 + 24.5 * resonance), lowDb, highDb)};
    return picture;
}

std::optional<FilterDrag> filterDragAt (const EffectPlotArea& area, juce::Point<float> point)
{
    if (area.area().getWidth() < 20.0f)
        return std::nullopt;
    const auto cutoff = juce::jlimit (20.0, 20000.0, frequencyAtX (area, point.x));
    // The inverse of the handle's height: a point at 0 dB gives Q 1, which becomes resonance 0.5 /
    // 24.5, about 0.02. Points beyond either end stick to Q 0.5 or 25.
    const auto q = juce::jlimit (0.5, 25.0, std::pow (10.0, area.valueAtY (point.y, lowDb, highDb) / 20.0));
    return FilterDrag{(float) cutoff, (float) juce::jlimit (0.0, 1.0, (q - 0.5) / 24.5)};
}
} // namespace tonekiln::lab
