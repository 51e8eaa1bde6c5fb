#pragma once

// The LAB timeline ruler's ticks, labels and grid lines in time or in bars and beats, and the tempo read-out
// beside its mode buttons.

#include "lab/model/TempoGrid.h"
#include "lab/workspace/timeline/TimelineView.h"

namespace tonekiln::lab
{
struct RulerTick
{
    juce::int64 frame = 0;
    float x = 0;
    bool major = false;   // a label tick
    bool barLine = false; // bars ruler only: the tick starts a bar
    juce::String label;   // empty on minor ticks
};

/** The time ruler's label step in seconds: the first of 1 ms .. 300 s at least 170 px wide (scaled). */
double timeRulerLabelStep (const TimelineView& view);

/** Ticks every quarter label step across the clip area, labelled m:ss.mmm on the label steps. */
std::vector<RulerTick> timeRulerTicks (const TimelineView& view);

/** Ticks on musical steps at least 10 px apart, labels on steps at least 80 px apart, cut to the bar or the
    beat when the label step is that long. */
std::vector<RulerTick> barsRulerTicks (const TimelineView& view, const TempoGrid& tempo);

/** Tempo (no decimals when whole) + " BPM  " + the time signature, or "TEMPO NOT SET". */
juce::String rulerTempoText (const Project* project);
} // namespace tonekiln::lab
