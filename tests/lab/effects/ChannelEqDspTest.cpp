/*
 * Checks the channel-eq processor against the response curve computed from the same band settings,
 * and checks when it must leave the signal untouched. Band settings are flattened by
 * channelEqParameters into the float vector the processor takes, sines are run through it, and
 * levels or single samples are compared. The helpers prepare, set parameters and reset in that
 * order. The later tests change parameters on a running processor without a reset, as the state it
 * carries over is what they are about.
 */
#include <gtest/gtest.h>

#include "EffectTestSignals.h"
#include "lab/effects/catalogue/ChannelEqResponse.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
// Frequency, gain in dB and Q for each band. With every gain at 0 the whole equaliser has to be an
// identity.
EqBandSettings defaultBands()
{
    return {EqBandSetting{80.0, 0.0, 0.707}, EqBandSetting{400.0, 0.0, 1.0}, EqBandSetting{2500.0, 0.0, 1.0},
            EqBandSetting{10000.0, 0.0, 0.707}};
}

std::unique_ptr<EffectDsp> makeEq (const EqBandSettings& bands, double sampleRate)
{
    auto dsp = createEffectDsp ("channel-eq");
    const auto values = channelEqParameters (bands);
    dsp->prepare (sampleRate);
    dsp->setParameters (values.data(), (int) values.size());
    dsp->reset();
    return dsp;
}

// Runs one second of sine and compares output with input over the second half only, when the
// filter's start-up has died away. Dividing by the input amplitude over the same window cancels
// the level of the test tone. At 48 kHz that window is 0.5 s, which holds a whole number of cycles
// for the even frequencies used here.
double measuredGainDb (EffectDsp& dsp, double frequencyHz, double sampleRate)
{
    // The caller reuses one processor for all frequencies; without this the ringing of the last
    // tone would enter the next measurement.
    dsp.reset();
    const auto n = (int) sampleRate;
    auto left = sine (frequencyHz, sampleRate, n);
    auto right = left;
    const auto input = left;
    processInBlocks (dsp, left, right);
    const auto from = n / 2;
    return toDb (amplitudeAt (left, from, n - from, frequencyHz, sampleRate) /
                 amplitudeAt (input, from, n - from, frequencyHz, sampleRate));
}
} // namespace

TEST (ChannelEqDsp, MeasuredLevelsMatchTheResponseCurve)
{
    const double sampleRate = 48000.0;
    struct Case
    {
        EqBandSettings bands;
        std::vector<double> frequencies;
    };
    // The second case places the last band, 3000 Hz, below the third, 7000 Hz, so nothing may rely
    // on the bands being in order of frequency.
    const Case cases[]{
        {{EqBandSetting{100.0, 9.0, 0.707}, EqBandSetting{1000.0, 6.0, 1.0}, EqBandSetting{4000.0, -9.0, 2.0},
          EqBandSetting{10000.0, 4.0, 0.707}},
         {30.0, 100.0, 300.0, 1000.0, 2000.0, 4000.0, 10000.0, 16000.0}},
        {{EqBandSetting{60.0, -12.0, 1.5}, EqBandSetting{250.0, 12.0, 8.0}, EqBandSetting{7000.0, -24.0, 0.3},
          EqBandSetting{3000.0, -6.0, 0.5}},
         {40.0, 60.0, 250.0, 3000.0, 7000.0, 15000.0}},
    };

    for (const auto& c : cases)
    {
        auto dsp = makeEq (c.bands, sampleRate);
        for (const auto f : c.frequencies)
        {
            const auto expected = channelEqResponseDb (c.bands, f, sampleRate);
            EXPECT_NEAR (measuredGainDb (*dsp, f, sampleRate), expected, 0.1) << f << " Hz";
        }
    }
}

