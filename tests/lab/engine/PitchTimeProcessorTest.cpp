/*
 * Runs whole buffers through processPitchTime and checks length, pitch, level, chosen route and
 * error code. Generated sines are measured by zero crossings and RMS away from the buffer ends,
 * where a stretch is least exact, while the resampler is compared bit for bit with a plain version
 * of its sum. The route depends on the request: passthrough when nothing changes, src_only for a
 * pure rate change of whole length, and a stretch with or without resampling otherwise. Failed
 * requests must come back with a code and detail but no audio.
 */
#include "lab/engine/PitchTimeProcessor.h"
#include "PitchTimeSignals.h"
#include "lab/engine/KaiserSincResampler.h"
#include "lab/engine/PitchTimeCacheKey.h"

#include <gtest/gtest.h>

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <limits>

namespace
{
using namespace tonekiln::lab;
using namespace tktest;

PitchTimeInput monoInput (std::vector<float> samples, int rate)
{
    PitchTimeInput input;
    input.sampleRate = rate;
    input.channels.push_back (std::move (samples));
    return input;
}

PitchTimeResult run (const PitchTimeInput& input, const PitchTimeParams& params,
                     const std::atomic<bool>* cancel = nullptr)
{
    return processPitchTime (input, params, PitchTimeLimits{}, cancel, {});
}

TEST (PitchTimeProcessor, SevenSemitonesUpReadsAFifthAboveAtTheSameLevel)
{
    // Two seconds of tone leave a quarter of a second unmeasured at each end.
    const auto input = monoInput (sine (96000, 440.0, 48000.0), 48000);
    PitchTimeParams params;
    params.semitones = 7.0;
    const auto result = run (input, params);

    ASSERT_EQ (result.code, 0) << result.detail;
    EXPECT_EQ (result.route, "stretch");
    ASSERT_EQ (result.channels[0].size(), 96000u);
    const double expected = 440.0 * std::pow (2.0, 7.0 / 12.0);
    // The expected tone is about 659.26 Hz. Half a percent allows some 3.3 Hz, far less than the 6
    // percent between neighbouring semitones, so a wrong interval cannot pass.
    EXPECT_NEAR (measuredFrequency (result.channels[0], 48000.0, 12000, 84000), expected, expected * 0.005);
    EXPECT_NEAR (rmsDb (result.channels[0], 12000, 84000), rmsDb (input.channels[0], 12000, 84000), 1.0);
    EXPECT_EQ (result.blockSamples, 4096);
    EXPECT_EQ (result.intervalSamples, 0);
}

TEST (PitchTimeProcessor, TimeRatioGivesTheRoundedLengthAndKeepsPitch)
{
    PitchTimeInput input;
    input.sampleRate = 44100;
    // The channels differ in level, but both must keep their pitch and get the same length.
    input.channels = {sine (44101, 440.0, 44100.0), sine (44101, 440.0, 44100.0, 0.25f)};
    PitchTimeParams params;
    params.timeRatio = 1.5;
    const auto result = run (input, params);

    ASSERT_EQ (result.code, 0) << result.detail;
    ASSERT_EQ (result.channels.size(), 2u);
    // 44101 x 1.5 is 66151.5, a tie that rounds away from zero to 66152.
    EXPECT_EQ ((juce::int64) result.channels[1].size(), std::llround (44101 * 1.5));
    EXPECT_NEAR (measuredFrequency (result.channels[0], 44100.0, 8000, 58000), 440.0, 440.0 * 0.005);
    EXPECT_NEAR (measuredFrequency (result.channels[1], 44100.0, 8000, 58000), 440.0, 440.0 * 0.005);
    // The reported ratio comes from the rounded length, about 1.5000113, and not from the 1.5 that
    // was asked for.
    EXPECT_NEAR (result.effectiveTimeRatio, 66152.0 / 44101.0, 1e-12);
}

TEST (PitchTimeProcessor, ResampleOnlyKeepsPassbandAndSuppressesTonesAboveTheNewNyquist)
{
    // One second at 48000 becomes exactly 44100 frames, so no time change is left over and the
    // stretcher is not needed.
    const auto pass = run (monoInput (sine (48000, 1000.0, 48000.0), 48000),
                           []
                           {
                               PitchTimeParams p;
                               p.outputRate = 44100;
                               return p;
                           }());
    ASSERT_EQ (pass.code, 0) << pass.detail;
    EXPECT_EQ (pass.route, "src_only");
    ASSERT_EQ (pass.channels[0].size(), 44100u);
    EXPECT_NEAR (measuredFrequency (pass.channels[0], 44100.0, 2000, 42000), 1000.0, 0.5);
    EXPECT_NEAR (rmsDb (pass.channels[0], 2000, 42000), rmsDb (sine (44100, 1000.0, 44100.0), 2000, 42000), 0.05);

    // 30 kHz at 96 kHz lies far inside the stopband of a 44.1 kHz output.
    const auto high = run (monoInput (sine (96000, 30000.0, 96000.0), 96000),
                           []
                           {
                               PitchTimeParams p;
                               p.outputRate = 44100;
                               return p;
                           }());
    ASSERT_EQ (high.code, 0) << high.detail;
    EXPECT_EQ (high.route, "src_only");
    // The reference is one full period of a 1 Hz sine at level 0.5, about -9 dB RMS, so what
    // remains of the tone must lie below roughly -99 dB.
    EXPECT_LT (rmsDb (high.channels[0], 2000, 42000) - rmsDb (sine (44100, 1.0, 44100.0), 0, 44100), -90.0);
}

TEST (PitchTimeProcessor, KernelIsAWindowedSincThatVanishesAtItsEdge)
{
    const KaiserSincResampler resampler;
    EXPECT_DOUBLE_EQ (resampler.kernelAt (0.0), 1.0);
    // A sinc is zero at whole numbers other than 0, but the computed sine of pi is not exactly
    // zero, hence the tolerance. At 32 and beyond the kernel is cut off, so there the zero is
    // exact.
    EXPECT_NEAR (resampler.kernelAt (1.0), 0.0, 1e-12);
    EXPECT_NEAR (resampler.kernelAt (5.0), 0.0, 1e-12);
    EXPECT_EQ (resampler.kernelAt (32.0), 0.0);
    EXPECT_EQ (resampler.kernelAt (40.0), 0.0);
    EXPECT_NEAR (KaiserSincResampler::besselI0 (10.0), 2815.716628466254, 1e-9);
}

/** The resampler's output sample by its defining sum, term by term. */
float literalResample (const KaiserSincResampler& r, const std::vector<float>& x, int fs, int fo, juce::int64 k)
{
    // When the rate goes down, the kernel is widened to cut at the lower output band, and 0.96
    // narrows that a little more. From 48000 to 44100, d is 0.91875 x 0.96 = 0.882, so the kernel
    // reaches 32 / 0.882, about 36.3 source samples, to each side.
    const double d = std::min ((double) fo / (double) fs, 1.0) * 0.96;
    const juce::int64 product = k * fs;
    // The position k x fs / fo is split into whole and fractional parts in integers, so that long
    // buffers lose no precision. For k = 7 from 48000 to 44100, 336000 gives 7 whole and 27300 /
    // 44100, about 7.619. The test compares bits, so this form must match the resampler's.
    const double t = (double) (product % fo) / (double) fo + (double) (product / fo);
    // Clamping to the buffer treats samples before the start and after the end as silence.
    const auto first = std::max<juce::int64> (0, (juce::int64) std::ceil (t - 32.0 / d));
    const auto last = std::min<juce::int64> ((juce::int64) x.size() - 1, (juce::int64) std::floor (t + 32.0 / d));
    double sum = 0.0;
    for (auto i = first; i <= last; ++i)
        sum += (double) x[(size_t) i] * r.kernelAt (std::abs (t - (double) i) * d);
    // A kernel stretched by 1 / d sums to about 1 / d, so multiplying by d brings the gain back to
    // one.
    return (float) (sum * d);
}

TEST (PitchTimeProcessor, ResamplerGivesItsDefiningSumBitForBit)
{
    const KaiserSincResampler resampler;
    // A fixed seed keeps the noise, and so any failure, repeatable.
    juce::Random random (3);
    std::vector<float> a (150000), b (150000);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = random.nextFloat() - 0.5f;
        b[i] = random.nextFloat() - 0.5f;
    }
    // The pairs differ in how many fractional positions the output falls on: 147, 160, just 1 for
    // the 12 to 1 reduction, and 6857 for 47999, which shares only the factor 7 with 44100.
    for (const auto& [fs, fo] :
         std::vector<std::pair<int, int>>{{48000, 44100}, {44100, 48000}, {96000, 8000}, {44100, 47999}})
    {
        const auto frames = (juce::int64) std::llround (150000.0 * fo / fs);
        const auto out = resampler.processChannels ({a.data(), b.data()}, 150000, fs, fo, frames);
        const auto single = resampler.process (b.data(), 150000, fs, fo, frames);
        ASSERT_EQ ((juce::int64) out[0].size(), frames);
        // A channel must not depend on being processed together with another one.
        EXPECT_EQ (out[1], single);
        // The literal sum is slow, so only one frame in seven is compared.
        for (juce::int64 k = 0; k < frames; k += 7)
        {
            ASSERT_EQ (out[0][(size_t) k], literalResample (resampler, a, fs, fo, k))
                << fs << " -> " << fo << " at " << k;
            ASSERT_EQ (out[1][(size_t) k], literalResample (resampler, b, fs, fo, k))
                << fs << " -> " << fo << " at " << k;
        }
    }
}

