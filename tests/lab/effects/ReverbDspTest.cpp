#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EffectTestSignals.h"
#include "lab/effects/EffectCatalogue.h"
#include "lab/effects/ReverbDecayCurve.h"
#include "lab/effects/ReverbDsp.h"
#include "support/AllocationCounter.h"

namespace tonekiln::lab
{
namespace
{
constexpr double rate = 48000.0;
const char* const algorithmNames[] = { "HERITAGE", "FAR SHORE", "LATTICE", "KEYSTONE" };

struct ReverbSettings
{
    int algorithm = ReverbDsp::farShore;
    float size = 0.5f, preDelayMs = 0.0f, tone = 0.5f, lowDecay = 0.5f, character = 0.0f, width = 1.0f, mix = 1.0f;

    std::vector<float> values() const { return { (float) algorithm, size, preDelayMs, tone, lowDecay, character, width, mix }; }
};

struct Stereo
{
    std::vector<float> left, right;
};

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
    const auto n = (size_t) (seconds * sampleRate);
    return { std::vector<float> (n), std::vector<float> (n) };
}

Stereo impulseResponse (const ReverbSettings& settings, double seconds, double sampleRate = rate)
{
    auto dsp = makeReverb (settings, sampleRate);
    auto r = silence (seconds, sampleRate);
    r.left[0] = r.right[0] = 1.0f;
    testing::processInBlocks (*dsp, r.left, r.right);
    return r;
}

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

    for (size_t i = n; i-- > 0;)
    {
        sum += (double) r.left[i] * r.left[i] + (double) r.right[i] * r.right[i];
        edc[i] = sum;
    }

    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;

