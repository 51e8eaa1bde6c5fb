#pragma once

// The decay curve the reverb editor draws: the peak level of the wet impulse response, step by step.

#include <vector>

namespace tonekiln::lab
{
/** Renders a unit impulse through a temporary reverb kernel set by the parameter vector (with its
    mix forced to 1) and returns the peak level in dB (at least -120) of every complete step of
    stepMs over lengthSeconds; empty when the vector is too short or the length under one sample. */
std::vector<float> reverbDecayCurveDb (const std::vector<float>& params, double sampleRate, double lengthSeconds,
                                       double stepMs);
} // namespace tonekiln::lab
