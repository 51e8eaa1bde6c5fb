/*
 * Checks the "distortion" kernel by its harmonics, its tone tilt and its exact sample values, and
 * checks the free function distortionTransferSample at single points. Kernels come from
 * makeDistortion, which sets the parameters before the reset, and buffers are processed in place,
 * so tests that need the input keep a copy. The algorithm is chosen by number, the first value of
 * the parameter vector.
 */
#include <gtest/gtest.h>

#include <set>

#include "EffectTestSignals.h"
#include "lab/effects/DistortionDsp.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
std::unique_ptr<EffectDsp> makeDistortion (int algorithm, float driveDb, float tone = 0.5f, float mix = 1.0f,
                                           float bitDepth = 8.0f, float rateReduce = 0.3f, float downsample = 0.0f)
{
    auto dsp = createEffectDsp ("distortion");
    const float values[7]{(float) algorithm, driveDb, tone, mix, bitDepth, rateReduce, downsample};
    dsp->prepare (48000.0);
    dsp->setParameters (values, 7);
    dsp->reset();
    return dsp;
}

double totalHarmonicDistortion (const std::vector<float>& y, double fundamentalHz, double sampleRate)
{
    // Only the second half is measured, so the start of the signal has no influence. For 24000
    // samples at 48 kHz that leaves 12000, which is 125 whole cycles of 500 Hz.
    const auto from = (int) y.size() / 2;
    const auto count = (int) y.size() - from;
    const auto fundamental = amplitudeAt (y, from, count, fundamentalHz, sampleRate);
    double harmonics = 0.0;
    // The 15th harmonic of 500 Hz is 7500 Hz, well below half the sample rate. A much higher
    // fundamental would push the upper harmonics past that limit.
    for (int h = 2; h <= 15; ++h)
        harmonics += std::pow (amplitudeAt (y, from, count, fundamentalHz * h, sampleRate), 2.0);
    return std::sqrt (harmonics) / fundamental;
}
} // namespace

TEST (DistortionDsp, HarmonicDistortionRisesWithDrive)
{
    // The smooth shapers distort at every drive; the clippers only once the drive reaches their
    // threshold, and then more with every step.
    for (const int algorithm : {0, 1, 2, 3})
    {
        const auto smooth = algorithm <= 1;
        // No distortion figure can be negative, so -1 lets the first drive step pass the
        // comparison.
        double previous = -1.0;
        for (const auto driveDb : {0.0f, 6.0f, 12.0f, 24.0f, 36.0f})
        {
            auto dsp = makeDistortion (algorithm, driveDb);
            auto left = sine (500.0, 48000.0, 24000, 0.3);
            auto right = left;
            processInBlocks (*dsp, left, right);
            const auto thd = totalHarmonicDistortion (left, 500.0, 48000.0);
            // The sine peaks at 0.3. A drive of 6 dB lifts it to about 0.6, still under the
            // clipping level of 1, while 12 dB lifts it to about 1.19. Clippers are therefore
            // compared from 12 dB on.
            if (smooth || driveDb >= 12.0f)
            {
                EXPECT_GT (thd, previous + 0.005) << "algorithm " << algorithm << " drive " << driveDb;
            }
            previous = thd;
        }
        EXPECT_GT (previous, 0.2) << algorithm;
    }
}

TEST (DistortionDsp, ToneTiltsAboveOneKilohertz)
{
    for (const auto& [tone, expectedDb] : {std::pair{0.0f, -3.0}, std::pair{1.0f, 3.0}})
    {
        // Algorithm 3 at 0 dB leaves a sine of 0.2 alone, even after a 3 dB boost to about 0.28,
        // so the measured change comes from the tone control only.
        auto dsp = makeDistortion (3, 0.0f, tone);
        auto left = sine (12000.0, 48000.0, 24000, 0.2);
        auto right = left;
        processInBlocks (*dsp, left, right);
        EXPECT_NEAR (toDb (amplitudeAt (left, 12000, 12000, 12000.0, 48000.0) / 0.2), expectedDb, 0.25) << tone;
    }
}

TEST (DistortionDsp, HardClipAtUnityDriveIsTransparent)
{
    auto dsp = makeDistortion (3, 0.0f);
    auto left = sine (440.0, 48000.0, 4096, 0.99);
    auto right = sine (1234.0, 48000.0, 4096, 0.5);
    const auto inLeft = left, inRight = right;
    processInBlocks (*dsp, left, right);
    // Exact equality holds only if drive 0 dB, tone 0.5 and mix 1 add no rounding at all. The two
    // sides differ in frequency and level, so a mix-up between channels would show too.
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}

TEST (DistortionDsp, CrushAndRateReduce)
{
    auto crush = makeDistortion (4, 0.0f, 0.5f, 1.0f, 1.0f, 0.3f, 0.0f);
    auto left = sine (440.0, 48000.0, 4096, 0.99);
    auto right = left;
    processInBlocks (*crush, left, right);
    const std::set<float> levels (left.begin(), left.end());
    // At a bit depth of 1 the step between levels is 1, so samples can only round to -1, 0 or 1.
    EXPECT_EQ (levels, (std::set<float>{-1.0f, 0.0f, 1.0f}));

    auto reduce = makeDistortion (5, 0.0f, 0.5f, 1.0f, 8.0f, 0.3f, 0.0f);
    auto rl = sine (440.0, 48000.0, 31 * 20, 0.5);
    auto rr = rl;
    const auto input = rl;
    processInBlocks (*reduce, rl, rr);
    // A rateReduce of 0.3 holds one sample for 31. Sample 40 must repeat input 31, because 40 - 40
    // % 31 = 31.
    for (size_t i = 0; i < rl.size(); ++i)
        ASSERT_NEAR (rl[i], input[i - i % 31], 1.0e-6f) << i;
}

TEST (DistortionDsp, TransferCurveAndShortVectors)
{
    EXPECT_FLOAT_EQ (distortionTransferSample (6, 1.0f, 0.0f, 8.0f), 1.0f);
    // Algorithm 6 folds back what goes past 1: an input of 1 stays at 1, and an input of 2 comes
    // back to 0.
    EXPECT_NEAR (distortionTransferSample (6, 2.0f, 0.0f, 8.0f), 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (distortionTransferSample (0, 0.5f, 0.0f, 8.0f), std::tanh (0.5f));
    EXPECT_FLOAT_EQ (distortionTransferSample (3, 0.5f, 12.0f, 8.0f), 1.0f);
    // Two bits give steps of 0.5, and 0.3 is nearer to 0.5 than to 0.
    EXPECT_FLOAT_EQ (distortionTransferSample (4, 0.3f, 0.0f, 2.0f), 0.5f);

    auto dsp = makeDistortion (3, 0.0f);
    // These values ask for algorithm 0 with 36 dB of drive, which would change the sine audibly.
    // Unchanged output shows that a vector one value short is ignored as a whole, not applied in
    // part.
    const float six[6]{0.0f, 36.0f, 0.0f, 1.0f, 8.0f, 0.3f};
    dsp->setParameters (six, 6);
    auto left = sine (440.0, 48000.0, 1024, 0.5);
    auto right = left;
    const auto input = left;
    processInBlocks (*dsp, left, right);
    EXPECT_EQ (left, input);
}
} // namespace tonekiln::lab
