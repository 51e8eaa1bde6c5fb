/*
 * Tests the parts of the Undertow reverbs from the bottom up: first the small building blocks,
 * then whole engines driven through the IEngine interface. The delay line and the all-pass are
 * held to JUCE's own bit for bit, while approximations and designed coefficients are checked
 * against known values. The engine tests share one order of calls: prepare, then setParameters,
 * then process in place on stereo blocks no longer than the prepared 256 samples. They look at the
 * network as a whole: bypass, the path from left to right, freeze and release, and independence
 * from block size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EffectTestSignals.h"
#include "lab/effects/UndertowDampingFilter.h"
#include "lab/effects/UndertowDelayLine.h"
#include "lab/effects/UndertowDiffuser.h"
#include "lab/effects/UndertowFarShoreEngine.h"
#include "lab/effects/UndertowKeystoneEngine.h"
#include "lab/effects/UndertowLatticeEngine.h"
#include "lab/effects/UndertowLegacyEngine.h"
#include "lab/effects/UndertowLfoSine.h"
#include "lab/effects/UndertowPitchShifter.h"
#include "lab/effects/UndertowSaturation.h"

namespace Undertow
{
TEST (ReverbBuildingBlocksTest, SaturationIsAnOddTanhThatNeverAddsGain)
{
    EXPECT_EQ (tanhApprox (0.0f), 0.0f);
    EXPECT_NEAR (tanhApprox (1.0f), 0.761594f, 1.0e-6f);

    // The steps are geometric, about 90 points up to 50. Tanh falls short of x by roughly x cubed
    // over 3, which at 0.01 is still well above float resolution; from a much smaller start the
    // two could round to the same value and the strict comparison would fail.
    for (float x = 0.01f; x < 50.0f; x *= 1.1f)
    {
        EXPECT_EQ (tanhApprox (-x), -tanhApprox (x));
        EXPECT_LT (tanhApprox (x), x);
    }
}

TEST (ReverbBuildingBlocksTest, DecayGainAndDampingDesign)
{
    // The gain per trip gives 60 dB of decay in the decay time: 10^(-3 * 0.1 / 2) = 0.7079. A
    // decay time of zero gives 0 instead of a division by zero, and a zero delay, which would give
    // 1, is capped at 0.995 so that the loop still loses energy.
    EXPECT_NEAR (decayGain (0.1f, 2.0f), 0.7079f, 1.0e-4f);
    EXPECT_EQ (decayGain (0.1f, 0.0f), 0.0f);
    EXPECT_EQ (decayGain (0.0f, 5.0f), 0.995f);

    DampingFilter filter;
    // The second frequency, 100 Hz, lies below the first, 120 Hz, and the coefficient comes out as
    // that of 140 Hz. The gains are held between 0 and 0.995: 2 becomes 0.995, -1 becomes 0 and
    // 0.5 passes unchanged.
    designDamping (filter, 48000.0, 120.0f, 100.0f, 2.0f, -1.0f, 0.5f);
    EXPECT_FLOAT_EQ (filter.highCoeff, 1.0f - std::exp (-2.0f * juce::MathConstants<float>::pi * 140.0f / 48000.0f));
    EXPECT_EQ (filter.lowGain, 0.995f);
    EXPECT_EQ (filter.midGain, 0.0f);
    EXPECT_EQ (filter.highGain, 0.5f);
}

TEST (ReverbBuildingBlocksTest, LfoSineMatchesTheLibrarySine)
{
    using Vec = juce::dsp::SIMDRegister<float>;
    float worst = 0.0f;

    for (int i = 0; i < 100000; ++i)
    {
        const auto phase = juce::MathConstants<float>::twoPi * (float) i / 100000.0f;
        const auto scalar = lfoSine (phase);
        worst = std::max (worst, std::abs (scalar - std::sin (phase)));
        // The vector version must equal the scalar one bit for bit, so that code may use either
        // without changing the sound. Only the distance from the library sine gets a tolerance.
        ASSERT_EQ (lfoSine (Vec::expand (phase)).get (0), scalar) << phase;
    }

    EXPECT_LT (worst, 2.0e-7f);
}

// The line must read exactly as JUCE's linear-interpolating delay line (pop, then push, each
// sample) while its reset forgets the history without clearing it.
TEST (ReverbBuildingBlocksTest, DelayLineReadsAsJucesAndForgetsOnReset)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f), delays (1.0f, 900.0f);

    DelayLine line;
    line.prepare (1000);
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference (1000);
    reference.prepare ({48000.0, 256, 1});

    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 5000; ++i)
        {
            // Every seventh delay is a whole number, from 0 up to at most 999, so the
            // interpolation also runs with no fraction and with no delay at all. The others fall
            // between samples, and all stay below the prepared maximum of 1000.
            const auto delay = i % 7 == 0 ? (float) (i % 1000) : delays (random);
            line.setDelay (delay);
            reference.setDelay (delay);
            ASSERT_EQ (line.pop(), reference.popSample (0)) << "round " << round << ", sample " << i;
            const auto x = uniform (random);
            line.push (x);
            reference.pushSample (0, x);
        }

        // The second round starts from this reset. The line may still hold old samples in memory,
        // but reads that reach back past the reset must give the same zeros as the cleared
        // reference.
        line.reset();
        reference.reset();
    }
}

TEST (ReverbBuildingBlocksTest, DiffuserRunsJucesAllPassArithmetic)
{
    Diffuser diffuser;
    diffuser.design (44100.0, 830.0f, 0.7f);
    juce::dsp::IIR::Filter<float> reference (juce::dsp::IIR::Coefficients<float>::makeAllPass (44100.0, 830.0f, 0.7f));
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (int i = 0; i < 2000; ++i)
    {
        const auto x = uniform (random);
        // Exact equality needs the same coefficients and the same order of float operations as
        // JUCE's filter; an algebraically equal rearrangement could round differently and fail
        // here.
        ASSERT_EQ (diffuser.process (x), reference.processSample (x)) << i;
    }
}

TEST (ReverbBuildingBlocksTest, PitchShifterPassesUnisonAndRaisesAnOctave)
{
    using namespace tonekiln::lab::testing;
    constexpr double rate = 48000.0;
    const auto input = sine (500.0, rate, 24000);

    PitchShifter unison;
    unison.prepare (rate, 0.3f);

    // Without a call to setRatio the shifter runs at unison and must return each sample at once
    // and unaltered, with no delay or crossfade.
    for (auto x : input)
        ASSERT_EQ (unison.process (x), x);

    PitchShifter octave;
    octave.prepare (rate, 0.0f);
    octave.setRatio (2.0f);
    std::vector<float> out;

    for (auto x : input)
        out.push_back (octave.process (x));

    // The octave moves the tone from 500 to 1000 Hz. The first 12000 samples are left out so that
    // the start does not count, and 12 dB asks for about four times the amplitude of what remains
    // at 500 Hz.
    EXPECT_GT (toDb (amplitudeAt (out, 12000, 12000, 1000.0, rate)),
               toDb (amplitudeAt (out, 12000, 12000, 500.0, rate)) + 12.0);
}

TEST (ReverbBuildingBlocksTest, BypassedNetworksLeaveTheBlockAsItCame)
{
    FarShoreEngine farShore;
    LatticeEngine lattice;
    KeystoneEngine keystone;

    // The three addresses have different types, so the list must name the base pointer type; a
    // bare braced list would not compile.
    for (IEngine* engine : std::initializer_list<IEngine*>{&farShore, &lattice, &keystone})
    {
        engine->prepare ({48000.0, 256, 2});
        EngineParams params;
        params.bypass = true;
        engine->setParameters (params);

        std::vector<float> left (256), right (256);

        for (size_t i = 0; i < 256; ++i)
        {
            left[i] = std::sin (0.1f * (float) i);
            right[i] = std::cos (0.07f * (float) i);
        }

        // Processing replaces the block, so the input is copied first. Bypass has to hold from the
        // very first block, with no fade.
        const auto dryLeft = left, dryRight = right;
        float* channels[] = {left.data(), right.data()};
        juce::dsp::AudioBlock<float> block (channels, 2, 256);
        engine->process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_EQ (left, dryLeft);
        EXPECT_EQ (right, dryRight);
    }
}

// FAR SHORE feeds the left input to lines 0 to 3, which make the left output; the right output
// hears it only through the mixing, one trip round the network later.
TEST (ReverbBuildingBlocksTest, FarShoreLeftInputReachesTheRightOutputLater)
{
    FarShoreEngine engine;
    engine.prepare ({48000.0, 256, 2});
    engine.setParameters ({});
    std::vector<float> left (256 * 94), right (256 * 94);
    left[0] = 1.0f;

    for (size_t start = 0; start < left.size(); start += 256)
    {
        float* channels[] = {left.data() + start, right.data() + start};
        juce::dsp::AudioBlock<float> block (channels, 2, 256);
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // Gives the index of the first audible sample, or the full length, 24064, when there is none,
    // so a silent left output fails the first check below.
    const auto first = [] (const std::vector<float>& x)
    { return std::find_if (x.begin(), x.end(), [] (float v) { return std::abs (v) > 1.0e-6f; }) - x.begin(); };

    EXPECT_LT (first (left), 2500); // line 0: 2400 samples, less its modulation
    EXPECT_GT (first (right), first (left) + 2000);
}
} // namespace Undertow

namespace Undertow
{
// Freeze holds the tail: the loop turns lossless and shuts the input out, so the level stays put
// while new sound arrives, and the tail decays again once released.
TEST (ReverbBuildingBlocksTest, FreezeHoldsTheTailAndShutsTheInputOut)
{
    FarShoreEngine farShore;
    LatticeEngine lattice;
    KeystoneEngine keystone;
    LegacyEngine legacy;
    std::mt19937 random (11);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);

    // The engines draw from the same generator in turn, so each gets different noise and the order
    // of this list decides which.
    for (IEngine* engine : std::initializer_list<IEngine*>{&legacy, &farShore, &lattice, &keystone})
    {
        engine->prepare ({48000.0, 256, 2});
        EngineParams params;
        params.size = 0.2f;
        engine->setParameters (params);

        const auto run = [&] (int blocks, bool withInput)
        {
            double energy = 0.0;
            std::vector<float> left (256), right (256);

            for (int b = 0; b < blocks; ++b)
            {
                for (size_t i = 0; i < 256; ++i)
                {
                    // The buffers are refilled for each block, because the last call left its
                    // output in them; otherwise the output would be fed back in as input.
                    left[i] = withInput ? uniform (random) : 0.0f;
                    right[i] = withInput ? uniform (random) : 0.0f;
                }

                float* channels[] = {left.data(), right.data()};
                juce::dsp::AudioBlock<float> block (channels, 2, 256);
                engine->process (juce::dsp::ProcessContextReplacing<float> (block));

                for (size_t i = 0; i < 256; ++i)
                    energy += (double) left[i] * left[i] + (double) right[i] * right[i];
            }

            return energy;
        };

        run (200, true);
        params.freeze = true;
        engine->setParameters (params);
        // These 50 blocks, about 0.27 s, let the switch to freeze settle and are not measured. The
        // two windows that follow last about 0.53 s each and must agree within a factor of two in
        // energy, although noise keeps arriving: a leaking loop would fall below that, and input
        // getting in would build up above it.
        run (50, true);
        const auto early = run (100, true);
        const auto late = run (100, true);
        EXPECT_GT (late, 0.5 * early);
        EXPECT_LT (late, 2.0 * early);

        params.freeze = false;
        engine->setParameters (params);
        // After the release the input is silent, as new sound would hide the decay. Some 2.1 s
        // later the energy must be below a hundredth of the frozen level, a drop of more than 20
        // dB.
        run (400, false);
        EXPECT_LT (run (100, false), 0.01 * late);
    }
}
} // namespace Undertow

namespace Undertow
{
// The line networks work through runs of samples; how the audio is cut into blocks must not change
// a single sample, also at a rate so low that the lines are shorter than a run (and the input
// diffusers' frequencies lie above the Nyquist frequency).
TEST (ReverbBuildingBlocksTest, BlockSizeNeverChangesTheNetworksOutput)
{
    for (const double rate : {48000.0, 600.0})
    {
        for (int kind = 0; kind < 2; ++kind)
        {
            SCOPED_TRACE (::testing::Message() << (kind == 0 ? "FAR SHORE" : "LATTICE") << " at " << rate << " Hz");
            const auto render = [&] (int blockSize)
            {
                std::unique_ptr<IEngine> engine;

                if (kind == 0)
                    engine = std::make_unique<FarShoreEngine>();
                else
                    engine = std::make_unique<LatticeEngine>();

                // Each render builds a fresh engine and reseeds the noise, so the block size is
                // the only thing that differs between two renders.
                engine->prepare ({rate, 256, 2});
                std::mt19937 random (2);
                std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
                // The settings change at sample 6400, a block boundary for every block size here.
                const auto n = (size_t) 12800;
                std::vector<float> left (n), right (n);

                for (size_t i = 0; i < n; ++i)
                {
                    left[i] = uniform (random);
                    right[i] = uniform (random);
                }

                EngineParams params;
                params.size = 0.0f; // FAR SHORE's shortest line: 12 samples at 600 Hz
                engine->setParameters (params);

                for (size_t start = 0; start < n; start += (size_t) blockSize)
                {
                    // The change can only fall between two blocks, so a block size that does not
                    // divide 6400 would step over this test and never apply it. Sizes 1, 100 and
                    // 256 reach it after 6400, 64 and 25 blocks; a new size must divide 6400 too
                    // and not exceed the prepared 256.
                    if (start == 6400)
                    {
                        params.character = 0.6f;
                        params.size = 0.8f;
                        engine->setParameters (params);
                    }

                    const auto count = std::min ((size_t) blockSize, n - start);
                    float* channels[] = {left.data() + start, right.data() + start};
                    juce::dsp::AudioBlock<float> block (channels, 2, count);
                    engine->process (juce::dsp::ProcessContextReplacing<float> (block));
                }

                return std::pair{left, right};
            };

            // Blocks of one sample leave no room for working in runs, which makes this render the
            // reference for the longer blocks.
            const auto reference = render (1);
            // Two equal infinities would pass the comparisons below, so the reference's left
            // output is first checked to be finite.
            ASSERT_TRUE (std::all_of (reference.first.begin(), reference.first.end(),
                                      [] (float v) { return std::isfinite (v); }));

            for (int blockSize : {100, 256})
            {
                const auto blocked = render (blockSize);
                EXPECT_EQ (blocked.first, reference.first) << "blocks of " << blockSize;
                EXPECT_EQ (blocked.second, reference.second) << "blocks of " << blockSize;
            }
        }
    }
}
} // namespace Undertow
