/*
 * Renders noise, silence and single impulses through the "reverb" kernel and judges the output by
 * numbers: decay time, band energy, channel correlation, peak level, exact equality.
 * ReverbSettings becomes the flat list of eight values the kernel takes, makeReverb turns that
 * into a prepared kernel, and impulseResponse feeds it one sample per channel; the measuring
 * helpers then work on the Stereo buffers that come back. Buffers are processed in place, so a
 * test that needs its input afterwards keeps a copy. The measuring helpers assume the 48 kHz of
 * `rate` wherever they turn samples into seconds or hertz. Mix is 1 unless a test sets it, so what
 * is measured is the wet signal alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EffectTestSignals.h"
#include "lab/effects/ReverbDecayCurve.h"
#include "lab/effects/ReverbDsp.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "support/AllocationCounter.h"

namespace tonekiln::lab
{
namespace
{
constexpr double rate = 48000.0;
const char* const algorithmNames[] = {"HERITAGE", "FAR SHORE", "LATTICE", "KEYSTONE"};

struct ReverbSettings
{
    // The algorithm is an index from 0 to 3, which also picks the name in algorithmNames for
    // failure traces.
    int algorithm = ReverbDsp::farShore;
    float size = 0.5f, preDelayMs = 0.0f, tone = 0.5f, lowDecay = 0.5f, character = 0.0f, width = 1.0f, mix = 1.0f;

    // The order is the kernel's parameter order and must stay in step with it: the kernel gets
    // only a pointer and a count, so a swapped pair would compile and quietly test the wrong
    // setting.
    std::vector<float> values() const
    {
        return {(float) algorithm, size, preDelayMs, tone, lowDecay, character, width, mix};
    }
};

struct Stereo
{
    std::vector<float> left, right;
};

// Settings go in after prepare and before reset, so the reset already sees the chosen algorithm.
// Tests that change settings later call setParameters themselves.
std::unique_ptr<EffectDsp> makeReverb (const ReverbSettings& settings, double sampleRate = rate)
{
    auto dsp = createEffectDsp ("reverb");
    const auto values = settings.values();
    dsp->prepare (sampleRate);
    dsp->setParameters (values.data(), (int) values.size());
    dsp->reset();
    return dsp;
}

Stereo silence (double seconds, double sampleRate = rate)
{
    // The length is cut to whole samples, and the sized vectors start out as zeros: 0.5 s at 48
    // kHz gives 24000 zeros per channel.
    const auto n = (size_t) (seconds * sampleRate);
    return {std::vector<float> (n), std::vector<float> (n)};
}

Stereo impulseResponse (const ReverbSettings& settings, double seconds, double sampleRate = rate)
{
    auto dsp = makeReverb (settings, sampleRate);
    auto r = silence (seconds, sampleRate);
    // Both channels get the same impulse, so any difference between left and right comes from the
    // reverb. The buffer must hold at least one sample.
    r.left[0] = r.right[0] = 1.0f;
    testing::processInBlocks (*dsp, r.left, r.right);
    return r;
}

// A fixed seed makes every call with the same arguments return the same samples. Left and right
// draw in turn from one generator, so the channels differ from each other. The length is counted
// at 48 kHz.
Stereo noise (double seconds, float amplitude, unsigned seed = 7)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    auto x = silence (seconds);

    for (size_t i = 0; i < x.left.size(); ++i)
    {
        x.left[i] = uniform (random);
        x.right[i] = uniform (random);
    }

    return x;
}

/** RT60 from the energy decay curve (backward-integrated energy of both channels), by a straight
    line fitted between -5 and -35 dB; -1 when the curve does not fall that far. */
