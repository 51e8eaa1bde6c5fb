#include "UndertowLatticeEngine.h"

#include "UndertowFlushTiny.h"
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
constexpr float outputScale = 0.57735026f;
} // namespace

LatticeEngine::LatticeEngine() : NetworkEngine (2) {}

void LatticeEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (spec.sampleRate, 1.0);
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

    designed = {size, tone, lowDecay, 0.0f};

    for (int i = 0; i < numLines; ++i)
    {
        const auto t = std::max (lines.currentDelay (i), 1.0f) / (float) sampleRate;
        damping.setGains (i, decayGain (t, lowT60), decayGain (t, midT60), decayGain (t, highT60));
    }
}

void LatticeEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    runLineFrame (
        context, lines,
        [this] (const Smoothed& smoothed) { updateCoefficients (smoothed.size, smoothed.tone, smoothed.lowDecay); },
        [] (const Smoothed&) { return 0.01f; },
        [this] (float xL, float xR, const Smoothed& smoothed, const float* y, float* f, float& outL, float& outR)
        { processSample (xL, xR, smoothed, y, f, outL, outR); });
}

void LatticeEngine::processSample (float xL, float xR, const Smoothed& smoothed, const float* y, float* f, float& outL,
                                   float& outR) noexcept
{
    const auto fz = smoothed.freeze;
    const auto dL = diffuseLeft (xL);
    const auto dR = diffuseRight (xR);
    const auto m = (y[0] - y[1] + y[2] - y[3] + y[4] - y[5]) / 3.0f;
    float h[bankLanes]{};

    for (int i = 0; i < numLines; ++i)
        h[i] = (i % 2 == 0) ? y[i] - m : y[i] + m;

    const auto c = juce::jlimit (0.0f, 1.0f, smoothed.character);

    if (c != shimmerCharacter)
    {
        shimmerCharacter = c;
        shimmerBell = std::sin (juce::MathConstants<float>::pi * juce::jlimit (0.0f, 1.0f, c / 0.9f));
    }

    const auto b = juce::jlimit (0.0f, 1.0f, (c - 0.3f) / 0.7f);
    const auto k = 1.0f - fz;
    const auto fifthAmount = 0.36f * shimmerBell * k;
    const auto octaveAmount = 0.4f * b * b * (3.0f - 2.0f * b) * k;
    h[0] = (1.0f - fifthAmount) * h[0] + fifthAmount * fifthShifter.process (h[0]);
    h[3] = (1.0f - octaveAmount) * h[3] + octaveAmount * octaveShifter.process (h[3]);

    const auto crossfade = juce::jlimit (0.0f, 1.0f, fz);
    const auto inputGain = 0.22f * (frozen ? 0.0f : 1.0f - fz);
    const float input[bankLanes] = {dL, dL, dL, dR, dR, dR, 0.0f, 0.0f};
    float d[bankLanes], feedback[bankLanes];
    lineAllpass.process (h);
    damping.process (h, d);

    for (int j = 0; j < bankLanes; ++j)
    {
        const auto u = h[j];
        const auto z = d[j] + (u - d[j]) * crossfade;
        const auto s = tanhApprox (z);
        feedback[j] = s + (z - s) * fz;
        feedback[j] += inputGain * input[j];
        feedback[j] = flushTiny (feedback[j]);
    }

    std::copy (feedback, feedback + numLines, f);

    outL = (y[0] - y[2] + y[4]) * outputScale;
    outR = (y[1] - y[3] + y[5]) * outputScale;
}
} // namespace Undertow
