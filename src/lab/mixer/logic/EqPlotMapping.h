#pragma once

// The geometry of a channel EQ plot: frequency on a log axis from 20 Hz to 20 kHz, gain on a
// linear axis of +-range dB, the handle of each band, and which handle lies under a point. The
// large form (the EQ editor) insets its response area 40/16/14/26 px (left, right, top, bottom),
// the small form (the channel inspector) 8 px on every side.

#include "lab/model/Project.h"

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
class EqPlotMapping
{
public:
    EqPlotMapping (juce::Rectangle<float> plot, bool large, double rangeDb = 18.0);

    juce::Rectangle<float> plot() const noexcept { return bounds; }
    juce::Rectangle<float> responseArea() const noexcept { return area; }

    float xForFrequency (double frequencyHz) const noexcept;
    /** 20 Hz at and left of the area, 20 kHz at and right of it. */
    double frequencyForX (float x) const noexcept;

    /** The gain is clamped to +-range first. */
    float yForGain (double gainDb) const noexcept;
    /** Rounded to 0.1 dB and clamped to +-range. */
    double gainForY (float y) const noexcept;

    /** A band's handle: at its frequency and gain, whatever the band's type. */
    juce::Point<float> handle (const ChannelEqBand& band) const noexcept;

    /** The band whose handle is nearest to the point and closer than 16 px (the lower band on equal
        distance), else -1. */
    int bandAt (const ChannelEq& eq, juce::Point<float> point) const noexcept;

private:
    juce::Rectangle<float> bounds, area;
    double range;
};
} // namespace tonekiln::lab