TEST (ChannelEqDsp, ResponseCurveCases)
{
    EXPECT_EQ (channelEqResponseDb (defaultBands(), 1000.0, 48000.0), 0.0);
    EXPECT_EQ (channelEqResponseDb (defaultBands(), 20.0, 44100.0), 0.0);

    auto peak = defaultBands();
    peak[1] = {1000.0, 6.0, 1.0};
    // At its centre a peak gives exactly its own gain, and the other bands add nothing at 0 dB.
    EXPECT_NEAR (channelEqResponseDb (peak, 1000.0, 48000.0), 6.0, 1.0e-9);

    // Above 0.49 fs the design frequency is held there, and Q is floored at 0.05.
    auto clamped = defaultBands();
    // At 44.1 kHz the 30000 Hz asked for is held at 0.49 * 44100 = 21609 Hz.
    clamped[2] = {30000.0, 6.0, 0.01};
    auto explicitBand = defaultBands();
    explicitBand[2] = {0.49 * 44100.0, 6.0, 0.05};
    for (const auto f : {1000.0, 10000.0, 21000.0})
        EXPECT_NEAR (channelEqResponseDb (clamped, f, 44100.0), channelEqResponseDb (explicitBand, f, 44100.0),
                     1.0e-12);

    const auto values = channelEqParameters (defaultBands());
    EXPECT_EQ (
        std::vector<float> (values.begin(), values.end()),
        (std::vector<float>{80.0f, 0.0f, 0.707f, 400.0f, 0.0f, 1.0f, 2500.0f, 0.0f, 1.0f, 10000.0f, 0.0f, 0.707f}));
}

TEST (ChannelEqDsp, ZeroGainIsExactIdentityAndShortVectorsChangeNothing)
{
    auto dsp = makeEq (defaultBands(), 48000.0);
    auto left = sine (997.0, 48000.0, 4096);
    auto right = sine (3001.0, 48000.0, 4096);
    const auto inLeft = left, inRight = right;
    processInBlocks (*dsp, left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);

    // One value short of the twelve. Had they been taken even in part, 12 dB at 1000 Hz would
    // plainly change the 997 Hz tone.
    const float eleven[11]{1000.0f, 12.0f, 1.0f, 1000.0f, 12.0f, 1.0f, 1000.0f, 12.0f, 1.0f, 1000.0f, 12.0f};
    dsp->setParameters (eleven, 11);
    processInBlocks (*dsp, left, right);
    EXPECT_EQ (left, inLeft);
}

TEST (ChannelEqDsp, BandsReturnedToZeroGainBecomeExactIdentityAgain)
{
    auto bands = defaultBands();
    bands[0].gainDb = 12.0;
    bands[2].gainDb = -9.0;
    auto dsp = makeEq (bands, 48000.0);
    // The tones sit on the centres of the two bands changed above, so their filters hold plenty of
    // state when the gains go back to zero.
    auto left = sine (80.0, 48000.0, 4096);
    auto right = sine (2500.0, 48000.0, 4096);
    processInBlocks (*dsp, left, right);

    // The ringing state drains within the next block; after it the signal passes bit for bit.
    const auto values = channelEqParameters (defaultBands());
    dsp->setParameters (values.data(), (int) values.size());
    auto drainLeft = sine (997.0, 48000.0, 256), drainRight = drainLeft;
    processInBlocks (*dsp, drainLeft, drainRight);
    auto nextLeft = sine (997.0, 48000.0, 4096);
    auto nextRight = sine (3001.0, 48000.0, 4096);
    const auto inLeft = nextLeft, inRight = nextRight;
    processInBlocks (*dsp, nextLeft, nextRight, 100);
    EXPECT_EQ (nextLeft, inLeft);
    EXPECT_EQ (nextRight, inRight);
}

TEST (ChannelEqDsp, GainChangeKeepsTheSignalRunning)
{
    const double sampleRate = 48000.0;
    auto bands = defaultBands();
    bands[1] = {200.0, 9.0, 1.0};
    auto dsp = makeEq (bands, sampleRate);
    auto left = sine (200.0, sampleRate, 8192);
    auto right = left;
    processInBlocks (*dsp, left, right);

    // A state cleared on the change would restart the filter from zero: a visible step.
    bands[1].gainDb = 9.5;
    const auto values = channelEqParameters (bands);
    dsp->setParameters (values.data(), 12);
    // Made 256 samples longer and cut at 8192, so the tone goes on in phase. Starting a new sine
    // would put a step into the input itself and spoil the check.
    auto nextLeft = sine (200.0, sampleRate, 8448);
    nextLeft.erase (nextLeft.begin(), nextLeft.begin() + 8192);
    auto nextRight = nextLeft;
    dsp->process (nextLeft.data(), nextRight.data(), 256);
    // Covers the step across the parameter change; the next check covers those inside the block.
    EXPECT_LT (std::abs (nextLeft[0] - left.back()), 0.05f);
    EXPECT_LT (largestStep (nextLeft), 0.05f);
}
} // namespace tonekiln::lab
