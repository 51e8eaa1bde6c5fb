/*
 * Converts both ways between plot pixels and the EQ's frequency and gain. The constructor fixes
 * the inset area once and the other methods work from it. Hit testing goes through the same handle
 * position that handle() returns, so a press finds a band where its handle is placed.
 */
#include "lab/mixer/logic/EqPlotMapping.h"

#include "lab/mixer/logic/FrequencyAxis.h"

#include <cmath>

namespace tonekiln::lab
{
EqPlotMapping::EqPlotMapping (juce::Rectangle<float> plot, bool large, double rangeDb) : bounds (plot), range (rangeDb)
{
    const auto left = large ? 40.0f : 8.0f, right = large ? 16.0f : 8.0f;
    const auto top = large ? 14.0f : 8.0f, bottom = large ? 26.0f : 8.0f;
    area = {plot.getX() + left, plot.getY() + top, std::max (0.0f, plot.getWidth() - left - right),
            std::max (0.0f, plot.getHeight() - top - bottom)};
}

float EqPlotMapping::xForFrequency (double frequencyHz) const noexcept
{
    return area.getX() + area.getWidth() * (float) frequencyAxisPosition (frequencyHz);
}

double EqPlotMapping::frequencyForX (float x) const noexcept
{
    // An area without width reads as position 0, which is 20 Hz, instead of dividing by zero.
    return frequencyAtAxisPosition (area.getWidth() > 0.0f ? (x - area.getX()) / area.getWidth() : 0.0f);
}

float EqPlotMapping::yForGain (double gainDb) const noexcept
{
    // Pixel y grows downwards, so gain is subtracted from the centre: with a range of 18 and an
    // area 200 px high, +9 dB lies 50 px above it.
    return area.getCentreY() - (float) (juce::jlimit (-range, range, gainDb) / range) * area.getHeight() / 2.0f;
}

double EqPlotMapping::gainForY (float y) const noexcept
{
    if (!(area.getHeight() > 0.0f))
        return 0.0;
    const auto g = (double) (area.getCentreY() - y) / (area.getHeight() / 2.0) * range;
    return juce::jlimit (-range, range, std::round (g * 10.0) / 10.0);
}

juce::Point<float> EqPlotMapping::handle (const ChannelEqBand& band) const noexcept
{
    return {xForFrequency (band.frequencyHz), yForGain (band.gainDb)};
}

int EqPlotMapping::bandAt (const ChannelEq& eq, juce::Point<float> point) const noexcept
{
    int nearest = -1;
    auto nearestDistance = 16.0f;
    for (size_t i = 0; i < eq.bands.size(); ++i)
    {
        const auto distance = handle (eq.bands[i]).getDistanceFrom (point);
        // The strict comparison keeps the earlier band on a tie and leaves out a handle exactly 16
        // px away.
        if (distance < nearestDistance)
        {
            nearest = (int) i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
} // namespace tonekiln::lab