double rt60 (const Stereo& r)
{
    const auto n = r.left.size();
    std::vector<double> edc (n);
    double sum = 0.0;

    // Summing from the end makes edc[i] the energy still to come from sample i on. The curve can
    // therefore only fall as i grows, and edc[0] is the total.
    for (size_t i = n; i-- > 0;)
    {
        sum += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
        edc[i] = sum;
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;

    // One point in 16 is enough for the line: 3000 points per second of response.
    for (size_t i = 0; i < n; i += 16)
    {
        // The floor of 1e-30 stands for -300 dB and keeps the logarithm away from zero. A wholly
        // silent response gives 0/0 here; the NaN fails both comparisons below, so the result is
        // -1.
        const auto db = 10.0 * std::log10 (std::max (edc[i] / edc[0], 1.0e-30));

        // Since the curve never rises, the first point under -35 dB closes the fitted range, and
        // the fit is done with the points gathered so far. Fewer than two points define no line.
        if (db < -35.0)
        {
            if (count < 2)
                return -1.0;

            // Least-squares slope in dB per second, extended to a fall of 60 dB: a slope of -30
            // dB/s gives 2 s.
            const auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
            return -60.0 / slope;
        }

        if (db <= -5.0)
        {
            // Times use the fixed 48 kHz rate, so a response rendered at another rate would give a
            // wrong decay time.
            const auto t = (double) i / rate;
            sx += t;
            sy += db;
            sxx += t * t;
            sxy += t * db;
            ++count;
        }
    }

    return -1.0;
}

double energy (const std::vector<float>& x, size_t start, size_t end)
{
    double sum = 0.0;

    // The end is clamped to the buffer, and a start at or past it gives 0.
    for (auto i = start; i < std::min (end, x.size()); ++i)
        sum += (double) x[i] * x[i];

    return sum;
}

/** The response through a two-pole low-pass (highPass false) or the twice-differenced response
    (highPass true): the low or the high band on its own. */
Stereo band (const Stereo& r, bool highPass)
{
    auto out = r;

    for (auto* channel : {&out.left, &out.right})
    {
        auto& x = *channel;

        if (highPass)
        {
            // Each pass runs from the last sample down so that x[i - 1] still holds its value from
            // before the pass. An impulse 1, 0, 0 becomes 1, -1, 0 and then 1, -2, 1. Running
            // upwards would subtract values already changed. The buffer must not be empty, or
            // size() - 1 wraps round.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = x.size() - 1; i > 0; --i)
                    x[i] -= x[i - 1];
        }
        else
        {
            // One-pole coefficient for a corner at 80 Hz: 1 - exp(-0.01047) is about 0.0104. Two
            // such stages in a row follow, with fresh states for each channel.
            const auto c = (float) (1.0 - std::exp (-2.0 * testing::pi * 80.0 / rate));
            float s1 = 0.0f, s2 = 0.0f;

            for (auto& v : x)
            {
                s1 += (v - s1) * c;
                s2 += (s1 - s2) * c;
                v = s2;
            }
        }
    }

    return out;
}

// Normalised by the energies of both channels, without removing a mean: 1 for identical channels,
// near 0 for unrelated ones. Unlike energy(), the loop does not clamp the end, so it must lie
// within the buffers; a silent range gives NaN.
double correlation (const Stereo& r, size_t start, size_t end)
{
    double lr = 0.0;

    for (auto i = start; i < end; ++i)
        lr += (double) r.left[i] * r.right[i];

    return lr / std::sqrt (energy (r.left, start, end) * energy (r.right, start, end));
}

// The louder channel decides. Total silence gives toDb (0), which the silence tests compare
// against, so a single nonzero sample is enough to show up.
double peakDb (const Stereo& r, size_t start, size_t end)
{
    float peak = 0.0f;

    for (auto i = start; i < std::min (end, r.left.size()); ++i)
        peak = std::max ({peak, std::abs (r.left[i]), std::abs (r.right[i])});

    return testing::toDb (peak);
}
} // namespace

TEST (ReverbDspTest, TheFactoryMakesTheReverbKernel)
{
    EXPECT_NE (dynamic_cast<ReverbDsp*> (createEffectDsp ("reverb").get()), nullptr);
}