TEST (PitchTimeProcessor, IdentityRoutesAndRoundedRateChanges)
{
    const auto samples = sine (1001, 440.0, 48000.0);
    // Default settings must hand back the source samples unchanged, not merely close to them.
    const auto same = run (monoInput (samples, 48000), {});
    ASSERT_EQ (same.code, 0);
    EXPECT_EQ (same.route, "passthrough");
    EXPECT_EQ (same.channels[0], samples);
    EXPECT_EQ (same.effectiveTimeRatio, 1.0);
    EXPECT_EQ (same.sampleRate, 48000);

    // 1001 x 44100 / 48000 is not whole: the rounded length is no longer an identity of time.
    PitchTimeParams params;
    // 1001 x 44100 / 48000 is 919.66875, rounded to 920. Fitting the source into 920 frames is a
    // tiny time change, so the stretcher joins the route, and with it the padding to 16384 frames.
    params.outputRate = 44100;
    const auto rounded = run (monoInput (samples, 48000), params);
    ASSERT_EQ (rounded.code, 0) << rounded.detail;
    EXPECT_EQ (rounded.route, "stretch+src");
    EXPECT_EQ (rounded.channels[0].size(), 920u);
    EXPECT_EQ (rounded.paddedSourceFrames, 16384);
    EXPECT_EQ (rounded.sampleRate, 44100);
}

