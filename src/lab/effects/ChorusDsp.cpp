/*
 * Delays each channel by a time that a sine sweeps around a base value, and mixes the result with
 * the input. For each sample both lines are read, then input plus feedback is written at the
 * shared writeIndex, then the output replaces the input. prepare sizes the lines and must come
 * first, as process returns at once while they are empty.
 */
#include "ChorusDsp.h"

#include <algorithm>
#include <cmath>

#include "DelayLineRead.h"
#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
void ChorusDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = std::max (4, 4 + (int) (0.12 * sampleRate));
    leftLine.assign ((size_t) length, 0.0f);
    rightLine.assign ((size_t) length, 0.0f);
    reset();
}

void ChorusDsp::reset()
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0;
}

void ChorusDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    rate = values[0];
    depth = values[1];
    delayMs = values[2];
    feedback = values[3];
    width = values[4];
    mix = values[5];
}

void ChorusDsp::process (float* left, float* right, int numSamples)
{
    const auto length = (int) leftLine.size();
    if (length == 0)
        return;

    constexpr auto twoPi = 2.0 * 3.14159265358979323846;
    const auto phaseStep = twoPi * (double) rate / sampleRate;
    const auto widthOffset = 3.14159265358979323846 * (double) width;
    const auto base = (double) delayMs * sampleRate / 1000.0;
    const auto swing = (double) depth * 10.0 * sampleRate / 1000.0;
    auto* lineL = leftLine.data();
    auto* lineR = rightLine.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gL = std::sin (phase);
        const auto gR = std::sin (phase + widthOffset);
        phase += phaseStep;
        // One subtraction is enough while rate stays at or below the sample rate.
        if (phase > twoPi)
            phase -= twoPi;

        // At 48 kHz with depth 0.35 and delayMs 7, base is 336 and swing 168, so the delay sweeps
        // 168 to 504 samples. A swing larger than base would go below zero; the floor of 1 keeps
        // the read behind writeIndex, whose slot is not yet written for this sample.
        const auto wetL = readDelayLine (lineL, length, writeIndex, std::max (1.0, gL * swing + base));
        const auto wetR = readDelayLine (lineR, length, writeIndex, std::max (1.0, gR * swing + base));

        auto inL = feedback * wetL + left[i];
        auto inR = feedback * wetR + right[i];
        flushTiny (inL);
        flushTiny (inR);
        lineL[writeIndex] = inL;
        lineR[writeIndex] = inR;
        if (++writeIndex >= length)
            writeIndex = 0;

        left[i] = (1.0f - mix) * left[i] + mix * wetL;
        right[i] = (1.0f - mix) * right[i] + mix * wetR;
    }
}
} // namespace tonekiln::lab
