#pragma once

// Decibels to a linear gain, the one conversion every gain of the mix goes through.

namespace tonekiln::lab
{
/** 0 at or below -120 dB, else 10^(dB / 20) computed in double and narrowed to float. */
float dbToGain (double db) noexcept;
} // namespace tonekiln::lab
