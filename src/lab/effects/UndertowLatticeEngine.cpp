/*
 * Runs a six-line feedback delay reverb in short runs of samples. runLineFrame hands processRun
 * the diffused input and the line outputs y; processRun mixes them, blends in the pitch shifters,
 * filters and damps the result, then leaves the next line inputs in f and the stereo output in
 * outL and outR. updateCoefficients turns the smoothed settings into delay requests and decay
 * gains. prepare has to come first, since it sets the sample rate those designs rest on.
 */
#include "UndertowLatticeEngine.h"

#include "UndertowLanes.h"
#include "UndertowSaturation.h"

namespace Undertow
{
namespace
{
constexpr float baseDelayMs[] = {80.0f, 110.0f, 140.0f, 170.0f, 210.0f, 250.0f};
constexpr float lfoStartPhase[] = {0.17f, 1.21f, 2.08f, 3.33f, 4.47f, 5.61f};
constexpr float lfoRateHz[] = {0.06f, 0.09f, 0.12f, 0.15f, 0.18f, 0.21f};
constexpr float diffuserLeftHz[] = {650.0f, 1300.0f};
constexpr float diffuserRightHz[] = {720.0f, 1450.0f};
// 1 / sqrt(3): an output sums three lines, and three uncorrelated signals of equal level add up to
// sqrt(3) times one of them.
constexpr float outputScale = 0.57735026f;
} // namespace

LatticeEngine::LatticeEngine() : NetworkEngine (2) {}

void LatticeEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (spec.sampleRate, 1.0);
    // The splits depend on the sample rate too, which the comparisons in updateCoefficients don't
    // look at, so the remembered settings are dropped here.
    designed = {};
    fifthShifter.prepare (spec.sampleRate, 0.125f);
    octaveShifter.prepare (spec.sampleRate, 0.625f);
    fifthShifter.setRatio (std::exp2 (7.0f / 12.0f));
    octaveShifter.setRatio (2.0f);
    prepareSmoothers();

    lines.prepareLines (sampleRate);

    for (int i = 0; i < numLines; ++i)
    {
        lines.setLfoPhase (i, lfoStartPhase[i]);
        lines.setLfoRate (i, lfoRateHz[i], sampleRate);
        LineAllpass section;
        designLineAllpass (section, sampleRate, 1200.0f + 150.0f * (float) i, 0.5f);
        lineAllpass.setCoefficients (i, section);
    }

    designDiffusers (diffuserLeftHz, diffuserRightHz, 0.65f);
    applySize (0.5f);

    // Must come before updateCoefficients, which derives the decay gains from the current delays,
    // not the requested ones.
    lines.snapToRequested();

    updateCoefficients (0.5f, 0.5f, 0.5f);
    reset();
}

void LatticeEngine::reset()
{
    lines.resetLines();

    clearDiffusers();

    lineAllpass.clearState();
    damping.clearState();

    fifthShifter.reset();
    octaveShifter.reset();
    updateCounter = 0;
}

void LatticeEngine::applySize (float size) noexcept
{
    // Runs from 0.6 at size 0 through 1.3 at 0.5 to 2.0 at 1.
    const auto scale = juce::jlimit (0.0f, 1.0f, size) * 1.4f + 0.6f;

    for (int i = 0; i < numLines; ++i)
        lines.requestDelay (i, baseDelayMs[i], scale, sampleRate);
}

void LatticeEngine::updateCoefficients (float size, float tone, float lowDecay) noexcept
{
    applySize (size);

    // The decay times and splits are redesigned only when a setting has moved; the band gains
    // follow the modulated line lengths at every update.
    if (size != designed.size || tone != designed.tone || lowDecay != designed.lowDecay)
    {
        // Seconds to fall by 60 dB: 0.75 at size 0, about 3.7 at 0.5 and 18 at 1. The high band
        // equals this at tone 0.6, the low band at lowDecay 0.5.
        midT60 = 0.75f * std::pow (24.0f, juce::jlimit (0.0f, 1.0f, size));
        highT60 = juce::jlimit (0.2f, 30.0f, midT60 * std::exp2 ((tone - 0.6f) * 1.7f));
        lowT60 = juce::jlimit (0.25f, 30.0f, midT60 * std::exp2 ((lowDecay - 0.5f) * 1.2f));
    }

    if (tone != designed.tone || lowDecay != designed.lowDecay)
    {
        DampingFilter splits;
        designDampingSplits (splits, sampleRate, lowDecay * 130.0f + 110.0f, tone * 11000.0f + 3000.0f);

        for (int i = 0; i < numLines; ++i)
            damping.setSplits (i, splits);
    }

    // Stored after both comparisons; any earlier and a moved setting would look unchanged.
    designed = {size, tone, lowDecay, 0.0f};

    float seconds[numLines];

    // A line's loss per pass has to match its length for all lines to decay together: 0.1 s
    // against a 3 s decay needs 2 dB. The floor of one sample keeps the time above zero.
    for (int i = 0; i < numLines; ++i)
        seconds[i] = std::max (lines.currentDelay (i), 1.0f) / (float) sampleRate;

    damping.setDecayGains (seconds, numLines, lowT60, midT60, highT60);
}

