#pragma once

// What the offline pitch/time processor is asked to do for one render, and the length rule of its
// output, shared by the project model (a clip's processed length) and the render staging.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct PitchTimeParams
{
    double semitones = 0.0;
    double cents = 0.0;
    double timeRatio = 1.0;        // output length over input length, when no target length is given
    int outputRate = 0;            // below 1: the source's own rate
    juce::int64 targetFrames = -1; // below 1: no length given
    juce::uint32 quality = 0;      // 0 "default", 1 "cheaper", 2 "bass"
    double tonalityLimitHz = 0.0;  // 0: none
    juce::uint32 seed = 5905927;
};

/** The output length: the target frames when above 0, else round (N x ratio x Fo / Fs) with halves
    away from zero, Fo being the output rate or, when that is below 1, the source rate. */
juce::int64 pitchTimeTargetFrames (juce::int64 sourceFrames, int sourceRate, const PitchTimeParams& params);
} // namespace tonekiln::lab
