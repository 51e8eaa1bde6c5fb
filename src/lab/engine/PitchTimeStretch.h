#pragma once

// The spectral stretch of the pitch/time processor: the library's offline engine, studying the whole
// input and then processing fixed 4096-frame blocks (the block size is part of the result, so it
// never changes), with cancel checks and progress about once per second of input.

#include "lab/engine/JobStop.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace tonekiln::lab
{
/** Frames per process call; part of the output, like the engine options. */
inline constexpr int pitchTimeStretchBlock = 4096;

/** Shorter sources are zero-padded to this many frames: the engine gives too little output otherwise. */
inline constexpr juce::int64 pitchTimeStretchMinimumInput = 16384;

struct PitchTimeStretchJob
{
    const std::vector<std::vector<float>>* input = nullptr; // padded, all channels equally long
    int sampleRate = 0;
    juce::int64 outputFrames = 0;   // J, the stretched length of the padded input
    juce::int64 requiredFrames = 0; // M, the frames that must come out (the rest is padding)
    double pitchScale = 1.0;
    unsigned int quality = 0;
};

struct PitchTimeStretchOutcome
{
    enum Status
    {
        done,
        cancelled,
        tooShort
    };

    Status status = done;
    std::vector<std::vector<float>> output; // outputFrames per channel when done (zeros past what came out)
    int inputLatency = 0;
    int outputLatency = 0;
};

/** progress receives the share of blocks processed scaled into 0 .. blocks / (blocks + 1). */
PitchTimeStretchOutcome runPitchTimeStretch (const PitchTimeStretchJob& job, const JobStop& stop,
                                             const std::function<void (double)>& progress);
} // namespace tonekiln::lab