void LatticeEngine::updateShimmer (float character, float freeze) noexcept
{
    if (character == shimmer.character && freeze == shimmer.freeze)
        return;

    shimmer.character = character;
    shimmer.freeze = freeze;
    const auto c = juce::jlimit (0.0f, 1.0f, character);

    if (c != shimmerCharacter)
    {
        shimmerCharacter = c;
        // Peaks at Character 0.45 and is back at about 0 from 0.9 on, so the fifth gives way to
        // the octave.
        shimmerBell = std::sin (juce::MathConstants<float>::pi * juce::jlimit (0.0f, 1.0f, c / 0.9f));
    }

    // The octave stays at exactly 0 up to Character 0.3, then follows a smoothstep: 0.65 gives b =
    // 0.5 and an amount of 0.2 when unfrozen. A full freeze takes both amounts to 0.
    const auto b = juce::jlimit (0.0f, 1.0f, (c - 0.3f) / 0.7f);
    const auto k = 1.0f - freeze;
    shimmer.fifthAmount = 0.36f * shimmerBell * k;
    shimmer.octaveAmount = 0.4f * b * b * (3.0f - 2.0f * b) * k;
}

void LatticeEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    runLineFrame (
        context, lines,
        [this] (const Smoothed& smoothed) { updateCoefficients (smoothed.size, smoothed.tone, smoothed.lowDecay); },
        [] (const Smoothed&) { return 0.01f; },
        [this] (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                float (*f)[numLines], float* outL, float* outR, int run)
        { processRun (dL, dR, smoothed, y, f, outL, outR, run); });
}

void LatticeEngine::processRun (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                                float (*f)[numLines], float* outL, float* outR, int run) noexcept
{
    // Each stage runs through the whole run before the next: within a run no line's input is read
    // back, so only each section's own sample order matters.
    float h[maxRun][bankLanes], d[maxRun][bankLanes];

    for (int s = 0; s < run; ++s)
    {
        const auto* ys = y[s];
        auto* hs = h[s];
        // Householder reflection about a vector of alternating signs, which keeps the energy: y =
        // {1, 0, 0, 0, 0, 0} gives m = 1/3 and h = {2/3, 1/3, -1/3, 1/3, -1/3, 1/3}, whose squares
        // sum to 1.
        const auto m = (ys[0] - ys[1] + ys[2] - ys[3] + ys[4] - ys[5]) / 3.0f;

        for (int i = 0; i < numLines; ++i)
            hs[i] = (i % 2 == 0) ? ys[i] - m : ys[i] + m;

        // h starts uninitialised, and the filter banks below read all eight lanes.
        for (int i = numLines; i < bankLanes; ++i)
            hs[i] = 0.0f;

        updateShimmer (smoothed[s].character, smoothed[s].freeze);
        const auto fifthAmount = shimmer.fifthAmount, octaveAmount = shimmer.octaveAmount;
        // Both shifters run every sample; their taps are read only when they are blended in (an
        // amount of 0 leaves h as it is, as h is never a negative zero).
        const auto fifthShifts = fifthShifter.advance (hs[0]);
        const auto octaveShifts = octaveShifter.advance (hs[3]);

        // The shifter was fed the unblended value above. While advance() reports no shift, the
        // line's own value fills in for the tap, so the level holds.
        if (fifthAmount != 0.0f)
            hs[0] = (1.0f - fifthAmount) * hs[0] + fifthAmount * (fifthShifts ? fifthShifter.output() : hs[0]);

        if (octaveAmount != 0.0f)
            hs[3] = (1.0f - octaveAmount) * hs[3] + octaveAmount * (octaveShifts ? octaveShifter.output() : hs[3]);
    }

    lineAllpass.processRun (h[0], run);
    damping.processRun (h[0], d[0], run);

    if (tonekiln::lab::nativeWideVectors)
        feedbackNative (dL, dR, smoothed, h, d, f, run);
    else
        feedbackLanes (dL, dR, smoothed, h, d, f, run);

    // The outputs tap y, before mixing and shimmer: even lines go left, odd lines right.
    for (int s = 0; s < run; ++s)
    {
        outL[s] = (y[s][0] - y[s][2] + y[s][4]) * outputScale;
        outR[s] = (y[s][1] - y[s][3] + y[s][5]) * outputScale;
    }
}

TK_NATIVE_WIDE void LatticeEngine::feedbackNative (const float* dL, const float* dR, const Smoothed* smoothed,
                                                   const float (*h)[bankLanes], const float (*d)[bankLanes],
                                                   float (*f)[numLines], int run) const noexcept
{
    feedbackLanes (dL, dR, smoothed, h, d, f, run);
}

// Forced inline so that feedbackNative gets its own copy of this body, built under that function's
// attributes.
[[gnu::always_inline]] inline void LatticeEngine::feedbackLanes (const float* dL, const float* dR,
                                                                 const Smoothed* smoothed, const float (*h)[bankLanes],
                                                                 const float (*d)[bankLanes], float (*f)[numLines],
                                                                 int run) const noexcept
{
    // Lines 0 to 2 take the left input, 3 to 5 the right; the two spare lanes none.
    for (int s = 0; s < run; ++s)
    {
        const auto fz = smoothed[s].freeze;
        // Input stops at once when frozen is set, even while the fade fz is still under way;
        // otherwise fz = 0.25 gives 0.165.
        const auto inputGain = 0.22f * (frozen ? 0.0f : 1.0f - fz);
        const auto left = inputGain * dL[s], right = inputGain * dR[s], none = inputGain * 0.0f;
        float feedback[bankLanes];
        saturatedFeedback (h[s], d[s], WideLanes{left, left, left, right, right, right, none, none}, fz, feedback);
        // Rows of f hold six values, so the two spare lanes are dropped here.
        std::copy (feedback, feedback + numLines, f[s]);
    }
}
} // namespace Undertow