// The Part's mid-band decay times at Size 0, 0.5 and 1; HERITAGE has none, only its order.
TEST (ReverbDspTest, TailRt60FollowsSizeAndLandsOnTheDesignedDecay)
{
    // The middle figure is the geometric mean of the outer two, as decay grows by equal ratios
    // with Size: for FAR SHORE 24 / 0.65 = 36.92, and 0.65 times its root is about 3.95 s. A zero
    // means there is no figure to check.
    const struct
    {
        int algorithm;
        double designed[3];
    } cases[] = {
        {ReverbDsp::heritage, {0, 0, 0}},
        {ReverbDsp::farShore, {0.65, 0.65 * std::sqrt (36.923077), 24.0}},
        {ReverbDsp::lattice, {0.75, 0.75 * std::sqrt (24.0), 18.0}},
        {ReverbDsp::keystone, {0.8, 0.8 * std::sqrt (37.5), 30.0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (algorithmNames[c.algorithm]);
        // Starting at 0 also rejects the -1 that rt60 returns when it finds no decay.
        double previous = 0.0;
        const float sizes[] = {0.0f, 0.5f, 1.0f};

        for (int k = 0; k < 3; ++k)
        {
            ReverbSettings settings;
            settings.algorithm = c.algorithm;
            settings.size = sizes[k];
            // The render has to outlast the fall to -35 dB with room to spare. At 24 s that fall
            // takes 14 s and the render lasts 29.8 s. HERITAGE has no figure to scale from and
            // gets 12 s.
            const auto seconds = c.designed[k] > 0 ? 1.2 * c.designed[k] + 1.0 : 12.0;
            const auto measured = rt60 (impulseResponse (settings, seconds));
            SCOPED_TRACE (::testing::Message() << "size " << sizes[k] << " RT60 " << measured);
            ASSERT_GT (measured, previous);

            if (c.designed[k] > 0)
            {
                // A designed 24 s accepts anything between 18 and 31.2 s.
                EXPECT_GT (measured, 0.75 * c.designed[k]);
                EXPECT_LT (measured, 1.3 * c.designed[k]);
            }

            previous = measured;
        }
    }
}

// Tone lengthens the networks' high band and shortens HERITAGE's (its Tone is damping); Low Decay
// lengthens the networks' low band and does nothing to HERITAGE. Measured as the share of a band's
// energy that arrives after 0.25 s, at Size 0.
TEST (ReverbDspTest, ToneAndLowDecayShapeTheBandDecays)
{
    // Being a ratio, the share ignores level: a setting that only makes a band louder leaves it
    // unchanged. The split falls at sample 12000.
    const auto lateShare = [] (const Stereo& r)
    {
        const auto late = (size_t) (0.25 * rate), end = r.left.size();
        return (energy (r.left, late, end) + energy (r.right, late, end)) /
               (energy (r.left, 0, end) + energy (r.right, 0, end));
    };

    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        const auto render = [&] (float tone, float lowDecay)
        {
            ReverbSettings settings;
            settings.algorithm = algorithm;
            settings.size = 0.0f;
            settings.tone = tone;
            settings.lowDecay = lowDecay;
            return impulseResponse (settings, 2.0);
        };

        const auto darkHigh = lateShare (band (render (0.0f, 0.5f), true));
        const auto brightHigh = lateShare (band (render (1.0f, 0.5f), true));

        // The factor of two sits on opposite sides, because Tone works in opposite directions:
        // HERITAGE must lose at least half its late high-band share, the networks must at least
        // double theirs.
        if (algorithm == ReverbDsp::heritage)
            EXPECT_LT (2.0 * brightHigh, darkHigh);
        else
            EXPECT_GT (brightHigh, 2.0 * darkHigh);

        const auto shortLow = render (0.5f, 0.0f);
        const auto longLow = render (0.5f, 1.0f);

        // Exact equality, not a tolerance: Low Decay must not reach HERITAGE at all, and two fresh
        // kernels given the same input can be compared sample for sample.
        if (algorithm == ReverbDsp::heritage)
            EXPECT_EQ (shortLow.left, longLow.left);
        else
            EXPECT_GT (lateShare (band (longLow, false)), 2.0 * lateShare (band (shortLow, false)));
    }
}

TEST (ReverbDspTest, CharacterChangesTheNetworksAndNotHeritage)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings plain, characterful;
        plain.algorithm = characterful.algorithm = algorithm;
        characterful.character = 1.0f;
        const auto a = impulseResponse (plain, 1.0);
        const auto b = impulseResponse (characterful, 1.0);

        // One differing sample satisfies the second check; it shows that Character has an effect,
        // not how large it is.
        if (algorithm == ReverbDsp::heritage)
            EXPECT_EQ (a.left, b.left);
        else
            EXPECT_NE (a.left, b.left);
    }
}

