#pragma once

// A two-tap delay-line pitch shifter: two read taps sweep through the delay half a sweep apart and
// are crossfaded with a raised cosine, so one fades in while the other jumps back.
// Real-time: process() and setRatio() never allocate.

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

namespace Undertow
{
class PitchShifter
{
public:
    /** Allocates the delay for rate and sets the ratio to unison with a 50 ms glide. */
    void prepare (double rate, float startPhase);

    /** Clears the delay and restarts the sweep; the ratio is kept. */
    void reset() noexcept;

    /** Glides the pitch ratio (clamped to 0.5 .. 2) to a new value. */
    void setRatio (float newRatio) noexcept { ratio.setTargetValue (juce::jlimit (0.5f, 2.0f, newRatio)); }

    float process (float x) noexcept { return advance (x) ? output() : x; }

    /** The state change of process(): stores x and moves the sweep on. True when the ratio is
        away from unison, so that process() would return output() rather than x. */
    bool advance (float x) noexcept
    {
        if (buffer.empty() || size <= 1)
            return false;

        buffer[(size_t) writeIndex] = x;

        if (++writeIndex == size)
            writeIndex = 0;

        const auto rt = ratio.getNextValue();
        const auto d = std::abs (1.0f - rt);

        if (d < 0.000001f)
            return false;

        phase += d / span();

        if (phase >= 1.0f)
            phase -= 1.0f;

        pitchUp = rt > 1.0f;
        return true;
    }

    /** The crossfaded taps at the sweep position the last advance() reached. */
    float output() const noexcept;

private:
    // Defined here so that both taps of output() are inlined.
    float tap (float delay) const noexcept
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

    float span() const noexcept { return std::max (maxDelay - minDelay, 1.0f); }

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> ratio{1.0f};
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
    float phase = 0.0f;
    float startPhase = 0.0f;
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
    bool pitchUp = false;
};
} // namespace Undertow
