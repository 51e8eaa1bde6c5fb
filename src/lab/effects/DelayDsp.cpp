#include "DelayDsp.h"

#include <algorithm>
#include <cmath>

#include "DelayLineRead.h"
#include "KernelValues.h"

namespace tonekiln::lab
{
void DelayDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = std::max (4, 8 + (int) (4.0 * sampleRate));
    leftLine.assign ((size_t) length, 0.0f);
    rightLine.assign ((size_t) length, 0.0f);
    reset();
}

void DelayDsp::reset()
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writeIndex = 0;
    lowLeft = lowRight = highLeft = highRight = 0.0f;
    smoothedDelay = targetDelay;
}

void DelayDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    targetDelay = sampleRate * (double) std::clamp (values[2], 1.0f, maxTimeMs) / 1000.0;
    if (smoothedDelay <= 0.0)
        smoothedDelay = targetDelay;

    feedback = values[3];
    pingPong = values[4] >= 0.5f;
    tone = values[5];
    mix = values[6];

    constexpr auto twoPi = 2.0 * 3.14159265358979323846;
    const auto lowCorner = tone < 0.5f ? 500.0 + 15000.0 * (double) tone : 0.45 * sampleRate;
    lowPassCoefficient = (float) (1.0 - std::exp (-twoPi * lowCorner / sampleRate));
    if (tone > 0.5f)
    {
        const auto highCorner = 20.0 + 3960.0 * ((double) tone - 0.5);
        highPassCoefficient = (float) (1.0 - std::exp (-twoPi * highCorner / sampleRate));
    }
    else
    {
        highPassCoefficient = 0.0f;
    }
}

void DelayDsp::process (float* left, float* right, int numSamples)
{
    const auto length = (int) leftLine.size();
    if (length == 0)
        return;

    const auto a = std::exp (-1.0 / (0.06 * sampleRate));
    const auto highPass = highPassCoefficient > 0.0f;
    auto* lineL = leftLine.data();
    auto* lineR = rightLine.data();

    for (int i = 0; i < numSamples; ++i)
    {
        smoothedDelay += (targetDelay - smoothedDelay) * (1.0 - a);
        const auto tapL = readDelayLine (lineL, length, writeIndex, smoothedDelay);
        const auto tapR = readDelayLine (lineR, length, writeIndex, smoothedDelay);

        lowLeft += (tapL - lowLeft) * lowPassCoefficient;
        lowRight += (tapR - lowRight) * lowPassCoefficient;
        auto fbL = lowLeft;
        auto fbR = lowRight;
        if (highPass)
        {
            highLeft += (lowLeft - highLeft) * highPassCoefficient;
            highRight += (lowRight - highRight) * highPassCoefficient;
            fbL = lowLeft - highLeft;
            fbR = lowRight - highRight;
        }

        const auto inL = left[i];
        const auto inR = right[i];
        auto writeL = pingPong ? (inL + inR) * 0.5f + feedback * fbR : inL + feedback * fbL;
        auto writeR = pingPong ? feedback * fbL : inR + feedback * fbR;
        flushTiny (writeL);
        flushTiny (writeR);
        lineL[writeIndex] = writeL;
        lineR[writeIndex] = writeR;
        if (++writeIndex >= length)
            writeIndex = 0;

        left[i] = inL + (tapL - inL) * mix;
        right[i] = inR + (tapR - inR) * mix;
    }

    flushTiny (lowLeft);
    flushTiny (lowRight);
    flushTiny (highLeft);
    flushTiny (highRight);
}
} // namespace tonekiln::lab
