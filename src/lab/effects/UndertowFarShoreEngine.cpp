/*
 * Builds a reverb tail from eight modulated delay lines whose outputs are mixed, filtered and fed
 * back. process() gives runLineFrame() its callbacks: updateCoefficients() turns smoothed settings
 * into line lengths, decay gains, rotations and all-pass sections, while processRun() takes the
 * line outputs y, writes the feedback into f and forms the stereo output from y. These steps share
 * the filter states and the cached settings in designed, so prepare() has to come first: it sets
 * the sample rate that the designs depend on.
 */
#include "UndertowFarShoreEngine.h"

#include "UndertowLanes.h"
#include "UndertowSaturation.h"

namespace Undertow
{
namespace
{
constexpr float baseDelayMs[] = {40.0f, 55.0f, 70.0f, 90.0f, 110.0f, 130.0f, 160.0f, 190.0f};
constexpr float lfoPhaseOffset[] = {0.11f, -0.07f, 0.05f, -0.13f, 0.09f, -0.03f, 0.15f, -0.17f};
constexpr float allpassSpread[] = {-0.2f, -0.13f, -0.07f, -0.02f, 0.03f, 0.08f, 0.14f, 0.2f};
constexpr float diffuserLeftHz[] = {480.0f, 620.0f, 830.0f, 1130.0f};
constexpr float diffuserRightHz[] = {530.0f, 710.0f, 970.0f, 1270.0f};
// One over the square root of 8, which makes the eight-way transform orthogonal: the mixing itself
// neither adds nor removes energy, so the later stages decide the decay.
constexpr float hadamardScale = 0.35355338f;

/** One butterfly stage within each lane group: lane pairs (k, k ^ distance) become (a + b, a - b),
    as swapped + lane x sign, which is the same sum and difference. */
Lanes butterflyPairs (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 1, 0, 3, 2) + x * Lanes{1.0f, -1.0f, 1.0f, -1.0f};
}

// The same step at lane distance two: (a, b, c, d) becomes (a + c, b + d, a - c, b - d). Where
// butterflyPairs() has turned (1, 2, 3, 4) into (3, -1, 7, -1), this gives (10, -2, -4, 0).
Lanes butterflyHalves (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 2, 3, 0, 1) + x * Lanes{1.0f, 1.0f, -1.0f, -1.0f};
}

/** Rotates the lane pairs (0, 1) and (2, 3): a' = a c - b s, b' = b c + a s. */
Lanes rotatePairs (Lanes x, float c, float s) noexcept
{
    return x * splat (c) + __builtin_shufflevector (x, x, 1, 0, 3, 2) * Lanes{-s, s, -s, s};
}

/** Rotates the lane pairs (0, 2) and (1, 3). */
Lanes rotateHalves (Lanes x, float c, float s) noexcept
{
    return x * splat (c) + __builtin_shufflevector (x, x, 2, 3, 0, 1) * Lanes{-s, -s, s, s};
}
} // namespace

FarShoreEngine::FarShoreEngine() : NetworkEngine (4) {}

void FarShoreEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (spec.sampleRate, 1.0);
    // Coefficients cached for an earlier sample rate no longer hold, so the remembered settings
    // are dropped before anything is designed.
    designed = {};
    prepareSmoothers();

    lines.prepareLines (sampleRate);

    for (int i = 0; i < numLines; ++i)
    {
        lines.setLfoPhase (i, (float) i * juce::MathConstants<float>::pi / 4.0f + lfoPhaseOffset[i]);
        lines.setLfoRate (i, 0.05f + 0.02f * (float) i, sampleRate);
    }

    lineAllpass.clearState();
    damping.clearState();

    designDiffusers (diffuserLeftHz, diffuserRightHz, 0.7f);
    applySize (0.5f);

    // The requested lengths are made current before updateCoefficients() runs, because its decay
    // gains are worked out from currentDelay().
    lines.snapToRequested();

    updateCoefficients (0.5f, 0.5f, 0.5f, 0.0f);
    reset();
}

