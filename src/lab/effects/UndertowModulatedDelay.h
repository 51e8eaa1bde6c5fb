#pragma once

// One feedback line of a reverb network: a delay line whose base delay glides to each new request
// and swings with a slow sine LFO. Real-time: everything but prepareLine() is allocation-free.

#include "UndertowDelayLine.h"
#include "UndertowLfoSine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Undertow
{
struct ModulatedDelay
{
    /** Sizes the line for 3 seconds at the engine's rate. */
    void prepareLine (double sampleRate) { line.prepare ((int) (3.0 * sampleRate)); }

    void requestDelay (float milliseconds, float scale, double sampleRate) noexcept
    {
        requestedDelay = milliseconds * 0.001f * scale * (float) sampleRate;
        delaySmoothed.setTargetValue (requestedDelay);
    }

    void snapToRequested() noexcept { delaySmoothed.setCurrentAndTargetValue (requestedDelay); }

    /** This sample's line output; while frozen the delay and the LFO hold still. Call before write(). */
    float read (float depth, bool frozen, float sampleRate) noexcept
    {
        if (! frozen)
        {
            const auto base = delaySmoothed.getNextValue();
            lfoPhase += lfoRateHz * juce::MathConstants<float>::twoPi / sampleRate;

            if (lfoPhase >= juce::MathConstants<float>::twoPi)
                lfoPhase -= juce::MathConstants<float>::twoPi;

            currentDelay = std::max (1.0f, base + base * depth * lfoSine (lfoPhase));
        }

        line.setDelay (currentDelay);
        return line.pop();
    }

    void write (float x) noexcept { line.push (x); }

    void resetLine() noexcept
    {
        line.reset();
        currentDelay = std::max (delaySmoothed.getCurrentValue(), 1.0f);
    }

    DelayLine line;
    juce::SmoothedValue<float> delaySmoothed;
    float requestedDelay = 0.0f;
    float currentDelay = 1.0f;
    float lfoPhase = 0.0f;
    float lfoRateHz = 0.0f;
};
} // namespace Undertow
