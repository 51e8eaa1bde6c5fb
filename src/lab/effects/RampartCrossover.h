#pragma once

// The second-order sections of RAMPART's Linkwitz-Riley band split: Butterworth low-pass, high-pass
// and all-pass designs, processed per channel in transposed direct form II. Real-time: processing
// and design allocate nothing.

#include <algorithm>
#include <cmath>

namespace tonekiln::lab::rampart
{
struct CrossoverBiquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float leftS1 = 0.0f, leftS2 = 0.0f, rightS1 = 0.0f, rightS2 = 0.0f;

    enum class Shape
    {
        lowPass,
        highPass,
        allPass
    };

    /** Sets the coefficients for a Q of 1/sqrt(2); the states are kept. */
    void design (Shape shape, float frequency, double sampleRate) noexcept
    {
        const auto rate = (float) std::max (sampleRate, 1.0);
        const auto f = std::clamp (frequency, 20.0f, 0.45f * rate);
        const auto w = 2.0f * 3.14159265358979f * f / rate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / std::sqrt (2.0f);
        const auto a0 = 1.0f + alpha;

        a1 = -2.0f * cosW / a0;
        a2 = (1.0f - alpha) / a0;

        switch (shape)
        {
            case Shape::lowPass:
                b0 = b2 = (1.0f - cosW) * 0.5f / a0;
                b1 = (1.0f - cosW) / a0;
                break;
            case Shape::highPass:
                b0 = b2 = (1.0f + cosW) * 0.5f / a0;
                b1 = -(1.0f + cosW) / a0;
                break;
            case Shape::allPass:
                b0 = (1.0f - alpha) / a0;
                b1 = -2.0f * cosW / a0;
                b2 = 1.0f;
                break;
        }
    }

    void clearState() noexcept { leftS1 = leftS2 = rightS1 = rightS2 = 0.0f; }

    float processLeft (float x) noexcept { return processOne (x, leftS1, leftS2); }
    float processRight (float x) noexcept { return processOne (x, rightS1, rightS2); }

private:
    float processOne (float x, float& s1, float& s2) const noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace tonekiln::lab::rampart
