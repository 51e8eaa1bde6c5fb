/*
 * Turns the delay's settings into bars and grid lines. The delay time comes first, because it sets
 * the window, which in turn sets the spacing of the time lines and how many echoes fit. Each
 * echo's level is the one before times the feedback, starting from the mix.
 */
#include "lab/mixer/logic/DelayEchoPlot.h"

#include "lab/effects/catalogue/DelayDivisions.h"
#include "lab/mixer/logic/GeneralNumber.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr double floorDb = -60.0;

double levelOf (double amplitude) noexcept
{
    // The lower limit of 0.000001 (-120 dB) keeps a silent amplitude out of the logarithm; the
    // result is then held at -60 dB.
    return juce::jlimit (floorDb, 0.0, 20.0 * std::log10 (std::max (amplitude, 0.000001)));
}

juce::String timeLabel (double ms)
{
    return ms >= 1000.0 ? juce::String (ms / 1000.0, 1) + " s" : juce::String ((juce::int64) std::llround (ms));
}
} // namespace

double delayTimeMs (const EffectPlotValues& values, double tempoBpm) noexcept
{
    if (values.value ("sync") >= 0.5f)
        return syncedDelayTimeMs (values.value ("division"), tempoBpm);
    return values.value ("timeMs");
}

juce::String delayTimeText (double ms)
{
    return ms < 100.0 ? juce::String (ms, 1) : generalNumberText (ms);
}

DelayEchoPicture delayEchoPicture (const EffectPlotArea& area, const EffectPlotValues& values, double tempoBpm)
{
    DelayEchoPicture picture;
    const auto time = delayTimeMs (values, tempoBpm);
    const auto window = picture.windowMs = std::max (200.0, 8.5 * time);
    const auto feedback = (double) values.value ("feedback");
    const auto mix = (double) values.value ("mix");
    picture.pingPong = values.value ("pingPong") >= 0.5f;

    for (const auto dB : {-48.0, -36.0, -24.0, -12.0, 0.0})
        picture.levelLines.push_back ({area.yFor (dB, floorDb, 0.0), juce::String ((int) dB), dB == 0.0});

    const auto step = window > 4000.0 ? 1000.0 : (window > 1500.0 ? 500.0 : (window > 600.0 ? 200.0 : 100.0));
    for (int k = 0; (double) k * step <= window; ++k)
        picture.timeLines.push_back (
            {area.xFor ((double) k * step, 0.0, window), timeLabel ((double) k * step), false});

    const auto bottom = area.area().getBottom();
    const auto dryTop = area.yFor (levelOf (1.0 - mix), floorDb, 0.0);
    picture.dryBar = {area.area().getX(), dryTop, 3.0f, bottom - dryTop};

    // Without a positive time the echo positions would not move on, and at full feedback the loop
    // below would not end. The dry bar and grid are already in place.
    if (!(time > 0.0))
        return picture;
    auto amplitude = mix;
    for (int n = 1; (double) n * time <= window; ++n, amplitude *= feedback)
    {
        // 0.001 is -60 dB, the bottom of the axis. With a mix of 0.5 and a feedback of 0.25 the
        // fifth echo is at 0.00195 and the sixth at 0.00049, so at most five bars are drawn.
        if (amplitude < 0.001)
            break;
        const auto top = area.yFor (levelOf (amplitude), floorDb, 0.0);
        const auto x = area.xFor ((double) n * time, 0.0, window);
        picture.echoes.push_back ({{x - 2.0f, top, 4.0f, bottom - top}, picture.pingPong && n % 2 == 0});
    }
    return picture;
}
} // namespace tonekiln::lab