    for (size_t i = 0; i < n; i += 16)
    {
        const auto db = 10.0 * std::log10 (std::max (edc[i] / edc[0], 1.0e-30));

        if (db < -35.0)
        {
            if (count < 2)
                return -1.0;

            const auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
            return -60.0 / slope;
        }

        if (db <= -5.0)
        {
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

    for (auto i = start; i < std::min (end, x.size()); ++i)
        sum += (double) x[i] * x[i];

    return sum;
}

/** Share of the energy in [start, end) that lies above roughly 3 kHz (the first difference's
    energy against the signal's): a measure of how bright that stretch of the tail is. */
double brightness (const Stereo& r, size_t start, size_t end)
{
    double diff = 0.0;

    for (auto i = std::max (start, (size_t) 1); i < end; ++i)
    {
        const auto dl = (double) r.left[i] - r.left[i - 1];
        const auto dr = (double) r.right[i] - r.right[i - 1];
        diff += dl * dl + dr * dr;
    }

    return diff / (energy (r.left, start, end) + energy (r.right, start, end));
}

/** The response through a two-pole low-pass (highPass false) or the twice-differenced response
    (highPass true): the low or the high band on its own. */
Stereo band (const Stereo& r, bool highPass)
{
    auto out = r;

    for (auto* channel : { &out.left, &out.right })
    {
        auto& x = *channel;

        if (highPass)
        {
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = x.size() - 1; i > 0; --i)
                    x[i] -= x[i - 1];
        }
        else
        {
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

double correlation (const Stereo& r, size_t start, size_t end)
{
    double lr = 0.0;

    for (auto i = start; i < end; ++i)
        lr += (double) r.left[i] * r.right[i];

    return lr / std::sqrt (energy (r.left, start, end) * energy (r.right, start, end));
}

double peakDb (const Stereo& r, size_t start, size_t end)
{
    float peak = 0.0f;

    for (auto i = start; i < std::min (end, r.left.size()); ++i)
        peak = std::max ({ peak, std::abs (r.left[i]), std::abs (r.right[i]) });

    return testing::toDb (peak);
}
} // namespace

TEST (ReverbDspTest, Diag)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
        for (float v : { 0.0f, 0.5f, 1.0f })
        {
            ReverbSettings s;
            s.algorithm = algorithm;
            s.size = 0.0f;
            s.tone = v;
            const auto a = impulseResponse (s, 4.0);
            s.tone = 0.5f;
            s.lowDecay = v;
            const auto b = impulseResponse (s, 4.0);
            std::printf ("%s v %.1f  tone: high %.3f low %.3f all %.3f | lowDecay: high %.3f low %.3f all %.3f\n", algorithmNames[algorithm], v,
                         rt60 (band (a, true)), rt60 (band (a, false)), rt60 (a), rt60 (band (b, true)), rt60 (band (b, false)), rt60 (b));
        }
}

TEST (ReverbDspTest, Diag2)
{
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        ReverbSettings s;
        s.algorithm = 3;
        s.size = 0.0f;
        s.tone = tone;
        const auto a = band (impulseResponse (s, 4.0), true);
        std::printf ("tone %.1f:", tone);
        for (int w = 0; w < 20; ++w)
            std::printf (" %.0f", 10 * std::log10 (energy (a.left, w * 9600, (w + 1) * 9600) + 1e-30));
        std::printf ("\n");
    }
}

TEST (ReverbDspTest, TheFactoryMakesTheReverbKernel)
{
    EXPECT_NE (dynamic_cast<ReverbDsp*> (createEffectDsp ("reverb").get()), nullptr);
}

// The Part's mid-band decay times at Size 0, 0.5 and 1; HERITAGE has none, only its order.
TEST (ReverbDspTest, TailRt60FollowsSizeAndLandsOnTheDesignedDecay)
{
    const struct
    {
        int algorithm;
        double designed[3];
    } cases[] = {
        { ReverbDsp::heritage, { 0, 0, 0 } },
        { ReverbDsp::farShore, { 0.65, 0.65 * std::sqrt (36.923077), 24.0 } },
        { ReverbDsp::lattice, { 0.75, 0.75 * std::sqrt (24.0), 18.0 } },
        { ReverbDsp::keystone, { 0.8, 0.8 * std::sqrt (37.5), 30.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (algorithmNames[c.algorithm]);
        double previous = 0.0;
        const float sizes[] = { 0.0f, 0.5f, 1.0f };

        for (int k = 0; k < 3; ++k)
        {
            ReverbSettings settings;
            settings.algorithm = c.algorithm;
            settings.size = sizes[k];
            const auto seconds = c.designed[k] > 0 ? 1.2 * c.designed[k] + 1.0 : 12.0;
            const auto measured = rt60 (impulseResponse (settings, seconds));
            SCOPED_TRACE (::testing::Message() << "size " << sizes[k] << " RT60 " << measured);
            ASSERT_GT (measured, previous);

            if (c.designed[k] > 0)
            {
                EXPECT_GT (measured, 0.75 * c.designed[k]);
                EXPECT_LT (measured, 1.3 * c.designed[k]);
            }

            previous = measured;
        }
    }
}

// Tone brightens the tail of the networks and darkens HERITAGE's (its Tone is damping); Low
// Decay lengthens the networks' low band and does nothing to HERITAGE.
TEST (ReverbDspTest, ToneAndLowDecayShapeTheTail)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        const auto tail = [&] (float tone, float lowDecay)
        {
            ReverbSettings settings;
            settings.algorithm = algorithm;
            settings.tone = tone;
            settings.lowDecay = lowDecay;
            return impulseResponse (settings, 2.0);
        };

        const auto late0 = (size_t) (0.5 * rate), late1 = (size_t) (1.5 * rate);
        const auto dark = brightness (tail (0.0f, 0.5f), late0, late1);
        const auto bright = brightness (tail (1.0f, 0.5f), late0, late1);

        if (algorithm == ReverbDsp::heritage)
            EXPECT_LT (bright, dark);
        else
            EXPECT_GT (bright, 1.5 * dark);

        const auto shortLow = tail (0.5f, 0.0f);
        const auto longLow = tail (0.5f, 1.0f);

        if (algorithm == ReverbDsp::heritage)
        {
            EXPECT_EQ (shortLow.left, longLow.left);
        }
        else
        {
            const auto lateEnergy = [&] (const Stereo& r) { return energy (r.left, late0, late1) + energy (r.right, late0, late1); };
            EXPECT_GT (lateEnergy (longLow), 1.5 * lateEnergy (shortLow));
            EXPECT_GT (brightness (shortLow, late0, late1), brightness (longLow, late0, late1));
        }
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
        settings.preDelayMs = 37.3f;
        auto dsp = makeReverb (settings);
        auto x = input;
        testing::processInBlocks (*dsp, x.left, x.right, 100);
        EXPECT_EQ (x.left, input.left);
        EXPECT_EQ (x.right, input.right);
    }
}

// Full-scale noise into the longest, brightest, most modulated settings: the tail must still fall
// steadily, with no feedback building up.
TEST (ReverbDspTest, TailDiesAwayAtTheMostExtremeSettings)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings settings;
        settings.algorithm = algorithm;
        settings.size = settings.tone = settings.lowDecay = settings.character = 1.0f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.5, 1.0f);
        testing::processInBlocks (*dsp, x.left, x.right);
        auto tail = silence (60.0);
        testing::processInBlocks (*dsp, tail.left, tail.right);

        const auto window = (size_t) (5.0 * rate);
        auto previous = peakDb (tail, 0, window);

        for (size_t start = window; start < tail.left.size(); start += window)
        {
            const auto level = peakDb (tail, start, start + window);
            EXPECT_LT (level, previous - 3.0) << "window at " << (double) start / rate << " s";
            previous = level;
        }
    }
}

