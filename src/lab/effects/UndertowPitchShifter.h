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

    float process (float x) noexcept;

private:
    float tap (float delay) const noexcept;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> ratio{1.0f};
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
    float phase = 0.0f;
    float startPhase = 0.0f;
    float minDelay = 0.0f;
    float maxDelay = 0.0f;
};
} // namespace Undertow