TEST (PitchTimeProcessor, ShortSourcesArePaddedAndStillGiveExactLengths)
{
    // The first three lengths lie below the 16384 frame minimum and get padded; 20000 does not.
    // Padding must not leak into the output length: 7 frames at 1.3 give 9.1, so 9 frames.
    for (const juce::int64 frames : {1, 7, 100, 20000})
    {
        PitchTimeParams params;
        params.semitones = -5.0;
        params.timeRatio = 1.3;
        const auto result = run (monoInput (sine (frames, 440.0, 44100.0), 44100), params);
        ASSERT_EQ (result.code, 0) << frames << ": " << result.detail;
        EXPECT_EQ ((juce::int64) result.channels[0].size(), std::llround ((double) frames * 1.3)) << frames;
        EXPECT_EQ (result.paddedSourceFrames, std::max<juce::int64> (frames, 16384));
    }
}

TEST (PitchTimeProcessor, SameRequestTwiceGivesIdenticalSamples)
{
    PitchTimeInput input;
    input.sampleRate = 48000;
    input.channels = {sine (60000, 330.0, 48000.0), sine (60000, 550.0, 48000.0)};
    PitchTimeParams params;
    params.semitones = 3.0;
    params.cents = 20.0;
    params.timeRatio = 1.25;
    params.outputRate = 44100;
    const auto a = run (input, params);
    const auto b = run (input, params);
    ASSERT_EQ (a.code, 0) << a.detail;
    EXPECT_EQ (a.route, "stretch+src");
    // 60000 x 1.25 x 44100 / 48000 is 68906.25, so 68906 frames.
    EXPECT_EQ ((juce::int64) a.channels[0].size(), pitchTimeTargetFrames (60000, 48000, params));
    // Cache keys are made from source and settings, not from the output, so equal requests have to
    // give equal samples.
    EXPECT_TRUE (a.channels == b.channels);
}

TEST (PitchTimeProcessor, CancelBeforeTheCallStopsTheStretchWithoutAudio)
{
    std::atomic<bool> cancel{true};
    PitchTimeParams params;
    params.semitones = 2.0;
    const auto result = run (monoInput (sine (48000, 440.0, 48000.0), 48000), params, &cancel);
    EXPECT_EQ (result.code, 1);
    EXPECT_EQ (result.detail, "cancelled");
    EXPECT_TRUE (result.channels.empty());
    EXPECT_EQ (result.sampleRate, 0);

    // A pure rate change takes another route and must notice the flag as well.
    PitchTimeParams resample;
    resample.outputRate = 44100;
    EXPECT_EQ (run (monoInput (sine (48000, 440.0, 48000.0), 48000), resample, &cancel).code, 1);
}