TEST (ReverbDspTest, MixZeroIsTheDrySignalExactly)
{
    const auto input = noise (0.5, 0.8f);

    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings settings;
        settings.algorithm = algorithm;
        settings.mix = 0.0f;
        // 37.3 ms is 1790.4 samples at 48 kHz. With Mix at 0 neither the delay nor the wet path
        // may touch the output, so the comparison is exact.
        settings.preDelayMs = 37.3f;
        auto dsp = makeReverb (settings);
        auto x = input;
        testing::processInBlocks (*dsp, x.left, x.right, 100);
        EXPECT_EQ (x.left, input.left);
        EXPECT_EQ (x.right, input.right);
    }
}

// Full-scale noise into the longest, brightest, most modulated settings: the tail must still fall
// steadily, with no feedback building up. JUCE's reverb (HERITAGE) quantises its filter states
// and so ends in a limit cycle near -90 dB instead of silence.
TEST (ReverbDspTest, TailDiesAwayAtTheMostExtremeSettings)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings settings;
        settings.algorithm = algorithm;
        // Width and Mix keep their defaults of 1, so the tail is purely wet.
        settings.size = settings.tone = settings.lowDecay = settings.character = 1.0f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.5, 1.0f);
        testing::processInBlocks (*dsp, x.left, x.right);
        auto tail = silence (60.0);
        testing::processInBlocks (*dsp, tail.left, tail.right);

        // Sixty seconds give twelve windows of 5 s; the first is the reference and the other
        // eleven are each compared with the one before.
        const auto window = (size_t) (5.0 * rate);
        const auto first = peakDb (tail, 0, window);
        auto previous = first;

        for (size_t start = window; start < tail.left.size(); start += window)
        {
            const auto level = peakDb (tail, start, start + window);

            // Above -85 dB each window must be more than 3 dB quieter than the last, which rules
            // out any decay slower than about 100 s per 60 dB. Below that the level may stand
            // still or wobble by under 1 dB, which leaves room for the limit cycle.
            if (previous > -85.0)
                EXPECT_LT (level, previous - 3.0) << "window at " << (double) start / rate << " s";
            else
                EXPECT_LT (level, previous + 1.0) << "window at " << (double) start / rate << " s";

            previous = level;
        }

        // The small steps alone could add up to too little, so the last window must also lie more
        // than 60 dB under the first.
        EXPECT_LT (previous, first - 60.0);
    }
}

TEST (ReverbDspTest, WidthNarrowsTheWetSignalTowardsMono)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        // No correlation exceeds 1, so starting at 2 lets the first width pass; each later one
        // must be at least 0.05 lower than the width before it.
        double previous = 2.0;

        for (float width : {0.0f, 0.5f, 1.0f})
        {
            ReverbSettings settings;
            settings.algorithm = algorithm;
            settings.width = width;
            const auto r = impulseResponse (settings, 1.5);
            // The first 50 ms (2400 samples) are left out, so the figure describes the later
            // response and not its onset.
            const auto c = correlation (r, (size_t) (0.05 * rate), r.left.size());

            if (width == 0.0f)
            {
                EXPECT_EQ (r.left, r.right);
            }

            EXPECT_LT (c, previous - 0.05) << "width " << width;
            previous = c;
        }
    }
}

TEST (ReverbDspTest, LongSilenceLeavesOutputFiniteAndFreeOfDenormals)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings settings;
        settings.algorithm = algorithm;
        // The smallest Size decays fastest, so 40 s is ample time for the states to run down to
        // where denormals would appear.
        settings.size = 0.0f;
        settings.mix = 0.5f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.2, 1.0f);
        testing::processInBlocks (*dsp, x.left, x.right);
        auto tail = silence (40.0);
        testing::processInBlocks (*dsp, tail.left, tail.right);

        // Bad samples are counted and checked once, as a check per sample would run 3.84 million
        // times for each algorithm.
        size_t bad = 0;

        for (size_t i = 0; i < tail.left.size(); ++i)
            for (auto v : {tail.left[i], tail.right[i]})
                if (!std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL)
                    ++bad;

        EXPECT_EQ (bad, 0u);

        // The networks end in exact silence; HERITAGE in JUCE's limit cycle far below hearing.
        const auto lastSecond = peakDb (tail, tail.left.size() - (size_t) rate, tail.left.size());

        if (algorithm == ReverbDsp::heritage)
            EXPECT_LT (lastSecond, -110.0);
        else
            EXPECT_EQ (lastSecond, testing::toDb (0.0));
    }
}

