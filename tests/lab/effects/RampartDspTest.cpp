/*
 * Tests the rampart dynamics kernel at three levels: whole renders through a rig that sets
 * parameters by key, the core driven directly with channel pointers, and the gain formulas called
 * as plain functions. Many expectations come from closed-form figures, such as a time constant's
 * 63.2 % point or the gain of a ratio, so a failure points at one stage. Parameters pass through
 * clamping and coupling before the core uses them, and effectiveSettings() shows the result.
 * Changes sent after start() ramp in, which the output gain test relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "RampartTestRig.h"
#include "lab/effects/RampartCore.h"
#include "lab/effects/RampartDetector.h"
#include "support/AllocationCounter.h"

namespace tonekiln::lab
{
using namespace rampart_test;

// Some settings override others, and the core exposes the outcome. Mode 3 turns a full band
// request (0) into three bands (2) but keeps two bands (1), while mode 4 forces 0.
TEST (RampartDsp, SettingsCouplings)
{
    struct Case
    {
        int mode, bandMode, quality;
        int expectedBandMode, expectedQuality;
    };
    const Case cases[] = {
        {3, 0, 1, 2, 1},                  // UP/DOWN is always multiband
        {3, 1, 1, 1, 1}, {4, 2, 1, 0, 1}, // LIMIT is always full band
        {0, 1, 2, 1, 1},                  // oversampling only in full band
        {0, 2, 2, 2, 1}, {0, 0, 2, 0, 2}, {0, 0, 7, 0, 1},
    };

    for (const auto& c : cases)
    {
        RampartRig rig;
        rig.set ("mode", (float) c.mode).set ("bandMode", (float) c.bandMode).set ("quality", (float) c.quality);
        rig.start();
        const auto& e = rig.core().effectiveSettings();
        EXPECT_EQ (e.bandMode, c.expectedBandMode) << c.mode << " " << c.bandMode << " " << c.quality;
        EXPECT_EQ (e.quality, c.expectedQuality) << c.mode << " " << c.bandMode << " " << c.quality;
    }
}

// Missing values count as 0, not as the parameter's default, and are then clamped into range:
// ratio 0 becomes 1 and release 0 becomes 10 ms, while threshold 0 is already valid and stays.
TEST (RampartDsp, EmptyVectorReadsZerosThenClamps)
{
    RampartRig rig;
    rig.dsp->prepare (48000.0);
    rig.dsp->setParameters (nullptr, 0);
    const auto& e = rig.core().effectiveSettings();
    EXPECT_EQ (e.mode, 0);
    EXPECT_EQ (e.thresholdDb, 0.0f);
    EXPECT_EQ (e.ratio, 1.0f);
    EXPECT_FLOAT_EQ (e.attackMs, 0.1f);
    EXPECT_EQ (e.releaseMs, 10.0f);
    EXPECT_EQ (e.mix, 0.0f);
    EXPECT_EQ (e.detector, 0);
    EXPECT_EQ (e.detectorHpfHz, 20.0f);
    EXPECT_EQ (e.lowCrossoverHz, 60.0f);
    EXPECT_EQ (e.highCrossoverHz, 800.0f);
    EXPECT_EQ (e.clip, 0);
    EXPECT_EQ (e.quality, 0);
    EXPECT_FALSE (e.autoMakeup);
}

TEST (RampartDsp, ChoicesRoundHalvesToEvenAndNanReadsZero)
{
    RampartRig rig;
    // The two halves together pin the rule: rounding up would turn 2.5 into 3, and rounding down
    // would turn 1.5 into 1.
    rig.set ("mode", 2.5f).set ("clip", 1.5f).set ("thresholdDb", std::numeric_limits<float>::quiet_NaN());
    rig.start();
    const auto& e = rig.core().effectiveSettings();
    EXPECT_EQ (e.mode, 2);
    EXPECT_EQ (e.clip, 2);
    EXPECT_EQ (e.thresholdDb, 0.0f);
}

TEST (RampartDsp, GainComputerShape)
{
    struct Case
    {
        float levelDb, thresholdDb, ratio, kneeDb;
        int mode;
        float amount, expectedDb;
    };
    // First row: 8 dB over the threshold at ratio 4 gives 8 x (1/4 - 1) = -6 dB. In the CLEAN row
    // the level is 3.75 dB over, just at the end of the 7.5 dB knee, so the full slope gives
    // -2.8125 dB, and amount 0.5 halves it.
    const Case cases[] = {
        {-10.0f, -18.0f, 4.0f, 0.0f, 1, 1.0f, -6.0f},
        {-16.5f, -18.0f, 4.0f, 6.0f, 1, 1.0f, -0.73828125f},
        {-18.0f, -18.0f, 4.0f, 6.0f, 1, 1.0f, 0.0f},
        {-19.0f, -18.0f, 4.0f, 6.0f, 1, 1.0f, 0.0f},       // no reduction below the threshold
        {-14.25f, -18.0f, 4.0f, 6.0f, 0, 0.5f, -1.40625f}, // CLEAN: 7.5 dB knee, halved reduction
        {0.0f, -60.0f, 20.0f, 0.0f, 4, 1.0f, 0.0f},        // LIMIT
        {0.0f, -60.0f, 1.0f, 0.0f, 1, 1.0f, 0.0f},         // ratio 1
    };

    for (const auto& c : cases)
        EXPECT_NEAR (rampart::computeGainDb (c.levelDb, c.thresholdDb, c.ratio, c.kneeDb, c.mode, c.amount),
                     c.expectedDb, 1.0e-5f)
            << c.levelDb << " " << c.mode;

    // Upward gain lifts only a window below the threshold: 30 dB under it gives +3.75 dB, but 50
    // dB under gives nothing, and neither does a level above it.
    EXPECT_NEAR (rampart::upwardGainDb (-50.0f, -20.0f, 2.0f, 1.0f), 3.75f, 1.0e-5f);
    EXPECT_EQ (rampart::upwardGainDb (-70.0f, -20.0f, 2.0f, 1.0f), 0.0f);
    EXPECT_EQ (rampart::upwardGainDb (-10.0f, -20.0f, 2.0f, 1.0f), 0.0f);
}

TEST (RampartDsp, DefaultsApplyAutomaticMakeupBelowThreshold)
{
    RampartRig rig;
    rig.start();
    // At -60 dB the signal is far below the threshold, so nothing is compressed and the measured
    // gain is the automatic makeup alone. Both peaks are read from sample 4800 on, after the start
    // has settled.
    auto left = sine (1000.0, 0.001f, 9600, 48000.0);
    auto right = left;
    const auto input = peakOf (left, 4800);
    rig.process (left, right);
    EXPECT_NEAR (dbOf (peakOf (left, 4800) / input), 2.025f, 0.01f);
}

TEST (RampartDsp, LimitPushesTowardsTheCeiling)
{
    struct Case
    {
        float ceilingDb, amount, expectedGainDb;
    };
    // The rows fit a push of (-ceiling - 0.5) dB, held between 0 and 12 and scaled by amount:
    // -12.5 gives 12, -24 would give 23.5 but stops at 12, -6.5 at half amount gives 3, and a 0 dB
    // ceiling gives none.
    const Case cases[] = {{-12.5f, 1.0f, 12.0f}, {-24.0f, 1.0f, 12.0f}, {-6.5f, 0.5f, 3.0f}, {0.0f, 1.0f, 0.0f}};

    for (const auto& c : cases)
    {
        RampartRig rig;
        rig.transparent().set ("mode", 4).set ("ceilingDb", c.ceilingDb).set ("amount", c.amount);
        rig.start();
        auto left = sine (1000.0, 0.001f, 4800, 48000.0);
        auto right = left;
        const auto input = peakOf (left);
        rig.process (left, right);
        EXPECT_NEAR (dbOf (peakOf (left) / input), c.expectedGainDb, 0.01f) << c.ceilingDb << " " << c.amount;
    }
}

TEST (RampartDsp, AttackAndReleaseTimesOnAStep)
{
    // Far above the threshold with no knee the gain change in dB follows the envelope, so the time to
    // 63.2 % of the whole change is the time constant.
    const double rate = 48000.0;
    // The first three are attack times and the last three release times, as the index test in the
    // loop splits them.
    const float times[] = {1.0f, 10.0f, 100.0f, 10.0f, 120.0f, 1500.0f};

    for (int t = 0; t < 6; ++t)
    {
        const auto attack = t < 3;
        RampartRig rig (rate);
        rig.transparent().set ("thresholdDb", -40).set ("ratio", 20).set ("kneeDb", 0).set ("amount", 1);
        // The side not under test gets a short time, so the two seconds before the step are ample
        // for the envelope to settle.
        rig.set ("attackMs", attack ? times[t] : 0.1f).set ("releaseMs", attack ? 10.0f : times[t]);
        rig.start();

        // The step is a factor of ten, 20 dB, with both levels above the threshold. At ratio 20
        // the gain moves by 20 x (1 - 1/20) = 19 dB, the change expected below.
        const auto before = attack ? 0.05f : 0.5f;
        const auto after = attack ? 0.5f : 0.05f;
        const auto settle = (int) rate * 2;
        // Eight time constants after the step leave the envelope close enough to its end value to
        // take the last sample as the target.
        const auto length = settle + (int) (rate * 8 * times[t] / 1000.0);
        std::vector<float> left ((size_t) length, before);
        std::fill (left.begin() + settle, left.end(), after);
        auto right = left;
        rig.process (left, right);

        // Output divided by the constant input is the gain itself, so the step in the signal does
        // not enter the measurement.
        const auto startDb = dbOf (left[(size_t) settle - 1] / before);
        const auto endDb = dbOf (left.back() / after);
        const auto markDb = startDb + (endDb - startDb) * (1.0f - std::exp (-1.0f));
        auto crossing = settle;

        // On an attack the gain falls towards the mark, on a release it rises, hence the opposite
        // comparisons. Both divide by the level after the step.
        while (crossing < length && (attack ? dbOf (left[(size_t) crossing] / after) > markDb
                                            : dbOf (left[(size_t) crossing] / after) < markDb))
            ++crossing;

        // The sample at index settle already has one envelope step behind it, so the index
        // difference is one short of the number of steps.
        const auto measuredMs = (crossing - settle + 1) * 1000.0 / rate;
        // At the longest release the 32-bit envelope settles about 0.1 dB short of its target.
        EXPECT_NEAR (std::abs (endDb - startDb), 19.0f, 0.2f) << times[t];
        EXPECT_NEAR (measuredMs, times[t], times[t] * 0.01 + 1000.0 / rate)
            << (attack ? "attack " : "release ") << times[t];
    }
}

TEST (RampartDsp, OutputGainRampsLinearlyOverFifteenMilliseconds)
{
    RampartRig rig (48000.0);
    rig.transparent().set ("ratio", 1);
    rig.start();
    // Sent without a new start, so the gain ramps from its current value instead of jumping there.
    rig.set ("outputDb", -24).update();

    std::vector<float> left (1024, 0.1f), right (1024, 0.1f);
    rig.process (left, right);

    const auto target = 0.1f * std::pow (10.0f, -24.0f / 20.0f);
    // Sample i has taken i + 1 steps, so index 717 is one step short and index 718 is the 719th
    // and last.
    EXPECT_GT (left[717], target + 1.0e-6f); // 719 steps: floor (48000 x 0.015f)
    EXPECT_NEAR (left[718], target, 1.0e-7f);
    EXPECT_NEAR (left[1000], target, 1.0e-7f);
    // The ramp is linear in gain, not in dB: about halfway it reads about 0.053, where a ramp in
    // dB would be near 0.025.
    EXPECT_NEAR (left[359], 0.1f + (target - 0.1f) * 360.0f / 719.0f, 1.0e-5f);
}

TEST (RampartDsp, OverdrivenSineNeverExceedsTheCeiling)
{
    const double rate = 48000.0;

    for (const auto ceilingDb : {-1.0f, -9.0f})
        for (int quality = 0; quality < 3; ++quality)
            for (int clip = 0; clip < 3; ++clip)
                for (int mode = 0; mode < 5; ++mode)
                    for (const auto mix : {0.0f, 1.0f})
                    {
                        RampartRig rig (rate);
                        rig.set ("mode", (float) mode).set ("quality", (float) quality).set ("clip", (float) clip);
                        // Drive, output gain and makeup are all pushed hard. Mix 0 is part of the
                        // sweep because the ceiling has to hold for the dry signal too.
                        rig.set ("ceilingDb", ceilingDb).set ("driveDb", 24).set ("outputDb", 12).set ("mix", mix);
                        rig.set ("makeupDb", 24);
                        rig.start();

                        auto left = sine (997.0, 1.0f, 24000, rate);
                        auto right = sine (1499.0, 1.0f, 24000, rate);
                        rig.process (left, right);

                        const auto ceiling = std::pow (10.0f, ceilingDb / 20.0f);
                        EXPECT_LE (std::max (peakOf (left), peakOf (right)), ceiling * (1.0f + 1.0e-6f))
                            << "ceiling " << ceilingDb << " quality " << quality << " clip " << clip << " mode " << mode
                            << " mix " << mix;
                        // The lower bound keeps a muted or much too quiet output from passing as a
                        // respected ceiling.
                        EXPECT_GT (peakOf (left), ceiling * 0.99f);
                    }
}

TEST (RampartDsp, CeilingLinksTheChannels)
{
    RampartRig rig;
    // With mix 0 the compressor has no say, so the levels below come from the ceiling stage alone.
    rig.transparent().set ("mix", 0);
    rig.start();
    std::vector<float> left (256, 2.0f), right (256, 0.5f);
    rig.process (left, right);
    EXPECT_FLOAT_EQ (left[100], 1.0f);
    // The right channel is under the ceiling by itself but takes the same gain of 0.5 that brings
    // the left from 2.0 to 1.0, which keeps the stereo balance. That gain is the -6.02 dB read
    // from the meter.
    EXPECT_FLOAT_EQ (right[100], 0.25f);

    RampartMeterSnapshot meters;
    ASSERT_TRUE (rig.dsp->drainMeters (&meters));
    EXPECT_TRUE (meters.ceilingActive);
    EXPECT_NEAR (meters.ceilingReductionDb, -6.0206f, 0.001f);
}

// Renders the same loud 5 kHz sine with quality and clip varied. Its fifth harmonic, 25 kHz, lies
// beyond the 24 kHz limit of the sample rate, so oversampling the clipper has an audible effect to
// show.
TEST (RampartDsp, OversamplingRunsOnlyTheClipStage)
{
    auto render = [] (int quality, int clip)
    {
        RampartRig rig;
        rig.set ("quality", (float) quality).set ("clip", (float) clip).set ("driveDb", 12).set ("ceilingDb", 0);
        rig.start();
        auto left = sine (5000.0, 0.9f, 4800, 48000.0);
        auto right = left;
        rig.process (left, right);
        return left;
    };

    // With clip 0 the match is exact, so quality 2 may add neither delay nor filtering when there
    // is nothing to oversample.
    EXPECT_EQ (render (2, 0), render (1, 0));

    const auto base = render (1, 1);
    const auto oversampled = render (2, 1);
    auto difference = 0.0f;
    for (size_t i = 0; i < base.size(); ++i)
        difference = std::max (difference, std::abs (base[i] - oversampled[i]));
    EXPECT_GT (difference, 0.01f);
}

// With identical left and right, linked detection sees the same level as a single channel, so the
// core has to give the same bits for one channel as for two. Both cores are prepared for two
// channels and differ only in the count passed to process.
TEST (RampartDsp, OneChannelBlockMatchesLinkedStereo)
{
    RampartSettings settings;
    settings.bandMode = RampartSettings::threeBand;
    settings.driveDb = 12.0f;

    auto mono = std::make_unique<RampartCore>();
    auto stereo = std::make_unique<RampartCore>();
    for (auto* core : {mono.get(), stereo.get()})
    {
        core->prepare (48000.0, 256, 2);
        core->setSettings (settings);
        core->reset();
    }

    auto monoLeft = sine (440.0, 0.7f, 2048, 48000.0);
    auto stereoLeft = monoLeft;
    auto stereoRight = monoLeft;
    // A copy of the input, to show at the end that the cores did alter the signal and the match is
    // not just two pass-throughs.
    const auto untouched = monoLeft;

    for (size_t start = 0; start < monoLeft.size(); start += 256)
    {
        float* one[] = {monoLeft.data() + start};
        float* two[] = {stereoLeft.data() + start, stereoRight.data() + start};
        mono->process (one, 1, 256);
        stereo->process (two, 2, 256);
    }

    EXPECT_EQ (monoLeft, stereoLeft);
    EXPECT_NE (monoLeft, untouched);
}

// Splitting and summing the bands may shift phase but not level. At ratio 1 nothing is compressed,
// so the response to a single impulse describes the whole path.
TEST (RampartDsp, BandSplitSumsFlatWhenNoBandIsCompressed)
{
    const double rate = 48000.0;
    constexpr int order = 15;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);

    struct Case
    {
        int bandMode;
        float low, high;
    };
    const Case cases[] = {{1, 120, 2500}, {2, 120, 2500}, {2, 400, 800}, {2, 60, 8000}, {1, 400, 800}};

    for (const auto& c : cases)
    {
        RampartRig rig (rate);
        rig.transparent().set ("ratio", 1).set ("bandMode", (float) c.bandMode);
        rig.set ("lowCrossoverHz", c.low).set ("highCrossoverHz", c.high);
        rig.start();

        std::vector<float> left (size, 0.0f), right (size, 0.0f);
        left[0] = right[0] = 0.5f;
        rig.process (left, right);

        // The JUCE transform works in place and needs twice the transform size, even though the
        // input fills only the first half.
        std::vector<float> spectrum (2 * size, 0.0f);
        std::copy (left.begin(), left.end(), spectrum.begin());
        fft.performFrequencyOnlyForwardTransform (spectrum.data(), true);

        auto lowest = 100.0f, highest = -100.0f;
        // Covers bins 13 to 13653, about 20 Hz to 20 kHz. An impulse of 0.5 has magnitude 0.5 in
        // each bin, so dividing by it puts a flat response at 0 dB.
        for (int bin = (int) (20.0 * size / rate); bin <= (int) (20000.0 * size / rate); ++bin)
        {
            const auto db = dbOf (spectrum[(size_t) bin] / 0.5f);
            lowest = std::min (lowest, db);
            highest = std::max (highest, db);
        }

        EXPECT_LT (highest, 0.1f) << c.bandMode << " " << c.low << " " << c.high;
        EXPECT_GT (lowest, -0.1f) << c.bandMode << " " << c.low << " " << c.high;
    }
}

TEST (RampartDsp, ExtremeSettingsStayFiniteWithoutDenormalsOrAllocation)
{
    const auto* spec = findEffectSpec ("rampart");
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> loud (2048), quiet (2048);
    for (size_t i = 0; i < loud.size(); ++i)
    {
        loud[i] = noise (random);
        // These values are still normal floats; it is their products and decaying tails inside the
        // kernel that can sink into the subnormal range.
        quiet[i] = 1.0e-30f * noise (random);
    }

    for (int mode = 0; mode < 5; ++mode)
        for (const auto extreme : {0, 1})
            for (int bandMode = 0; bandMode < 3; ++bandMode)
                for (int quality = 0; quality < 3; ++quality)
                    for (int clip = 0; clip < 3; ++clip)
                    {
                        // The lowest settings run at a low sample rate and the highest at a high
                        // one, to stretch time constants and filter frequencies to both ends.
                        RampartRig rig (extreme == 0 ? 22050.0 : 192000.0);
                        for (const auto& p : spec->params)
                            if (p.kind == ParamKind::Continuous)
                                rig.set (p.key, extreme == 0 ? p.minValue : p.maxValue);
                        rig.set ("mode", (float) mode).set ("bandMode", (float) bandMode);
                        rig.set ("quality", (float) quality).set ("clip", (float) clip).set ("autoMakeup", 1);
                        // Prepare runs before counting starts, since it may allocate buffers. The
                        // parameter update, reset and processing that follow must not.
                        rig.dsp->prepare (rig.sampleRate);

                        std::vector<float> left (256), right (256);
                        auto bad = 0;
                        RampartMeterSnapshot meters;
                        size_t allocations = 0;
                        {
                            // The inner scope ends the count before the message strings are built,
                            // as those allocate.
                            const tktest::AllocationCounter counter;
                            rig.update();
                            rig.dsp->reset();

                            for (int block = 0; block < 48; ++block)
                            {
                                // Loud noise, then near-denormal input, then silence.
                                const auto& source = block < 16 ? loud : quiet;
                                // The sources hold eight blocks and repeat. The right channel is
                                // inverted and three blocks ahead, so the two sides never carry
                                // the same signal while there is input.
                                for (size_t i = 0; i < 256; ++i)
                                {
                                    left[i] = block < 32 ? source[(size_t) (block % 8) * 256 + i] : 0.0f;
                                    right[i] = block < 32 ? -source[(size_t) ((block + 3) % 8) * 256 + i] : 0.0f;
                                }

                                rig.dsp->process (left.data(), right.data(), 256);

                                for (size_t i = 0; i < 256; ++i)
                                    for (const auto v : {left[i], right[i]})
                                        bad += (!std::isfinite (v) || std::fpclassify (v) == FP_SUBNORMAL) ? 1 : 0;
                            }

                            allocations = counter.count();
                        }

                        const auto name = "mode " + std::to_string (mode) + " extreme " + std::to_string (extreme) +
                                          " bands " + std::to_string (bandMode) + " quality " +
                                          std::to_string (quality) + " clip " + std::to_string (clip);
                        EXPECT_EQ (bad, 0) << name;
                        EXPECT_EQ (allocations, 0u) << name;
                        // Stops the test if no snapshot arrives, because the values checked next
                        // would then not come from the kernel.
                        ASSERT_TRUE (rig.dsp->drainMeters (&meters)) << name;
                        for (const auto v : {meters.inputPeakDb, meters.outputPeakDb, meters.detectorDb,
                                             meters.gainReductionDb, meters.ceilingReductionDb})
                            EXPECT_TRUE (std::isfinite (v)) << name;
                    }
}
} // namespace tonekiln::lab