TEST (ReverbDspTest, WidthNarrowsTheWetSignalTowardsMono)
{
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        double previous = 2.0;

        for (float width : { 0.0f, 0.5f, 1.0f })
        {
            ReverbSettings settings;
            settings.algorithm = algorithm;
            settings.width = width;
            const auto r = impulseResponse (settings, 1.5);
            const auto c = correlation (r, (size_t) (0.05 * rate), r.left.size());

            if (width == 0.0f)
                EXPECT_EQ (r.left, r.right);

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
        settings.size = 0.0f;
        settings.mix = 0.5f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.2, 1.0f);
        testing::processInBlocks (*dsp, x.left, x.right);
        auto tail = silence (40.0);
        testing::processInBlocks (*dsp, tail.left, tail.right);

        size_t bad = 0;

        for (size_t i = 0; i < tail.left.size(); ++i)
            for (auto v : { tail.left[i], tail.right[i] })
                if (! std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL)
                    ++bad;

        for (int w = 0; w < 40; w += 4) { float pk = 0; size_t sub = 0, zero = 0; for (size_t i = w * 48000; i < (w + 1) * 48000; ++i) { pk = std::max (pk, std::abs (tail.left[i])); if (std::fpclassify (tail.left[i]) == FP_SUBNORMAL) ++sub; if (tail.left[i] == 0) ++zero; } std::printf ("  %d s: peak %g sub %zu zero %zu\n", w, pk, sub, zero); }
        EXPECT_EQ (bad, 0u);
        EXPECT_LT (peakDb (tail, tail.left.size() - (size_t) rate, tail.left.size()), -200.0);
    }
}

TEST (ReverbDspTest, PreDelayShiftsTheWetSignalBySamples)
{
    constexpr double rate44 = 44100.0;

    for (int algorithm : { (int) ReverbDsp::heritage, (int) ReverbDsp::keystone })
    {
        SCOPED_TRACE (algorithmNames[algorithm]);
        ReverbSettings undelayed;
        undelayed.algorithm = algorithm;
        auto delayed = undelayed;
        delayed.preDelayMs = 250.0f;
        const auto a = impulseResponse (undelayed, 0.6, rate44);
        const auto b = impulseResponse (delayed, 0.6, rate44);

        for (size_t i = 0; i < 11025; ++i)
            ASSERT_EQ (b.left[i], 0.0f) << i;

        for (size_t i = 11025; i < b.left.size(); ++i)
            ASSERT_EQ (b.left[i], a.left[i - 11025]) << i;
    }

    // The defaults select FAR SHORE with 10 ms (441 samples here) and width 1.
    auto defaults = findEffectSpec ("reverb")->defaultValues();
    ASSERT_EQ (defaults.size(), 8u);
    defaults[7] = 1.0f;
    auto dsp = createEffectDsp ("reverb");
    dsp->prepare (rate44);
    dsp->setParameters (defaults.data(), (int) defaults.size());
    dsp->reset();
    auto b = silence (0.3, rate44);
    b.left[0] = b.right[0] = 1.0f;
    testing::processInBlocks (*dsp, b.left, b.right);
    const auto a = impulseResponse (ReverbSettings {}, 0.3, rate44);

    for (size_t i = 441; i < b.left.size(); ++i)
        ASSERT_EQ (b.left[i], a.left[i - 441]) << i;
}

