/*
 * Checks the stereo filter kernel by measurement: sines go through it in blocks, and the level of
 * one frequency in the output is compared with a response formula or with known filter figures.
 * The helpers turn a settings struct into a prepared, settled kernel and a frequency into a gain
 * in dB. Later tests cover exact pass-through, the saturating characters and the gliding cutoff,
 * where calling reset or leaving it out decides whether a settings change is gradual.
 */
#include <gtest/gtest.h>

#include "EffectTestSignals.h"
#include "lab/effects/FilterDsp.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
// Tests fill this by position, so the field order matters: {1, 5000, 1, 1, 3, 0} is type, cutoff,
// resonance, drive, character, mix. Trailing fields left out keep their defaults, which means no
// drive and full mix.
struct FilterSettings
{
    int type = 0;
    float cutoffHz = 2000.0f;
    float resonance = 0.01f;
    float drive = 0.0f;
    int character = 0;
    float mix = 1.0f;
};

std::unique_ptr<EffectDsp> makeFilter (const FilterSettings& s, double sampleRate)
{
    // The value array follows the kernel's parameter order. Reset comes last so that the first
    // block runs at these settings instead of gliding towards them.
    auto dsp = createEffectDsp ("stereo-filter");
    const float values[6]{(float) s.type, s.cutoffHz, s.resonance, s.drive, (float) s.character, s.mix};
    dsp->prepare (sampleRate);
    dsp->setParameters (values, 6);
    dsp->reset();
    return dsp;
}

// Plays half a second and measures only its second half (12000 samples at 48 kHz), after the
// filter's onset has died away. The reset lets one kernel serve many frequencies without the tail
// of the previous one.
double measuredGainDb (EffectDsp& dsp, double frequencyHz, double sampleRate, double amplitude = 0.25)
{
    dsp.reset();
    const auto n = (int) (sampleRate / 2);
    auto left = sine (frequencyHz, sampleRate, n, amplitude);
    auto right = left;
    processInBlocks (dsp, left, right);
    const auto from = n / 2;
    return toDb (amplitudeAt (left, from, n - from, frequencyHz, sampleRate) / amplitude);
}

// Q = 1 / sqrt 2, the resonance at which the low and high pass are -3 dB at the cutoff.
constexpr float butterworthResonance = (float) ((0.70710678118654752 - 0.5) / 24.5);
} // namespace

TEST (FilterDsp, MeasuredLevelsMatchTheResponseCurve)
{
    const double sampleRate = 48000.0;
    const double frequencies[]{100.0, 500.0, 1000.0, 2000.0, 4000.0, 9000.0};
    for (int type = 0; type <= 4; ++type)
        for (const auto resonance : {0.01f, 0.3f})
        {
            auto dsp = makeFilter ({type, 1000.0f, resonance}, sampleRate);
            for (const auto f : frequencies)
            {
                const auto expected = stereoFilterResponseDb (type, 1000.0, resonance, f, sampleRate);
                // Deep in a notch the formula drops as far as -180 dB, as for type 3 at its
                // cutoff, and the tiny measured remainder cannot be held to 0.1 dB.
                if (expected < -60.0)
                    continue;
                EXPECT_NEAR (measuredGainDb (*dsp, f, sampleRate), expected, 0.1)
                    << "type " << type << " resonance " << resonance << " at " << f << " Hz";
            }
        }
}

TEST (FilterDsp, MinusThreeDecibelsAtTheCutoff)
{
    for (const auto cutoff : {200.0f, 2000.0f, 8000.0f})
        for (const int type : {0, 1})
        {
            auto dsp = makeFilter ({type, cutoff, butterworthResonance}, 48000.0);
            EXPECT_NEAR (measuredGainDb (*dsp, cutoff, 48000.0), -3.01, 0.05) << type << " " << cutoff;
        }

    EXPECT_EQ (stereoFilterResponseDb (3, 1000.0, 0.2, 1000.0, 48000.0), -180.0);
    // Resonance 0..1 maps linearly to Q from 0.5 to 25. Here 0.2 gives Q = 5.4, so type 4 peaks at
    // 2Q = 10.8, about 20.7 dB.
    const auto q = 0.5 + 24.5 * 0.2;
    EXPECT_NEAR (stereoFilterResponseDb (4, 1000.0, 0.2, 1000.0, 48000.0), 20.0 * std::log10 (2.0 * q), 1.0e-9);
}

