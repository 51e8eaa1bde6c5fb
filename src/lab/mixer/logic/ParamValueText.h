#pragma once

// How an effect parameter's value is written for the user: a choice's label, "ON" or "OFF", or
// the number in the parameter's unit.

#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
/** "%" 35 %, ": 1" 4.0 : 1, "Hz" 2.50 kHz / 120 Hz / 0.50 Hz, "ms" 7.5 ms / 123.457 ms, "bit" 8.0 bit,
    "dB" +6.0 dB / 0.0 dB, no unit 0.50; whole numbers round halves to even. */
juce::String formatParamValue (const EffectParamSpec& spec, float value);
} // namespace tonekiln::lab