// Clears the signal history but leaves designed, the rotations and the decay times alone, so the
// next block goes on with the same settings.
void FarShoreEngine::reset()
{
    lines.resetLines();

    clearDiffusers();

    lineAllpass.clearState();
    damping.clearState();

    updateCounter = 0;
}

void FarShoreEngine::applySize (float size) noexcept
{
    const auto scale = juce::jlimit (0.0f, 1.0f, size) * 1.5f + 0.5f;

    for (int i = 0; i < numLines; ++i)
        lines.requestDelay (i, baseDelayMs[i], scale, sampleRate);
}

void FarShoreEngine::updateCoefficients (float size, float tone, float lowDecay, float character) noexcept
{
    applySize (size);

    // Everything but the band gains depends on the settings alone and is redesigned only when
    // one of them has moved; the gains follow the modulated line lengths at every update.
    if (size != designed.size || tone != designed.tone || lowDecay != designed.lowDecay)
    {
        // Rises exponentially from 0.65 s at size 0 through about 3.95 s at 0.5 to 24 s at 1.
        midT60 = 0.65f * std::pow (36.923077f, juce::jlimit (0.0f, 1.0f, size));
        // A tone of 0.65 gives the highs the same decay as the mids, and a lowDecay of 0.5 does so
        // for the lows. The limits do take hold: at full size and lowDecay 1, 24 x 2^0.75 is about
        // 40.4 s, held to 40.
        highT60 = juce::jlimit (0.2f, 40.0f, midT60 * std::exp2 ((tone - 0.65f) * 1.8f));
        lowT60 = juce::jlimit (0.25f, 40.0f, midT60 * std::exp2 ((lowDecay - 0.5f) * 1.5f));
    }

    if (tone != designed.tone || lowDecay != designed.lowDecay)
    {
        // The splits are the same for every line, so one filter is designed and copied into all
        // lanes. Size is not tested here because it moves only the decay times and lengths.
        DampingFilter splits;
        designDampingSplits (splits, sampleRate, lowDecay * 140.0f + 120.0f, tone * 10000.0f + 2000.0f);

        for (int i = 0; i < numLines; ++i)
            damping.setSplits (i, splits);
    }

    const auto c = juce::jlimit (0.0f, 1.0f, character);

    if (c != designed.character)
    {
        // The angles grow to 30 and 18 degrees at full Character, the second with its square; at
        // zero both rotations are the identity and leave the plain Hadamard mix.
        rotate1Cos = std::cos (c * juce::MathConstants<float>::pi / 6.0f);
        rotate1Sin = std::sin (c * juce::MathConstants<float>::pi / 6.0f);
        rotate2Cos = std::cos (c * c * juce::MathConstants<float>::pi / 10.0f);
        rotate2Sin = std::sin (c * c * juce::MathConstants<float>::pi / 10.0f);

        for (int i = 0; i < numLines; ++i)
        {
            LineAllpass section;
            designLineAllpass (section, sampleRate, (1.0f + c * allpassSpread[i]) * (900.0f + 120.0f * (float) i),
                               0.5f + 1.5f * c);
            lineAllpass.setCoefficients (i, section);
            lines.setLfoRate (i, (0.05f + 0.02f * (float) i) * (1.0f + 1.25f * c), sampleRate);
        }
    }

    // Stored only after all the comparisons above, which need the previous settings; Character is
    // kept in its clamped form, as it was compared.
    designed = {size, tone, lowDecay, c};

    float seconds[numLines];

    for (int i = 0; i < numLines; ++i)
        seconds[i] = std::max (lines.currentDelay (i), 1.0f) / (float) sampleRate;

    // A line of 0.05 s with a 3 s decay gets 10^(-3 x 0.05 / 3), about 0.891 per pass.
    damping.setDecayGains (seconds, numLines, lowT60, midT60, highT60);
}

void FarShoreEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    runLineFrame (
        context, lines,
        [this] (const Smoothed& smoothed)
        { updateCoefficients (smoothed.size, smoothed.tone, smoothed.lowDecay, smoothed.character); },
        [] (const Smoothed& smoothed) { return 0.01f + 0.015f * smoothed.character * smoothed.character; },
        [this] (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                float (*f)[numLines], float* outL, float* outR, int run)
        { processRun (dL, dR, smoothed, y, f, outL, outR, run); });
}

void FarShoreEngine::processRun (const float* dL, const float* dR, const Smoothed* smoothed, const float (*y)[numLines],
                                 float (*f)[numLines], float* outL, float* outR, int run) noexcept
{
    // Each stage runs through the whole run before the next: within a run no line's input is read
    // back, so only each section's own sample order matters.
    float v[maxRun][numLines], d[maxRun][numLines];
    const auto scale = splat (hadamardScale);

    for (int s = 0; s < run; ++s)
    {
        // The Sylvester-ordered Hadamard transform (entry k, j = (-1)^popcount(k & j)) as three
        // butterfly stages, scaled, then the two rotations.
        const auto low = butterflyHalves (butterflyPairs (loadLanes (y[s])));
        const auto high = butterflyHalves (butterflyPairs (loadLanes (y[s] + 4)));
        // The third butterfly joins the two groups: their sum fills lanes 0 to 3 and their
        // difference lanes 4 to 7. The rotations then act inside each group.
        storeLanes (v[s],
                    rotateHalves (rotatePairs ((low + high) * scale, rotate1Cos, rotate1Sin), rotate2Cos, rotate2Sin));
        storeLanes (v[s] + 4,
                    rotateHalves (rotatePairs ((low - high) * scale, rotate1Cos, rotate1Sin), rotate2Cos, rotate2Sin));
    }

    // The all-pass works in place, but damping writes to d, because the feedback stage needs both
    // the undamped v and the damped values.
    lineAllpass.processRun (v[0], run);
    damping.processRun (v[0], d[0], run);

    if (tonekiln::lab::nativeWideVectors)
        feedbackNative (dL, dR, smoothed, v, d, f, run);
    else
        feedbackLanes (dL, dR, smoothed, v, d, f, run);

    for (int s = 0; s < run; ++s)
    {
        outL[s] = (y[s][0] - y[s][1] + y[s][2] - y[s][3]) * 0.5f;
        outR[s] = (y[s][4] - y[s][5] + y[s][6] - y[s][7]) * 0.5f;
    }
}

TK_NATIVE_WIDE void FarShoreEngine::feedbackNative (const float* dL, const float* dR, const Smoothed* smoothed,
                                                    const float (*v)[numLines], const float (*d)[numLines],
                                                    float (*f)[numLines], int run) const noexcept
{
    feedbackLanes (dL, dR, smoothed, v, d, f, run);
}

[[gnu::always_inline]] inline void FarShoreEngine::feedbackLanes (const float* dL, const float* dR,
                                                                  const Smoothed* smoothed, const float (*v)[numLines],
                                                                  const float (*d)[numLines], float (*f)[numLines],
                                                                  int run) const noexcept
{
    // Lines 0 to 3 take the left input, 4 to 7 the right.
    for (int s = 0; s < run; ++s)
    {
        const auto fz = smoothed[s].freeze;
        // The input fades out as freeze rises, to 0.125 at a freeze of 0.5, and frozen forces it
        // to exactly zero whatever the smoothed value has reached.
        const auto inputGain = 0.25f * (frozen ? 0.0f : 1.0f - fz);
        const auto left = inputGain * dL[s], right = inputGain * dR[s];
        saturatedFeedback (v[s], d[s], WideLanes{left, left, left, left, right, right, right, right}, fz, f[s]);
    }
}
} // namespace Undertow
