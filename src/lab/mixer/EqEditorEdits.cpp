/*
 * Computes edited copies of a ChannelEq and leaves the one passed in untouched, so the caller
 * decides when a change takes effect. The edits of a single band go through withBand, which checks
 * the index and switches the EQ on. The reset and the limiting work on all bands and leave the on
 * flag alone.
 */
#include "lab/mixer/EqEditorEdits.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// A band index out of range gives back a plain copy: nothing changes, not even the on flag.
// Otherwise change edits the copied band in place.
ChannelEq withBand (const ChannelEq& eq, int band, auto&& change)
{
    auto edited = eq;
    if (band < 0 || band >= (int) edited.bands.size())
        return edited;
    change (edited.bands[(size_t) band]);
    edited.on = true;
    return edited;
}
} // namespace

ChannelEq eqWithBandDragged (const ChannelEq& eq, int band, const EqPlotMapping& mapping, juce::Point<float> point)
{
    return withBand (eq, band,
                     [&] (ChannelEqBand& b)
                     {
                         b.frequencyHz = juce::jlimit (20.0, 20000.0, mapping.frequencyForX (point.x));
                         b.gainDb = mapping.gainForY (point.y);
                     });
}

ChannelEq eqWithBandFlattened (const ChannelEq& eq, int band)
{
    return withBand (eq, band, [] (ChannelEqBand& b) { b.gainDb = 0.0; });
}

ChannelEq eqWithBandQWheeled (const ChannelEq& eq, int band, float deltaY)
{
    return withBand (eq, band,
                     [&] (ChannelEqBand& b)
                     {
                         // The step is a factor, so it feels alike at low and high Q. With Q 0.71
                         // and deltaY 0.25 the exponent is 1: 0.71 x 1.25 = 0.8875, stored as
                         // 0.89.
                         const auto q = b.q * std::pow (1.25, 4.0 * (double) deltaY);
                         b.q = juce::jlimit (0.1, 18.0, std::round (q * 100.0) / 100.0);
                     });
}

// The value is stored as given; no limits are applied here.
ChannelEq eqWithBandValue (const ChannelEq& eq, int band, EqBandField field, double value)
{
    return withBand (eq, band,
                     [&] (ChannelEqBand& b)
                     {
                         if (field == EqBandField::frequency)
                             b.frequencyHz = value;
                         else if (field == EqBandField::gain)
                             b.gainDb = value;
                         else
                             b.q = value;
                     });
}

ChannelEq eqWithBandsReset (const ChannelEq& eq)
{
    auto reset = eq;
    reset.bands = ChannelEq::defaultBands();
    return reset;
}

ChannelEq eqWithBandsInLimits (const ChannelEq& eq)
{
    // NaN is tested first because every comparison with it is false, so limiting alone would let
    // it through. An infinite value ends at the nearer limit.
    const auto limited = [] (double value, double fallback, double low, double high)
    { return std::isnan (value) ? fallback : juce::jlimit (low, high, value); };
    auto shown = eq;
    const auto defaults = ChannelEq::defaultBands();
    for (size_t i = 0; i < shown.bands.size(); ++i)
    {
        auto& band = shown.bands[i];
        band.frequencyHz = limited (band.frequencyHz, defaults[i].frequencyHz, 20.0, 20000.0);
        band.gainDb = limited (band.gainDb, defaults[i].gainDb, -24.0, 24.0);
        band.q = limited (band.q, defaults[i].q, 0.1, 18.0);
    }
    return shown;
}

int eqWheelBand (const EqPlotMapping& mapping, const ChannelEq& eq, juce::Point<float> point, int selectedBand)
{
    // A handle under the point wins over the selection, so the wheel can change a band that was
    // not selected before.
    const auto band = mapping.bandAt (eq, point);
    if (band >= 0)
        return band;
    return mapping.plot().contains (point) ? selectedBand : -1;
}
} // namespace tonekiln::lab
