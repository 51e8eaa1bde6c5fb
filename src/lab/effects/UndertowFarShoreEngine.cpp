#include "UndertowFarShoreEngine.h"

#include "UndertowFlushTiny.h"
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
constexpr float hadamardScale = 0.35355338f;

/** The Sylvester-ordered Hadamard transform of eight values (entry k, j = (-1)^popcount(k & j)),
    as three butterfly stages, scaled. */
void hadamard8 (const float* y, float* v, float scale) noexcept
{
    const float a[8] = {y[0] + y[1], y[0] - y[1], y[2] + y[3], y[2] - y[3],
                        y[4] + y[5], y[4] - y[5], y[6] + y[7], y[6] - y[7]};
    const float b[8] = {a[0] + a[2], a[1] + a[3], a[0] - a[2], a[1] - a[3],
                        a[4] + a[6], a[5] + a[7], a[4] - a[6], a[5] - a[7]};

    for (int i = 0; i < 4; ++i)
    {
        v[i] = (b[i] + b[i + 4]) * scale;
        v[i + 4] = (b[i] - b[i + 4]) * scale;
    }
}

void rotate (float& a, float& b, float c, float s) noexcept
{
    const auto a0 = a;
    a = a0 * c - b * s;
    b = b * c + a0 * s;
}
} // namespace

FarShoreEngine::FarShoreEngine() : NetworkEngine (4) {}

void FarShoreEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (spec.sampleRate, 1.0);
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

    lines.snapToRequested();

    updateCoefficients (0.5f, 0.5f, 0.5f, 0.0f);
    reset();
}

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
        midT60 = 0.65f * std::pow (36.923077f, juce::jlimit (0.0f, 1.0f, size));
        highT60 = juce::jlimit (0.2f, 40.0f, midT60 * std::exp2 ((tone - 0.65f) * 1.8f));
        lowT60 = juce::jlimit (0.25f, 40.0f, midT60 * std::exp2 ((lowDecay - 0.5f) * 1.5f));
    }

    if (tone != designed.tone || lowDecay != designed.lowDecay)
    {
        DampingFilter splits;
        designDampingSplits (splits, sampleRate, lowDecay * 140.0f + 120.0f, tone * 10000.0f + 2000.0f);

        for (int i = 0; i < numLines; ++i)
            damping.setSplits (i, splits);
    }

    const auto c = juce::jlimit (0.0f, 1.0f, character);

    if (c != designed.character)
    {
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

    designed = {size, tone, lowDecay, c};

    for (int i = 0; i < numLines; ++i)
    {
        const auto t = std::max (lines.currentDelay (i), 1.0f) / (float) sampleRate;
        damping.setGains (i, decayGain (t, lowT60), decayGain (t, midT60), decayGain (t, highT60));
    }
}

void FarShoreEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    runLineFrame (
        context, lines,
        [this] (const Smoothed& smoothed)
        { updateCoefficients (smoothed.size, smoothed.tone, smoothed.lowDecay, smoothed.character); },
        [] (const Smoothed& smoothed) { return 0.01f + 0.015f * smoothed.character * smoothed.character; },
        [this] (float xL, float xR, const Smoothed& smoothed, const float* y, float* f, float& outL, float& outR)
        { processSample (xL, xR, smoothed, y, f, outL, outR); });
}

void FarShoreEngine::processSample (float xL, float xR, const Smoothed& smoothed, const float* y, float* f, float& outL,
                                    float& outR) noexcept
{
    const auto fz = smoothed.freeze;
    const auto dL = diffuseLeft (xL);
    const auto dR = diffuseRight (xR);
    float v[numLines];
    hadamard8 (y, v, hadamardScale);

    rotate (v[0], v[1], rotate1Cos, rotate1Sin);
    rotate (v[2], v[3], rotate1Cos, rotate1Sin);
    rotate (v[4], v[5], rotate1Cos, rotate1Sin);
    rotate (v[6], v[7], rotate1Cos, rotate1Sin);
    rotate (v[0], v[2], rotate2Cos, rotate2Sin);
    rotate (v[1], v[3], rotate2Cos, rotate2Sin);
    rotate (v[4], v[6], rotate2Cos, rotate2Sin);
    rotate (v[5], v[7], rotate2Cos, rotate2Sin);

    const auto crossfade = juce::jlimit (0.0f, 1.0f, fz);
    const auto inputGain = 0.25f * (frozen ? 0.0f : 1.0f - fz);
    const float input[numLines] = {dL, dL, dL, dL, dR, dR, dR, dR};
    float d[numLines];
    lineAllpass.process (v);
    damping.process (v, d);

    for (int j = 0; j < numLines; ++j)
    {
        const auto u = v[j];
        const auto z = d[j] + (u - d[j]) * crossfade;
        const auto s = tanhApprox (z);
        f[j] = s + (z - s) * fz;
        f[j] += inputGain * input[j];
        f[j] = flushTiny (f[j]);
    }

    outL = (y[0] - y[1] + y[2] - y[3]) * 0.5f;
    outR = (y[4] - y[5] + y[6] - y[7]) * 0.5f;
}
} // namespace Undertow