// HERITAGE has no modulation, so once its parameter ramps have settled (the half second of
// silence) its response does not depend on when the impulse comes: the pre-delay is a pure shift.
TEST (ReverbDspTest, PreDelayShiftsTheWetSignalBySamples)
{
    // At 44.1 kHz both delays are whole numbers of samples, 441 and 11025, so the shifted response
    // can be compared exactly with no interpolation in between.
    constexpr double rate44 = 44100.0;
    const auto settledResponse = [] (float preDelayMs)
    {
        ReverbSettings settings;
        settings.algorithm = ReverbDsp::heritage;
        settings.preDelayMs = preDelayMs;
        auto dsp = makeReverb (settings, rate44);
        auto r = silence (1.2, rate44);
        // Sample 22050 is half a second in, after the ramps.
        r.left[22050] = r.right[22050] = 1.0f;
        testing::processInBlocks (*dsp, r.left, r.right);
        return r;
    };

    const auto undelayed = settledResponse (0.0f);

    for (const auto& [ms, samples] : {std::pair{10.0f, 441}, std::pair{250.0f, 11025}})
    {
        SCOPED_TRACE (ms);
        const auto delayed = settledResponse (ms);

        // With Mix at 1 there is no dry impulse, so the output must be exactly zero until the
        // delay has passed: up to sample 22491 for 10 ms.
        for (size_t i = 0; i < 22050 + (size_t) samples; ++i)
            ASSERT_EQ (delayed.left[i], 0.0f) << i;

        // Both responses are equally long, so the index shifted back stays inside the undelayed
        // one. The last samples of that one have no partner and go unchecked.
        for (size_t i = 22050 + (size_t) samples; i < delayed.left.size(); ++i)
            ASSERT_EQ (delayed.left[i], undelayed.left[i - (size_t) samples]) << i;
    }
}

TEST (ReverbDspTest, TheDefaultsAreFarShoreWithTenMillisecondsOfPreDelay)
{
    const auto input = noise (0.3, 0.5f);
    const auto render = [&] (const std::vector<float>& values)
    {
        auto dsp = createEffectDsp ("reverb");
        dsp->prepare (44100.0);
        dsp->setParameters (values.data(), (int) values.size());
        dsp->reset();
        auto x = input;
        testing::processInBlocks (*dsp, x.left, x.right);
        return x;
    };

    const auto defaults = render (findEffectSpec ("reverb")->defaultValues());
    // Same order as ReverbSettings::values(): algorithm 1 is FAR SHORE, the 10 is the pre-delay in
    // ms and the last value is a Mix of 0.25. A changed catalogue default fails here.
    const auto explicitly = render ({1.0f, 0.5f, 10.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.25f});
    EXPECT_EQ (defaults.left, explicitly.left);
    EXPECT_EQ (defaults.right, explicitly.right);
}

TEST (ReverbDspTest, SwitchingBackToAnAlgorithmStartsItWithoutItsOldTail)
{
    // At Size 0.5 LATTICE takes about 3.7 s to fall 60 dB, so its tail would still be loud after
    // the half second spent on HERITAGE if the switch kept it.
    ReverbSettings lattice;
    lattice.algorithm = ReverbDsp::lattice;
    auto heritage = lattice;
    heritage.algorithm = ReverbDsp::heritage;

    auto dsp = makeReverb (lattice);
    auto x = noise (0.3, 0.5f);
    testing::processInBlocks (*dsp, x.left, x.right);
    const auto heritageValues = heritage.values();
    dsp->setParameters (heritageValues.data(), 8);
    // The old tail stops with the switch; HERITAGE starts from silence.
    auto between = silence (0.5);
    testing::processInBlocks (*dsp, between.left, between.right);
    EXPECT_EQ (peakDb (between, 0, between.left.size()), testing::toDb (0.0));

    const auto latticeValues = lattice.values();
    // The input is silent and Mix is 1, so any sound after the switch back could only be left over
    // from the first noise.
    dsp->setParameters (latticeValues.data(), 8);
    auto after = silence (0.5);
    testing::processInBlocks (*dsp, after.left, after.right);
    EXPECT_EQ (peakDb (after, 0, after.left.size()), testing::toDb (0.0));
}

