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

float PitchShifter::process (float x) noexcept
{
    if (buffer.empty() || size <= 1)
        return x;

    buffer[(size_t) writeIndex] = x;

    if (++writeIndex == size)
        writeIndex = 0;

    const auto rt = ratio.getNextValue();
    const auto d = std::abs (1.0f - rt);

    if (d < 0.000001f)
        return x;

    const auto span = std::max (maxDelay - minDelay, 1.0f);
    phase += d / span;

    if (phase >= 1.0f)
        phase -= 1.0f;

    auto q = phase + 0.5f;

    if (q >= 1.0f)
        q -= 1.0f;

    const auto pitchUp = rt > 1.0f;
    const auto delayA = pitchUp ? maxDelay - span * q : minDelay + span * q;
    const auto delayB = pitchUp ? maxDelay - span * phase : minDelay + span * phase;

    const auto tapA = tap (delayA);
    const auto tapB = tap (delayB);
    // cos (2 pi phase) = sin (2 pi phase + pi / 2), folded back into the sine's range.
    auto angle = juce::MathConstants<float>::twoPi * phase + juce::MathConstants<float>::halfPi;

    if (angle >= juce::MathConstants<float>::twoPi)
        angle -= juce::MathConstants<float>::twoPi;

    const auto w = (1.0f - lfoSine (angle)) * 0.5f;
    return tapB * w + tapA * (1.0f - w);
}

float PitchShifter::tap (float delay) const noexcept
{
    // The delay lies within the buffer, so one wrap at most brings p into 0 .. size; a p that
    // rounds up to size on the way wraps to 0.
    auto p = (float) writeIndex - delay;

    if (p < 0.0f)
        p += (float) size;

    if (p >= (float) size)
        p -= (float) size;

    auto i0 = (int) p; // p is not negative, so truncation is the floor
    const auto frac = p - (float) i0;

    if (i0 >= size)
        i0 = 0;

    const auto i1 = i0 + 1 == size ? 0 : i0 + 1;
    const auto a = buffer[(size_t) i0];
    return a + (buffer[(size_t) i1] - a) * frac;
}
} // namespace Undertow
