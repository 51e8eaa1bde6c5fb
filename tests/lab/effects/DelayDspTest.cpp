/*
 * Runs the "delay" kernel on impulses and sine bursts and checks where the echoes land, how loud
 * they are and on which side. The kernel is built by makeDelay; impulseThrough then processes a
 * buffer in place, and nonZero or sumOf reads the echoes from the result. Most expected values are
 * exact sample positions, delay time times sample rate, so a kernel that glided to its first
 * setting would fail. The last test plays a used and reset kernel against a new one and demands
 * identical output.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "EffectTestSignals.h"
#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
// The tests fill this by position, as in {100.0f, 0.0f, true}, so the order of the fields matters.
// The defaults give one fully wet echo: no feedback means no repeats, and mix 1 removes the dry
// signal.
struct DelaySettings
{
    float timeMs = 375.0f;
    float feedback = 0.0f;
    bool pingPong = false;
    float tone = 0.5f;
    float mix = 1.0f;
};

std::unique_ptr<EffectDsp> makeDelay (const DelaySettings& s, double sampleRate)
{
    auto dsp = createEffectDsp ("delay");
    // The kernel reads its values by position, in the catalogue's order: sync, division, timeMs,
    // feedback, pingPong, tone, mix. They go in without the catalogue's sanitize, which is how a
    // test can ask for 3000 ms although the control stops at 2000.
    const float values[7]{1.0f, 6.0f, s.timeMs, s.feedback, s.pingPong ? 1.0f : 0.0f, s.tone, s.mix};
    dsp->prepare (sampleRate);
    dsp->setParameters (values, 7);
    dsp->reset();
    return dsp;
}

struct Output
{
    std::vector<float> left, right;
};

Output impulseThrough (EffectDsp& dsp, int n, float leftImpulse = 1.0f, float rightImpulse = 1.0f)
{
    // Sample 0 is written below, so n must be at least 1.
    Output out{std::vector<float> ((size_t) n), std::vector<float> ((size_t) n)};
    out.left[0] = leftImpulse;
    out.right[0] = rightImpulse;
    processInBlocks (dsp, out.left, out.right);
    return out;
}

// The comparison with zero is exact, so even a tiny residue counts as an echo. Tests that use this
// therefore also demand true silence everywhere else.
std::vector<size_t> nonZero (const std::vector<float>& x)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            at.push_back (i);
    return at;
}

double sumOf (const std::vector<float>& x, size_t from, size_t to)
{
    // The range is half open, and the 0.0 start value makes the sum run in double although the
    // samples are floats.
    return std::accumulate (x.begin() + (std::ptrdiff_t) from, x.begin() + (std::ptrdiff_t) to, 0.0);
}
} // namespace

TEST (DelayDsp, EchoLandsAtTheSetTime)
{
    auto dsp = makeDelay ({}, 44100.0);
    const auto out = impulseThrough (*dsp, 44100);
    // 375 ms at 44100 Hz is 16537.5 samples. The echo falls halfway between two samples, so
    // interpolation gives each of them half of the impulse.
    EXPECT_EQ (nonZero (out.left), (std::vector<size_t>{16537, 16538}));
    EXPECT_FLOAT_EQ (out.left[16537], 0.5f);
    EXPECT_FLOAT_EQ (out.left[16538], 0.5f);
    EXPECT_EQ (out.right, out.left);
}

TEST (DelayDsp, TempoSyncedTimesBeyondTheControlRange)
{
    // A dotted eighth at 120 bpm, a whole note at 80 bpm (3 s) and a time past the line (held at 4 s).
    for (const auto& [timeMs, expectedSample] :
         {std::pair{375.0f, 18000}, std::pair{3000.0f, 144000}, std::pair{5000.0f, 192000}})
    {
        auto dsp = makeDelay ({timeMs}, 48000.0);
        const auto out = impulseThrough (*dsp, 200000);
        // These delays are whole numbers of samples (0.375 * 48000 = 18000), so the impulse stays
        // in one sample. The buffer of 200000 samples is long enough for the latest echo, at
        // 192000.
        EXPECT_EQ (nonZero (out.left), (std::vector<size_t>{(size_t) expectedSample})) << timeMs;
    }
}

TEST (DelayDsp, PingPongAlternatesSides)
{
    auto once = makeDelay ({100.0f, 0.0f, true}, 48000.0);
    const auto single = impulseThrough (*once, 48000, 1.0f, 0.5f);
    // Without feedback the echo never crosses over, so the right side stays empty. The left side
    // gets the mean of both inputs, (1 + 0.5) / 2 = 0.75.
    EXPECT_EQ (nonZero (single.right), std::vector<size_t>{});
    EXPECT_EQ (nonZero (single.left), (std::vector<size_t>{4800}));
    EXPECT_FLOAT_EQ (single.left[4800], 0.75f);

    auto bouncing = makeDelay ({100.0f, 0.5f, true}, 48000.0);
    const auto out = impulseThrough (*bouncing, 4 * 4800 + 2400, 1.0f, 1.0f);
    // Each window holds one echo: 1 left, 0.5 right, 0.25 left; the one-pole filter keeps the sum.
    const double expectedLeft[]{1.0, 0.0, 0.25};
    const double expectedRight[]{0.0, 0.5, 0.0};
    for (int k = 0; k < 3; ++k)
    {
        // Each window opens 10 samples before its echo is due and closes 10 before the next: k = 0
        // covers 4790 up to 9590. Filtering smears a repeat over several samples, which is why the
        // sum is compared and not a single peak.
        const auto from = (size_t) (4800 * (k + 1) - 10), to = (size_t) (4800 * (k + 2) - 10);
        EXPECT_NEAR (sumOf (out.left, from, to), expectedLeft[k], 2.0e-3) << k;
        EXPECT_NEAR (sumOf (out.right, from, to), expectedRight[k], 2.0e-3) << k;
    }
}

TEST (DelayDsp, ToneShapesTheRepeatsOnly)
{
    const double sampleRate = 48000.0;
    struct Case
    {
        float tone;
        double frequencyHz;
        double minDb, maxDb;
    };
    // The limits are levels of the second echo against the input. Feedback 0.5 alone gives about
    // -6 dB; a one-pole low pass at 500 Hz takes off about 24 dB more at 8 kHz, so about -30 dB
    // falls inside -40 to -25.
    const Case cases[]{
        {0.5f, 100.0, -6.3, -5.7},                                 // open: only the feedback's 0.5
        {0.5f, 8000.0, -6.5, -5.7},   {0.0f, 100.0, -6.3, -5.7},   // 500 Hz low pass
        {0.0f, 8000.0, -40.0, -25.0}, {1.0f, 100.0, -40.0, -25.0}, // 2 kHz high pass
        {1.0f, 8000.0, -9.0, -5.7},
    };
    for (const auto& c : cases)
    {
        auto dsp = makeDelay ({250.0f, 0.5f, false, c.tone, 1.0f}, sampleRate);
        const auto n = 4 * 12000;
        auto left = sine (c.frequencyHz, sampleRate, n, 0.5);
        // The tone lasts 12000 samples, exactly the 250 ms delay at 48 kHz, so neighbouring echoes
        // touch but never overlap and each can be measured alone.
        std::fill (left.begin() + 12000, left.end(), 0.0f);
        auto right = left;
        processInBlocks (*dsp, left, right);
        // Echo 1 fills 12000..24000 unfiltered, echo 2 fills 24000..36000.
        const auto first = amplitudeAt (left, 14000, 8000, c.frequencyHz, sampleRate);
        // Measuring starts 2000 samples into the echo, after the filter has settled, and stops
        // 2000 samples before its end.
        const auto second = amplitudeAt (left, 26000, 8000, c.frequencyHz, sampleRate);
        EXPECT_NEAR (toDb (first / 0.5), 0.0, 0.05) << c.tone << " " << c.frequencyHz;
        const auto secondDb = toDb (second / 0.5);
        EXPECT_GE (secondDb, c.minDb) << c.tone << " " << c.frequencyHz;
        EXPECT_LE (secondDb, c.maxDb) << c.tone << " " << c.frequencyHz;
    }
}

TEST (DelayDsp, ShortVectorsKeepConstructionValues)
{
    // Construction: no time set yet, feedback 0.35, mix 0.3.
    auto dsp = createEffectDsp ("delay");
    dsp->prepare (48000.0);
    const auto defaults = findEffectSpec ("delay")->defaultValues();
    // Only 6 of the 7 values are passed, so mix is the one left out. With mix 0.3 the dry share at
    // sample 0 is 1 - 0.3 = 0.7.
    dsp->setParameters (defaults.data(), 6);
    const auto out = impulseThrough (*dsp, 256);
    EXPECT_FLOAT_EQ (out.left[0], 0.7f);
}

// A reset leaves the old echoes in the lines: none of them may come back, at any delay, before the
// lines wrap or after, nor when the delay glides across the old history.
TEST (DelayDsp, ResetPlaysAsAFreshKernel)
{
    constexpr double rate = 8000.0;
    // 9.5 s is more than twice the longest delay of 4 s, so the run goes well past the point where
    // the lines wrap.
    const int n = (int) (9.5 * rate);
    for (const auto& settings :
         {DelaySettings{3990.0f, 0.9f, false, 0.5f, 1.0f}, DelaySettings{1.0f, 0.95f, true, 0.8f, 0.7f},
          DelaySettings{2500.0f, 0.6f, true, 0.2f, 0.5f}})
    {
        auto used = makeDelay (settings, rate);
        // Six seconds of loud signal outlast the 4 s maximum delay, so old sound is left at every
        // delay the kernel can reach.
        auto loud = sine (330.0, rate, (int) (6.0 * rate), 0.9);
        auto loudRight = loud;
        processInBlocks (*used, loud, loudRight);
        used->reset();

        auto fresh = makeDelay (settings, rate);
        const float later[7]{1.0f,          6.0f, 40.0f, settings.feedback, settings.pingPong ? 1.0f : 0.0f,
                             settings.tone, 1.0f};
        Output a{sine (50.0, rate, n, 0.2), sine (70.0, rate, n, 0.2)};
        auto b = a;
        for (int start = 0; start < n; start += 256)
        {
            // The change comes at sample 15360, or 1.92 s. With the 3990 ms setting the read point
            // still lies before the reset, so gliding to 40 ms sweeps it across the old history.
            if (start == 256 * 60)
            {
                used->setParameters (later, 7);
                fresh->setParameters (later, 7);
            }
            const auto count = std::min (256, n - start);
            used->process (a.left.data() + start, a.right.data() + start, count);
            fresh->process (b.left.data() + start, b.right.data() + start, count);
        }
        // The comparison is bit for bit, so the faintest leftover of the old echoes shows up.
        EXPECT_EQ (a.left, b.left) << settings.timeMs;
        EXPECT_EQ (a.right, b.right) << settings.timeMs;
    }
}
} // namespace tonekiln::lab
