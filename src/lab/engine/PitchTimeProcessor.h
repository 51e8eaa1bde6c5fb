#pragma once

// The offline pitch/time processor: validates a request, picks the cheapest route (copy, resample
// only, stretch, stretch then resample) and returns the region at the requested rate and exactly the
// requested length. Deterministic: the same input and request give the same samples on every run.
// Runs on the caller's thread; reads nothing shared but the cancel flag.

#include "lab/engine/JobStop.h"
#include "lab/model/PitchTimeTarget.h"

#include <atomic>
#include <functional>
#include <vector>

namespace tonekiln::lab
{
enum PitchTimeCode : int
{
    pitchTimeOk = 0,
    pitchTimeCancelled = 1,
    pitchTimeSourceMissing = 2,
    pitchTimeSourceUnreadable = 3,
    pitchTimeSourceFormatUnsupported = 4,
    pitchTimeSourceEmpty = 5,
    pitchTimeSourceNonFinite = 6,
    pitchTimeSourceShaMismatch = 7,
    pitchTimeRegionInvalid = 8,
    pitchTimeSettingOutOfRange = 9,
    pitchTimeChannelsUnsupported = 10,
    pitchTimeSourceTooLong = 11,
    pitchTimeOutputIsSource = 12,
    pitchTimeOutputExists = 13,
    pitchTimeOutputWriteFailed = 14,
    pitchTimeProcessorFailed = 15,
    pitchTimeProcessorNonFinite = 16
};

/** "OK", "CANCELLED" ... "PROCESSOR_NONFINITE"; "UNKNOWN" for any other value. */
const char* pitchTimeCodeName (int code);

/** The bounds a caller imposes; the defaults are those of clip renders. */
struct PitchTimeLimits
{
    int maxChannels = 2;
    double minTimeRatio = 0.5;
    double maxTimeRatio = 2.0;
    double maxSemitones = 24.0; // bound of the absolute total transposition
    int minSampleRate = 8000;
    int maxSampleRate = 192000;
    juce::int64 maxSourceFrames = 57600000;
};

struct PitchTimeInput
{
    int sampleRate = 0;
    std::vector<std::vector<float>> channels; // all as long as the first
};

struct PitchTimeResult
{
    int code = pitchTimeOk;
    juce::String detail;
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
    juce::String route; // "passthrough", "src_only", "stretch" or "stretch+src"
    int inputLatency = 0;
    int outputLatency = 0;
    int blockSamples = 0;
    int intervalSamples = 0;
    juce::int64 sourceFrames = 0;
    juce::int64 stretchFrames = 0;
    juce::int64 targetFrames = 0;
    juce::int64 paddedSourceFrames = 0;
    double effectiveTimeRatio = 1.0;
    bool exploratory = false;
    double elapsedMs = 0.0;
};

/** stop and progress may be empty. progress receives 0 to 1 on the processing thread. */
PitchTimeResult processPitchTime (const PitchTimeInput& input, const PitchTimeParams& params,
                                  const PitchTimeLimits& limits, const JobStop& stop,
                                  const std::function<void (double)>& progress);
} // namespace tonekiln::lab
