/*
 * Makes pitch-shifted output by mixing two moving, interpolated reads of the delay buffer.
 * prepare() comes before any shifting, since it sizes the buffer and sets the delay range.
 * advance() then moves phase, from which output() works out both delays without changing state.
 */
#include "UndertowPitchShifter.h"

#include "UndertowLfoSine.h"

namespace Undertow
{
void PitchShifter::prepare (double rate, float newStartPhase)
{
    sampleRate = rate > 1.0 ? rate : 44100.0;
    maxDelay = (float) (0.08 * sampleRate);
    minDelay = (float) (0.01 * sampleRate);
    size = std::max ((int) std::ceil (maxDelay) + 2, 64);
    buffer.assign ((size_t) size, 0.0f);
    writeIndex = 0;
    startPhase = newStartPhase - std::floor (newStartPhase);
    phase = startPhase;
    ratio.reset (sampleRate, 0.05);
    ratio.setCurrentAndTargetValue (1.0f);
}

void PitchShifter::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    phase = startPhase;
    writeIndex = 0;
}

float PitchShifter::output() const noexcept
{
    const auto span = this->span();
    auto q = phase + 0.5f;

    if (q >= 1.0f)
        q -= 1.0f;

    // Raising the pitch shortens the delay as the phase grows: at ratio 1.5 it falls by half a
    // sample per sample, so the tap reads 1.5 times as fast.
    const auto delayA = pitchUp ? maxDelay - span * q : minDelay + span * q;
    const auto delayB = pitchUp ? maxDelay - span * phase : minDelay + span * phase;

    const auto tapA = tap (delayA);
    const auto tapB = tap (delayB);
    // cos (2 pi phase) = sin (2 pi phase + pi / 2), folded back into the sine's range.
    auto angle = juce::MathConstants<float>::twoPi * phase + juce::MathConstants<float>::halfPi;

    if (angle >= juce::MathConstants<float>::twoPi)
        angle -= juce::MathConstants<float>::twoPi;

    // Tap B jumps at phase 0, where w is 0; tap A jumps at 0.5, where w is 1.
    const auto w = (1.0f - lfoSine (angle)) * 0.5f;
    return tapB * w + tapA * (1.0f - w);
}
} // namespace Undertow
