#pragma once

// The channel EQ's four bands as the effect side sees them, their 12-value kernel vector and the
// level curve the EQ editor draws.

#include <array>

namespace tonekiln::lab
{
/** One band's settings; bands are low shelf, peak, peak, high shelf by position. */
struct EqBandSetting
{
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
    double q = 1.0;
};

using EqBandSettings = std::array<EqBandSetting, 4>;

/** Frequency, gain and Q of each band in band order, as the "channel-eq" kernel reads them. */
std::array<float, 12> channelEqParameters (const EqBandSettings& bands);

/** Level in dB of the four bands together at a frequency (not clamped), floored at -180 dB. */
double channelEqResponseDb (const EqBandSettings& bands, double frequencyHz, double sampleRate);
} // namespace tonekiln::lab