TEST (ReverbDspTest, SwitchingBackToAnAlgorithmStartsItWithoutItsOldTail)
{
    ReverbSettings lattice;
    lattice.algorithm = ReverbDsp::lattice;
    auto heritage = lattice;
    heritage.algorithm = ReverbDsp::heritage;

    auto dsp = makeReverb (lattice);
    auto x = noise (0.3, 0.5f);
    testing::processInBlocks (*dsp, x.left, x.right);
    const auto heritageValues = heritage.values();
    dsp->setParameters (heritageValues.data(), 8);
    auto between = silence (0.5);
    testing::processInBlocks (*dsp, between.left, between.right);
    EXPECT_GT (peakDb (between, 0, between.left.size()), -60.0);

    const auto latticeValues = lattice.values();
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
        settings.preDelayMs = 100.0f;
        auto dsp = makeReverb (settings);
        auto x = noise (0.5, 0.5f);
        testing::processInBlocks (*dsp, x.left, x.right);
        dsp->reset();

        // Seven values are ignored: mix stays 1 and the algorithm stays.
        const float tooFew[] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        dsp->setParameters (tooFew, 7);
        auto after = silence (4.0);
        testing::processInBlocks (*dsp, after.left, after.right);
        EXPECT_EQ (peakDb (after, 0, after.left.size()), testing::toDb (0.0));

        auto fresh = impulseResponse (settings, 0.5);
        auto again = silence (0.5);
        again.left[0] = again.right[0] = 1.0f;
        testing::processInBlocks (*dsp, again.left, again.right);
        EXPECT_NEAR (energy (again.left, 0, again.left.size()), energy (fresh.left, 0, fresh.left.size()),
                     0.05 * energy (fresh.left, 0, fresh.left.size()));
    }
}

TEST (ReverbDspTest, ProcessingAndSwitchingAlgorithmsNeverTouchTheHeap)
{
    ReverbSettings settings;
    auto dsp = makeReverb (settings);
    auto x = noise (0.1, 0.5f);
    const tktest::AllocationCounter counter;

    for (int round = 0; round < 8; ++round)
    {
        settings.algorithm = round % 4;
        settings.size = 0.1f * (float) round;
        settings.character = 0.12f * (float) round;
        const auto values = settings.values();
        dsp->setParameters (values.data(), 8);
        dsp->process (x.left.data(), x.right.data(), 256);
        dsp->reset();
        dsp->process (x.left.data() + 256, x.right.data() + 256, 200);
    }

    EXPECT_EQ (counter.count(), 0u);
}

TEST (ReverbDspTest, DecayCurveStepsThroughTheWetImpulseResponse)
{
    auto defaults = findEffectSpec ("reverb")->defaultValues();
    EXPECT_TRUE (reverbDecayCurveDb (std::vector<float> (defaults.begin(), defaults.begin() + 7), rate, 2.0, 10.0).empty());
    EXPECT_TRUE (reverbDecayCurveDb (defaults, rate, 0.00001, 10.0).empty());

    const auto curve = reverbDecayCurveDb (defaults, rate, 2.0, 10.0);
    ASSERT_EQ (curve.size(), 200u);
    EXPECT_EQ (curve[0], -120.0f); // the 480-sample pre-delay holds the impulse back for the whole first step
    EXPECT_GT (*std::max_element (curve.begin(), curve.end()), -30.0f);
    EXPECT_LT (curve.back(), *std::max_element (curve.begin(), curve.end()) - 10.0f);
}
} // namespace tonekiln::lab