TEST (PitchTimeProcessor, EachValidationFailureGivesItsCodeAndDetail)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int channels;
        juce::int64 frames;
        int rate;
        // Left empty for cases that are wrong through their input alone; calling an empty
        // std::function throws, hence the check before the call.
        std::function<void (PitchTimeParams&)> change;
        int code;
        const char* detail;
    };
    // Some cases depend on which check answers. A ratio of 0.001 turns 100 frames into 0.1,
    // rounded to 0, and is reported as a length error. A ratio of 2.0000001 still rounds to 200
    // frames, so only a check of the requested ratio catches it, while 201 target frames are
    // caught by the effective ratio of 2.01.
    const std::vector<Case> cases = {
        {"no channels", 0, 100, 48000, {}, 10, "channels=0"},
        {"three channels", 3, 100, 48000, {}, 10, "channels=3"},
        {"empty", 1, 0, 48000, {}, 5, "0 frames"},
        {"too long", 1, 57600001, 48000, {}, 11, "frames=57600001"},
        {"low source rate", 1, 100, 7999, {}, 9, "source rate"},
        {"negative output rate", 1, 100, 48000, [] (auto& p) { p.outputRate = -1; }, 9, "output rate"},
        {"high output rate", 1, 100, 48000, [] (auto& p) { p.outputRate = 192001; }, 9, "output rate"},
        {"nan ratio", 1, 100, 48000, [] (auto& p) { p.timeRatio = std::nan (""); }, 9, "non-finite setting"},
        {"cents", 1, 100, 48000, [] (auto& p) { p.cents = 100.5; }, 9, "|cents| > 100"},
        {"pitch", 1, 100, 48000,
         [] (auto& p)
         {
             // Each value is within its own range; only the sum of 24.01 semitones is too high.
             p.semitones = 24.0;
             p.cents = 1.0;
         },
         9, "pitch out of range"},
        {"tonality", 1, 100, 48000, [] (auto& p) { p.tonalityLimitHz = -1.0; }, 9, "tonality limit"},
        {"no frames", 1, 100, 48000, [] (auto& p) { p.timeRatio = 0.001; }, 9, "target frames <= 0"},
        {"ratio", 1, 100, 48000, [] (auto& p) { p.timeRatio = 2.0000001; }, 9, "timeRatio out of range"},
        {"target ratio", 1, 100, 48000, [] (auto& p) { p.targetFrames = 201; }, 9, "effective timeRatio out of range"},
    };
    for (const auto& c : cases)
    {
        PitchTimeInput input;
        input.sampleRate = c.rate;
        // The too long case really allocates its samples, about 230 MB of floats.
        for (int i = 0; i < c.channels; ++i)
            input.channels.emplace_back ((size_t) c.frames, 0.1f);
        PitchTimeParams params;
        if (c.change)
            c.change (params);
        const auto result = run (input, params);
        EXPECT_EQ (result.code, c.code) << c.name;
        EXPECT_EQ (result.detail, juce::String (c.detail)) << c.name;
        EXPECT_TRUE (result.channels.empty()) << c.name;
        EXPECT_EQ (result.sampleRate, 0) << c.name;
    }

    auto withNan = monoInput (std::vector<float> (100, 0.1f), 48000);
    withNan.channels[0][57] = nan;
    PitchTimeParams pitched;
    // The pitch change makes this a request that has to process the samples.
    pitched.semitones = 1.0;
    const auto nanResult = run (withNan, pitched);
    EXPECT_EQ (nanResult.code, 6);
    EXPECT_EQ (nanResult.detail, "NaN/Inf in source");

    // The upper limits themselves are allowed: ratio 2, 100 cents, and 23 semitones plus 100
    // cents, which makes 24.
    PitchTimeParams bounds;
    bounds.timeRatio = 2.0;
    bounds.cents = 100.0;
    bounds.semitones = 23.0;
    EXPECT_EQ (run (monoInput (std::vector<float> (100, 0.1f), 48000), bounds).code, 0);
}

TEST (PitchTimeProcessor, CodeNames)
{
    EXPECT_STREQ (pitchTimeCodeName (0), "OK");
    EXPECT_STREQ (pitchTimeCodeName (9), "SETTING_OUT_OF_RANGE");
    EXPECT_STREQ (pitchTimeCodeName (16), "PROCESSOR_NONFINITE");
    // Numbers without a name, here 17 and -1, give a printable text and not null.
    EXPECT_STREQ (pitchTimeCodeName (17), "UNKNOWN");
    EXPECT_STREQ (pitchTimeCodeName (-1), "UNKNOWN");
}

TEST (PitchTimeProcessor, LinkedStretchLibraryIsTheOneTheProviderTagNames)
{
    using RubberBand::RubberBandStretcher;
    // The version macro comes from the library's header, so building against another release fails
    // here until the tag is changed. The tag is part of the cache key text, so changing it also
    // separates new renders from old ones.
    EXPECT_TRUE (juce::String (pitchTimeStretchProvider).startsWith ("rubberband@" RUBBERBAND_VERSION "+r3-"));
    const RubberBandStretcher finer (
        44100, 1, RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner);
    EXPECT_EQ (finer.getEngineVersion(), 3);
}
} // namespace
