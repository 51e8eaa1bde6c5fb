/*
 * Checks a block of audio and its settings, then copies, resamples or stretches it to an exact
 * frame count. Neutral settings take a short route without the stretcher. Otherwise short input is
 * padded, stretched at the source rate, cut to length and, if the rates differ, converted to the
 * output rate. Every failure comes back as a code in the result, and processPitchTime turns
 * running out of memory into one as well.
 */
#include "lab/engine/PitchTimeProcessor.h"

#include "lab/engine/KaiserSincResampler.h"
#include "lab/engine/PitchTimeStretch.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <new>

namespace tonekiln::lab
{
namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Takes the result as filled so far, so facts such as sourceFrames survive for diagnosis, while
// audio, rate and elapsed time are reset so that a failure never carries output.
PitchTimeResult failure (PitchTimeResult result, int code, const juce::String& detail)
{
    result.code = code;
    result.detail = detail;
    result.sampleRate = 0;
    result.channels.clear();
    result.elapsedMs = 0.0;
    return result;
}

bool allFinite (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        for (const float sample : channel)
            if (!std::isfinite (sample))
                return false;
    return true;
}

PitchTimeResult process (const PitchTimeInput& input, const PitchTimeParams& params, const PitchTimeLimits& limits,
                         const JobStop& stop, const std::function<void (double)>& progress)
{
    const auto start = Clock::now();
    PitchTimeResult result;

    const int n = (int) input.channels.size();
    if (n < 1 || n > limits.maxChannels)
        return failure (result, pitchTimeChannelsUnsupported, "channels=" + juce::String (n));

    // Channel 0 sets the length the others must match; reading it relies on the channel count
    // check above.
    const auto m = (juce::int64) input.channels[0].size();
    result.sourceFrames = m;
    if (m < 1)
        return failure (result, pitchTimeSourceEmpty, "0 frames");
    for (const auto& channel : input.channels)
        if ((juce::int64) channel.size() != m)
            return failure (result, pitchTimeChannelsUnsupported, "channel lengths differ");
    if (m > limits.maxSourceFrames)
        return failure (result, pitchTimeSourceTooLong, "frames=" + juce::String (m));

    const int fs = input.sampleRate;
    if (fs < limits.minSampleRate || fs > limits.maxSampleRate)
        return failure (result, pitchTimeSettingOutOfRange, "source rate");
    if (params.outputRate < 0)
        return failure (result, pitchTimeSettingOutOfRange, "output rate");
    // An output rate of 0 means the source rate is kept.
    const int fo = params.outputRate > 0 ? params.outputRate : fs;
    if (fo < limits.minSampleRate || fo > limits.maxSampleRate)
        return failure (result, pitchTimeSettingOutOfRange, "output rate");

    // Has to come before the range checks, because a NaN compares false there and would pass them.
    if (!std::isfinite (params.semitones) || !std::isfinite (params.cents) || !std::isfinite (params.timeRatio))
        return failure (result, pitchTimeSettingOutOfRange, "non-finite setting");
    if (std::abs (params.cents) > 100.0)
        return failure (result, pitchTimeSettingOutOfRange, "|cents| > 100");
    // Semitones and cents are limited as one sum, with a little slack for the rounding of the
    // division.
    const double s = params.cents / 100.0 + params.semitones;
    if (std::abs (s) > limits.maxSemitones + 1.0e-9)
        return failure (result, pitchTimeSettingOutOfRange, "pitch out of range");
    if (!std::isfinite (params.tonalityLimitHz) || params.tonalityLimitHz < 0.0)
        return failure (result, pitchTimeSettingOutOfRange, "tonality limit");

    const juce::int64 frames = pitchTimeTargetFrames (m, fs, params);
    if (frames < 1)
        return failure (result, pitchTimeSettingOutOfRange, "target frames <= 0");

    // The ratio of durations actually reached after rounding to whole frames. The rates cancel
    // out: 44100 frames at 44.1 kHz turned into 48000 at 48 kHz give 1.
    const double w = (double) frames * (double) fs / ((double) fo * (double) m);
    // An explicit target length replaces timeRatio, so the reached ratio is what must be in range.
    // Otherwise the requested ratio is tested, as whole-frame rounding can shift w noticeably for
    // a very short source.
    if (params.targetFrames > 0)
    {
        if (w < limits.minTimeRatio - 1.0e-9 || w > limits.maxTimeRatio + 1.0e-9)
            return failure (result, pitchTimeSettingOutOfRange, "effective timeRatio out of range");
    }
    else if (params.timeRatio < limits.minTimeRatio || params.timeRatio > limits.maxTimeRatio)
    {
        return failure (result, pitchTimeSettingOutOfRange, "timeRatio out of range");
    }

    // Reads every sample, so it waits until the cheaper checks have passed.
    if (!allFinite (input.channels))
        return failure (result, pitchTimeSourceNonFinite, "NaN/Inf in source");

    result.effectiveTimeRatio = w;
    result.targetFrames = frames;
    // The tiny margins keep exactly 0.75, 1.5 or 12 semitones from counting as exploratory through
    // rounding.
    result.exploratory = w < 0.749999999 || w > 1.500000001 || std::abs (s) > 12.000000001;
    result.sampleRate = fo;

    // Compares the durations by cross-multiplying integers, which is exact, where testing w
    // against 1 would depend on rounding.
    const bool identity = s == 0.0 && frames * (juce::int64) fs == (juce::int64) fo * m;
    if (identity)
    {
        result.stretchFrames = m;
        result.paddedSourceFrames = m;
        if (fs == fo)
        {
            result.route = "passthrough";
            result.channels = input.channels;
        }
        else
        {
            result.route = "src_only";
            const KaiserSincResampler resampler;
            for (const auto& channel : input.channels)
            {
                if (stop.requested())
                    return failure (result, pitchTimeCancelled, "cancelled");
                result.channels.push_back (resampler.process (channel.data(), m, fs, fo, frames));
            }
        }
        result.elapsedMs = millisecondsSince (start);
        return result;
    }

    result.route = fs == fo ? "stretch" : "stretch+src";
    // The stretcher works at the source rate, so the target is translated back to it: 96000 frames
    // at 48 kHz become 88200 at 44.1 kHz.
    const juce::int64 stretchLength = fs == fo ? frames : std::llround ((double) frames * (double) fs / (double) fo);
    result.stretchFrames = stretchLength;
    result.blockSamples = pitchTimeStretchBlock;
    result.intervalSamples = 0;

    // Source frames used per stretched frame. Padding must lengthen the output at this same rate,
    // or the real audio would change its tempo: if 1000 frames bound for 2000 were padded to 4000,
    // the stretcher would be asked for 8000.
    const double rate0 = (double) m / (double) stretchLength;
    const juce::int64 padded = std::max (m, pitchTimeStretchMinimumInput);
    const juce::int64 paddedStretchLength = padded > m ? std::llround ((double) padded / rate0) : stretchLength;
    result.paddedSourceFrames = padded;

    std::vector<std::vector<float>> paddedInput;
    // Points at the caller's audio, so that only a source too short for the stretcher is copied,
    // to have silence added.
    const auto* stretchInput = &input.channels;
    if (padded > m)
    {
        paddedInput = input.channels;
        for (auto& channel : paddedInput)
            channel.resize ((size_t) padded, 0.0f);
        stretchInput = &paddedInput;
    }

    PitchTimeStretchJob job;
    job.input = stretchInput;
    job.sampleRate = fs;
    job.outputFrames = paddedStretchLength;
    // Leaves out the padding, whose stretched frames are cut off below.
    job.requiredFrames = stretchLength;
    // Twelve semitones double the frequency: s = 12 gives 2 and s = -12 gives 0.5. The value is
    // rounded to float precision on the way.
    job.pitchScale = (double) (float) std::pow (2.0, s / 12.0);
    job.quality = params.quality;

    auto stretch = runPitchTimeStretch (job, stop, progress);
    // Stored before the status is looked at, so a cancelled or failed result reports the latencies
    // too.
    result.inputLatency = stretch.inputLatency;
    result.outputLatency = stretch.outputLatency;
    paddedInput.clear();

    // The stop is asked once more, so a request that comes as the stretcher finishes still
    // cancels.
    if (stretch.status == PitchTimeStretchOutcome::cancelled || stop.requested())
        return failure (result, pitchTimeCancelled, "cancelled");
    if (stretch.status == PitchTimeStretchOutcome::tooShort)
        return failure (result, pitchTimeProcessorFailed, "frame count mismatch");

    for (auto& channel : stretch.output)
        channel.resize ((size_t) stretchLength);

    if (fs == fo)
    {
        result.channels = std::move (stretch.output);
    }
    else
    {
        std::vector<const float*> sources;
        for (const auto& channel : stretch.output)
            sources.push_back (channel.data());
        // The resampler is given the final count itself, since stretchLength was rounded and
        // converting it back could miss by a frame.
        result.channels = KaiserSincResampler().processChannels (sources, stretchLength, fs, fo, frames);
    }

    for (const auto& channel : result.channels)
        if ((juce::int64) channel.size() != frames)
            return failure (result, pitchTimeProcessorFailed, "frame count mismatch");
    // Covers the stretched routes only; the neutral ones have returned by now.
    if (!allFinite (result.channels))
        return failure (result, pitchTimeProcessorNonFinite, "NaN/Inf in output");

    // The neutral routes return without any progress call, so a caller cannot rely on 1.0 to learn
    // that the work is done.
    if (progress)
        progress (1.0);
    result.elapsedMs = millisecondsSince (start);
    return result;
}
} // namespace

