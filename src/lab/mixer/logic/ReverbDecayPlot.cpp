/*
 * Turns a reverb's rendered decay levels into a curve, grid lines and a -60 dB marker, and keeps
 * the latest render under a text key. curveFor compares keys and renders only on a mismatch;
 * alternatively a caller can use keyOf, holds, render and store separately. The step and length
 * constants are shared by rendering and drawing, so a sample's index is enough to find its time.
 */
#include "lab/mixer/logic/ReverbDecayPlot.h"

#include "lab/effects/ReverbDecayCurve.h"

namespace tonekiln::lab
{
namespace
{
constexpr double lowDb = -72.0, seconds = 6.0, stepSeconds = 0.02;
} // namespace

juce::String ReverbDecayCache::keyOf (const std::vector<float>& values, int sampleRate)
{
    // Values that agree to four decimals give the same key, so a smaller change does not cause a
    // new render.
    juce::String text;
    for (const auto v : values)
        text << juce::String ((double) v, 4) << ",";
    return text + juce::String (sampleRate);
}

std::vector<float> ReverbDecayCache::render (const std::vector<float>& values, int sampleRate)
{
    return reverbDecayCurveDb (values, sampleRate, seconds, stepSeconds * 1000.0);
}

void ReverbDecayCache::store (juce::String curveKey, std::vector<float> newCurve)
{
    key = std::move (curveKey);
    kept = std::move (newCurve);
}

const std::vector<float>& ReverbDecayCache::curveFor (const std::vector<float>& values, int sampleRate)
{
    // The returned reference is to the kept curve, whose contents the next store replaces.
    if (auto newKey = keyOf (values, sampleRate); !holds (newKey))
        store (std::move (newKey), render (values, sampleRate));
    return kept;
}

ReverbDecayPicture reverbDecayPicture (const EffectPlotArea& area, const std::vector<float>& curveDb)
{
    ReverbDecayPicture picture;
    for (const auto dB : {-60.0, -48.0, -36.0, -24.0, -12.0, 0.0})
        picture.levelLines.push_back ({area.yFor (dB, lowDb, 0.0), juce::String ((int) dB), dB == 0.0});
    for (int s = 0; s <= 6; ++s)
        picture.timeLines.push_back ({area.xFor (s, 0.0, seconds), juce::String (s) + " s", false});

    // Sample i stands at i * 0.02 s, so sample 50 is drawn at 1 s. Levels are clamped to -72..0 dB
    // to stay inside the plot.
    for (size_t i = 0; i < curveDb.size(); ++i)
        picture.curve.push_back ({area.xFor ((double) i * stepSeconds, 0.0, seconds),
                                  area.yFor (juce::jlimit (lowDb, 0.0, (double) curveDb[i]), lowDb, 0.0)});

    // Searching from the end finds the last sample above -60 dB even if the level dips below it
    // earlier. The marker goes one step later: index 59 gives 60 * 0.02 = 1.2 s. An empty curve,
    // or one that never rises above -60 dB, leaves the marker unset.
    for (auto i = curveDb.size(); i-- > 0;)
    {
        if (curveDb[i] > -60.0f)
        {
            const auto t = (double) (i + 1) * stepSeconds;
            const auto x = area.xFor (t, 0.0, seconds);
            const auto r = area.area();
            picture.markerX = x;
            picture.markerText = "-60 dB  " + juce::String (t, 1) + " s";
            // The text sits 6 px right of the marker, but is held back so its 110 px box does not
            // pass the right edge.
            picture.markerTextBox = {std::min (x + 6.0f, r.getRight() - 110.0f), r.getY(), 110.0f, 14.0f};
            break;
        }
    }
    return picture;
}
} // namespace tonekiln::lab
