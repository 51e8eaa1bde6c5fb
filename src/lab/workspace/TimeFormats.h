#pragma once

// The time texts of the LAB: clock positions, signed offsets, and positions in the ruler's own form.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The rate the timeline counts in: the project's, or 44100 without a project. */
int timelineSampleRate (const Project* project) noexcept;

/** "m:ss.mmm" (minutes two digits when padded), to the nearest millisecond; negative counts read 0. */
juce::String formatTime (juce::int64 samples, int sampleRate, bool padMinutes = false);

/** "+" (also for 0) or "-", the absolute seconds with three decimals, then " s". */
juce::String formatOffset (juce::int64 frames, int sampleRate);

/** The bars ruler is shown when it is chosen and the project has a tempo. */
bool isBarsRulerActive (bool barsRuler, const Project* project);

/** "bar.beat.ticks" while the bars ruler is active, else formatTime at the project rate (44100 without one). */
juce::String formatPosition (juce::int64 frame, const Project* project, bool barsRuler);
} // namespace tonekiln::lab
