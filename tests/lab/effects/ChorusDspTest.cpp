/*
 * Measures the chorus by its delay instead of its sound. A rising ramp is sent through with the
 * mix at full, and subtracting each output sample from its index gives the delay in samples for
 * both channels. The tests then compare the swing, mean, rate and channel phase of that delay with
 * the settings. A last test covers a mix of zero and a parameter vector that is too short.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "EffectTestSignals.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
struct ChorusRun
{
    std::vector<double> leftDelay, rightDelay; // samples behind the input, read off a ramp
};

// A ramp through a line read at delay d comes out as n - d, so the output shows the delay itself.
ChorusRun delaysOfChorus (float rateHz, float depth, float delayMs, float width, double sampleRate, int n)
{
    auto dsp = createEffectDsp ("chorus");
    const float values[6]{rateHz, depth, delayMs, 0.0f, width, 1.0f};
    dsp->prepare (sampleRate);
    dsp->setParameters (values, 6);
    dsp->reset();

    std::vector<float> left ((size_t) n), right ((size_t) n);
    // The longest run reaches 192000, which a float holds exactly; between samples it still
    // resolves 1/64 there, fine enough for the tolerances used.
    for (int i = 0; i < n; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) i;
    processInBlocks (*dsp, left, right);

    ChorusRun run;
    for (int i = 0; i < n; ++i)
    {
        // An output of 100 at index 1060 means a delay of 960 samples, 20 ms at 48 kHz.
        run.leftDelay.push_back (i - (double) left[(size_t) i]);
        run.rightDelay.push_back (i - (double) right[(size_t) i]);
    }
    return run;
}

double sineAmplitude (const std::vector<double>& x, int start, double frequencyHz, double sampleRate)
{
    std::vector<float> asFloat;
    for (size_t i = (size_t) start; i < x.size(); ++i)
        asFloat.push_back ((float) x[i]);
    return amplitudeAt (asFloat, 0, (int) asFloat.size(), frequencyHz, sampleRate);
}
} // namespace

TEST (ChorusDsp, DelayModulatesAtItsRateAndDepth)
{
    const double sampleRate = 48000.0;
    const auto n = 4 * 48000;
    const auto start = 4800; // past the first 25 ms, where the line is still filling
    for (const auto rateHz : {0.5f, 2.0f, 5.0f})
    {
        const auto run = delaysOfChorus (rateHz, 0.5f, 20.0f, 0.5f, sampleRate, n);
        // Full depth is 10 ms either way, so 0.5 gives 5 ms, or 240 samples.
        const auto swing = 0.5 * 10.0 * sampleRate / 1000.0;
        EXPECT_NEAR (sineAmplitude (run.leftDelay, start, rateHz, sampleRate), swing, 0.02 * swing) << rateHz;
        // At 0.5 Hz the 3.9 s window holds 1.95 cycles, not a whole number, so the mean is
        // slightly off centre and gets 5 % of the swing as tolerance.
        const auto mean = std::accumulate (run.leftDelay.begin() + start, run.leftDelay.end(), 0.0) / (n - start);
        EXPECT_NEAR (mean, 20.0 * sampleRate / 1000.0, 0.05 * swing);

        // Each cycle crosses the mean twice: 5 Hz over 3.9 s gives 39. The tolerance of one allows
        // for the cut cycle at the ends.
        int crossings = 0;
        for (size_t i = (size_t) start + 1; i < run.leftDelay.size(); ++i)
            crossings += (run.leftDelay[i - 1] < mean) != (run.leftDelay[i] < mean) ? 1 : 0;
        const auto seconds = (n - start) / sampleRate;
        EXPECT_NEAR (crossings, 2.0 * rateHz * seconds, 1.01) << rateHz;
    }
}

TEST (ChorusDsp, WidthSetsThePhaseBetweenTheChannels)
{
    const auto base = 15.0 * 48.0;
    const auto together = delaysOfChorus (1.0f, 0.5f, 15.0f, 0.0f, 48000.0, 48000);
    const auto opposite = delaysOfChorus (1.0f, 0.5f, 15.0f, 1.0f, 48000.0, 48000);
    // Index 2000 is past the longest delay here, 15 + 5 ms or 960 samples, so the line is filled.
    for (size_t i = 2000; i < 48000; i += 97)
    {
        EXPECT_EQ (together.leftDelay[i], together.rightDelay[i]);
        // At full width one channel's delay rises as the other's falls, mirrored about 720
        // samples.
        EXPECT_NEAR (opposite.leftDelay[i] - base, -(opposite.rightDelay[i] - base), 0.05);
    }

    const auto fixed = delaysOfChorus (2.0f, 0.0f, 7.0f, 0.5f, 48000.0, 24000);
    for (size_t i = 2000; i < 24000; i += 101)
        EXPECT_NEAR (fixed.leftDelay[i], 7.0 * 48.0, 1.0e-3);
}

TEST (ChorusDsp, MixZeroAndShortVectors)
{
    auto dsp = createEffectDsp ("chorus");
    const float dry[6]{5.0f, 1.0f, 25.0f, 0.9f, 1.0f, 0.0f};
    dsp->prepare (48000.0);
    dsp->setParameters (dry, 6);
    dsp->reset();
    auto left = sine (440.0, 48000.0, 4096);
    auto right = sine (660.0, 48000.0, 4096);
    const auto inLeft = left, inRight = right;
    processInBlocks (*dsp, left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);

    // Five values leave the construction settings (mix 0.5) in place.
    auto fresh = createEffectDsp ("chorus");
    fresh->prepare (48000.0);
    fresh->setParameters (dry, 5);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    l[0] = r[0] = 1.0f;
    processInBlocks (*fresh, l, r);
    // Only the dry half of the impulse is out at sample 0. Had the sixth value, a mix of 0, been
    // used, this would be 1.
    EXPECT_FLOAT_EQ (l[0], 0.5f);
}
} // namespace tonekiln::lab