TEST (ReverbDspTest, ResetSilencesEveryAlgorithmAndTooFewValuesChangeNothing)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings settings;
        settings.algorithm = algorithm;
        // 100 ms holds 4800 samples of noise at the moment of the reset, so the reset has to clear
        // the delay line as well as the reverb behind it.
        settings.preDelayMs = 100.0f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.5, 0.5f);
        testing::processInBlocks (*dsp, x.left, x.right);
        dsp->reset();

        // Seven values are ignored: mix stays 1 and the algorithm stays.
        const float tooFew[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        dsp->setParameters (tooFew, 7);
        auto after = silence (4.0);
        testing::processInBlocks (*dsp, after.left, after.right);
        EXPECT_EQ (peakDb (after, 0, after.left.size()), testing::toDb (0.0));

        // It reverberates as before (the LFOs run on, so not sample for sample).
        const auto fresh = impulseResponse (settings, 1.0);
        auto again = silence (1.0);
        again.left[0] = again.right[0] = 1.0f;
        testing::processInBlocks (*dsp, again.left, again.right);
        const auto total = [] (const Stereo& r)
        { return energy (r.left, 0, r.left.size()) + energy (r.right, 0, r.right.size()); };
        // Within a factor of two in energy, about 3 dB either way: enough to tell a working reverb
        // from a silent one or one with changed settings.
        EXPECT_GT (total (again), 0.5 * total (fresh));
        EXPECT_LT (total (again), 2.0 * total (fresh));
    }
}

TEST (ReverbDspTest, ProcessingAndSwitchingAlgorithmsNeverTouchTheHeap)
{
    ReverbSettings settings;
    auto dsp = makeReverb (settings);
    auto x = noise (0.1, 0.5f);
    std::vector<std::vector<float>> rounds;

    // Eight rounds visit each algorithm twice while Size climbs to 0.7 and Character to 0.84. The
    // value lists are built here because building them allocates.
    for (int round = 0; round < 8; ++round)
    {
        settings.algorithm = round % 4;
        settings.size = 0.1f * (float) round;
        settings.character = 0.12f * (float) round;
        rounds.push_back (settings.values());
    }

    // Counting starts once all buffers and lists exist; anything that allocates must stay above
    // this line.
    const tktest::AllocationCounter counter;

    for (const auto& values : rounds)
    {
        dsp->setParameters (values.data(), 8);
        dsp->process (x.left.data(), x.right.data(), 256);
        dsp->reset();
        // The second block follows a reset, so processing straight after one is covered too. Each
        // round reuses the same 456 samples, already processed by the round before.
        dsp->process (x.left.data() + 256, x.right.data() + 256, 200);
    }

    EXPECT_EQ (counter.count(), 0u);
}

TEST (ReverbDspTest, DecayCurveStepsThroughTheWetImpulseResponse)
{
    auto defaults = findEffectSpec ("reverb")->defaultValues();
    // Two inputs give an empty curve: seven values instead of eight, and a length of 0.48 samples,
    // which leaves nothing to render.
    EXPECT_TRUE (
        reverbDecayCurveDb (std::vector<float> (defaults.begin(), defaults.begin() + 7), rate, 2.0, 10.0).empty());
    EXPECT_TRUE (reverbDecayCurveDb (defaults, rate, 0.00001, 10.0).empty());

    const auto curve = reverbDecayCurveDb (defaults, rate, 2.0, 10.0);
    // 2 s in steps of 10 ms is 200 points of 480 samples each.
    ASSERT_EQ (curve.size(), 200u);
    EXPECT_EQ (curve[0], -120.0f); // the 480-sample pre-delay holds the impulse back for the whole first step
    EXPECT_GT (*std::max_element (curve.begin(), curve.end()), -30.0f);
    EXPECT_LT (curve.back(), *std::max_element (curve.begin(), curve.end()) - 10.0f);
}
} // namespace tonekiln::lab
