#pragma once

// The delay editor's ECHOES picture: the delay time that is heard (synced to the tempo or free),
// the dry bar and one bar per echo while the echoes stay above -60 dB in a window of 8.5 delay
// times (at least 200 ms), on a level axis from -60 to 0 dB.

#include "lab/mixer/logic/EffectPlotArea.h"
#include "lab/mixer/logic/EffectPlotValues.h"

namespace tonekiln::lab
{
/** The synced time of the division at the tempo while "sync" is on, else "timeMs". */
double delayTimeMs (const EffectPlotValues& values, double tempoBpm) noexcept;

/** One decimal below 100 ms, else the general number form (no unit). */
juce::String delayTimeText (double ms);

struct DelayEchoBar
{
    juce::Rectangle<float> bar;
    bool lighter; // the right channel's echoes of a ping-pong delay
};

struct DelayEchoPicture
{
    double windowMs = 200.0;
    std::vector<PlotGridLine> levelLines, timeLines;
    juce::Rectangle<float> dryBar;
    std::vector<DelayEchoBar> echoes;
    bool pingPong = false;
};

DelayEchoPicture delayEchoPicture (const EffectPlotArea& area, const EffectPlotValues& values, double tempoBpm);
} // namespace tonekiln::lab