TEST (FilterDsp, DefaultsPassLowsAndCutHighs)
{
    auto dsp = makeFilter ({}, 48000.0);
    EXPECT_NEAR (measuredGainDb (*dsp, 100.0, 48000.0), 0.0, 0.05);
    EXPECT_LT (measuredGainDb (*dsp, 10000.0, 48000.0), -25.0);
}

TEST (FilterDsp, MixZeroAndCleanDrive)
{
    auto left = sine (440.0, 48000.0, 4096, 0.9);
    auto right = sine (3000.0, 48000.0, 4096, 0.9);

    // Strong settings everywhere except the mix, so an exact match shows that none of them leaks
    // into the dry path.
    auto dry = makeFilter ({1, 5000.0f, 1.0f, 1.0f, 3, 0.0f}, 48000.0);
    auto l = left, r = right;
    processInBlocks (*dry, l, r);
    EXPECT_EQ (l, left);
    EXPECT_EQ (r, right);

    auto undriven = makeFilter ({2, 1500.0f, 0.5f, 0.0f, 0, 1.0f}, 48000.0);
    auto driven = makeFilter ({2, 1500.0f, 0.5f, 1.0f, 0, 1.0f}, 48000.0);
    auto l1 = left, r1 = right, l2 = left, r2 = right;
    processInBlocks (*undriven, l1, r1);
    processInBlocks (*driven, l2, r2);
    // Character 0 ignores the drive amount: 0 and 1 have to give the same bits.
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);

    // Every other character saturates a driven signal.
    for (int character = 1; character <= 4; ++character)
    {
        auto shaped = makeFilter ({0, 20000.0f, 0.01f, 1.0f, character, 1.0f}, 48000.0);
        auto sl = left, sr = right;
        processInBlocks (*shaped, sl, sr);
        const auto fundamental = amplitudeAt (sl, 2048, 2048, 440.0, 48000.0);
        // 1320 Hz is three times 440 Hz. The 20 kHz low pass lets this harmonic through, and
        // reading from sample 2048 skips the onset.
        const auto third = amplitudeAt (sl, 2048, 2048, 1320.0, 48000.0);
        EXPECT_GT (third / fundamental, 0.01) << character;
    }
}

TEST (FilterDsp, CutoffGlidesOverAboutTenMilliseconds)
{
    const double sampleRate = 48000.0;
    auto dsp = makeFilter ({0, 200.0f, 0.01f}, sampleRate);
    const auto n = 4800;
    auto left = sine (3000.0, sampleRate, 2 * n);
    auto right = left;
    std::vector<float> l1 (left.begin(), left.begin() + n), r1 (l1);
    processInBlocks (*dsp, l1, r1);

    const float opened[6]{0.0f, 5000.0f, 0.01f, 0.0f, 0.0f, 1.0f};
    // No reset here, since it would cut the glide short. The second half of the sine carries on in
    // phase, so the input itself has no jump.
    dsp->setParameters (opened, 6);
    std::vector<float> l2 (left.begin() + n, left.end()), r2 (l2);
    processInBlocks (*dsp, l2, r2);

    // 3 kHz is far below -30 dB at 200 Hz and near unity at 5 kHz; after 1 ms the glide has
    // barely started, after 50 ms it is complete.
    const auto early = amplitudeAt (l2, 0, 48, 3000.0, sampleRate) / 0.5;
    const auto late = amplitudeAt (l2, 2400, 2400, 3000.0, sampleRate) / 0.5;
    EXPECT_LT (early, 0.3);
    EXPECT_GT (late, 0.9);

    // After a reset the next block runs at the new cutoff at once.
    dsp->reset();
    std::vector<float> l3 (left.begin(), left.begin() + 480), r3 (l3);
    processInBlocks (*dsp, l3, r3);
    EXPECT_GT (amplitudeAt (l3, 240, 240, 3000.0, sampleRate) / 0.5, 0.9);
}
} // namespace tonekiln::lab
