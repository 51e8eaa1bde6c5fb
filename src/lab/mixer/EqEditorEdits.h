#pragma once

// The channel EQ editor's gestures as changes of its working copy. Every change of a band also
// switches the EQ on; the reset keeps the on flag as it is.

#include "lab/mixer/EqPlotMapping.h"

namespace tonekiln::lab
{
/** A handle drag to point: the band takes the point's frequency and gain (at most +-18 dB by hand). */
ChannelEq eqWithBandDragged (const ChannelEq& eq, int band, const EqPlotMapping& mapping, juce::Point<float> point);

/** A double-click on a handle: only that band's gain goes back to 0 dB. */
ChannelEq eqWithBandFlattened (const ChannelEq& eq, int band);

/** A wheel step of deltaY: the band's Q x 1.25^(4 x deltaY), rounded to 0.01 and limited to 0.1 .. 18. */
ChannelEq eqWithBandQWheeled (const ChannelEq& eq, int band, float deltaY);

enum class EqBandField
{
    frequency,
    gain,
    q
};

/** A typed or dragged value of one of the band's value fields. */
ChannelEq eqWithBandValue (const ChannelEq& eq, int band, EqBandField field, double value);

/** RESET: every band back to its default frequency and Q at 0 dB. */
ChannelEq eqWithBandsReset (const ChannelEq& eq);

/** The EQ as the views show it, whatever the project holds: every band within 20 .. 20000 Hz,
    -24 .. +24 dB and Q 0.1 .. 18, a value that is not a number at the band's default. */
ChannelEq eqWithBandsInLimits (const ChannelEq& eq);

/** The band a wheel step at point changes: the band under it, else the selected band while the
    point lies in the plot, else -1 (the wheel does nothing). */
int eqWheelBand (const EqPlotMapping& mapping, const ChannelEq& eq, juce::Point<float> point, int selectedBand);
} // namespace tonekiln::lab