const char* pitchTimeCodeName (int code)
{
    // Indexed by the code's number, so the order must follow the numbering of the pitchTime codes,
    // and a new code needs its name at the matching place. Numbers outside the table, negative
    // ones included, give "UNKNOWN".
    static const char* const names[] = {"OK",
                                        "CANCELLED",
                                        "SOURCE_MISSING",
                                        "SOURCE_UNREADABLE",
                                        "SOURCE_FORMAT_UNSUPPORTED",
                                        "SOURCE_EMPTY",
                                        "SOURCE_NONFINITE",
                                        "SOURCE_SHA_MISMATCH",
                                        "REGION_INVALID",
                                        "SETTING_OUT_OF_RANGE",
                                        "CHANNELS_UNSUPPORTED",
                                        "SOURCE_TOO_LONG",
                                        "OUTPUT_IS_SOURCE",
                                        "OUTPUT_EXISTS",
                                        "OUTPUT_WRITE_FAILED",
                                        "PROCESSOR_FAILED",
                                        "PROCESSOR_NONFINITE"};
    return code >= 0 && code < (int) std::size (names) ? names[code] : "UNKNOWN";
}

PitchTimeResult processPitchTime (const PitchTimeInput& input, const PitchTimeParams& params,
                                  const PitchTimeLimits& limits, const JobStop& stop,
                                  const std::function<void (double)>& progress)
{
    // What process had gathered is lost when it throws, so the failure in the handler starts from
    // an empty result.
    try
    {
        return process (input, params, limits, stop, progress);
    }
    catch (const std::bad_alloc&)
    {
        // A long source at a high output rate can exceed memory; that is a failed render, not a crash.
        return failure ({}, pitchTimeProcessorFailed, "out of memory");
    }
}
} // namespace tonekiln::lab
