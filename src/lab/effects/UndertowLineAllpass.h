#pragma once

// The second-order all-pass section in each feedback line of a reverb network (direct form I).
// Real-time: allocation-free.

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "UndertowLanes.h"

namespace Undertow
{
struct LineAllpass
{
    float process (float x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearState() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

/** The all-pass sections of every line of a network, stored lane by lane so one sample of four
    lines is processed at once; lane i computes what LineAllpass does. */
template <int numLines> struct LineAllpassBank
{
    static_assert (numLines % 4 == 0, "the lanes go four at a time");

    void setCoefficients (int i, const LineAllpass& section) noexcept
    {
        b0[i] = section.b0;
        b1[i] = section.b1;
        b2[i] = section.b2;
        a1[i] = section.a1;
        a2[i] = section.a2;
    }

    void clearState() noexcept
    {
        for (int i = 0; i < numLines; ++i)
            x1[i] = x2[i] = y1[i] = y2[i] = 0.0f;
    }

    /** Replaces each line's value in each of run rows of numLines values by its section's
        output, sample after sample; the state stays in registers through the run, and the groups
        of four lines go side by side so their recursions overlap. */
    void processRun (float* rows, int run) noexcept
    {
        constexpr int groups = numLines / 4;
        Lanes c0[groups], c1[groups], c2[groups], d1[groups], d2[groups], px1[groups], px2[groups], py1[groups],
            py2[groups];

        for (int g = 0; g < groups; ++g)
        {
            const auto i = 4 * g;
            c0[g] = loadLanes (b0 + i), c1[g] = loadLanes (b1 + i), c2[g] = loadLanes (b2 + i);
            d1[g] = loadLanes (a1 + i), d2[g] = loadLanes (a2 + i);
            px1[g] = loadLanes (x1 + i), px2[g] = loadLanes (x2 + i);
            py1[g] = loadLanes (y1 + i), py2[g] = loadLanes (y2 + i);
        }

        for (int s = 0; s < run; ++s)
        {
            for (int g = 0; g < groups; ++g)
            {
                auto* row = rows + s * numLines + 4 * g;
                const auto x = loadLanes (row);
                const auto y = c0[g] * x + c1[g] * px1[g] + c2[g] * px2[g] - d1[g] * py1[g] - d2[g] * py2[g];
                px2[g] = px1[g];
                px1[g] = x;
                py2[g] = py1[g];
                py1[g] = y;
                storeLanes (row, y);
            }
        }

        for (int g = 0; g < groups; ++g)
        {
            const auto i = 4 * g;
            storeLanes (x1 + i, px1[g]);
            storeLanes (x2 + i, px2[g]);
            storeLanes (y1 + i, py1[g]);
            storeLanes (y2 + i, py2[g]);
        }
    }

    float b0[numLines]{}, b1[numLines]{}, b2[numLines]{}, a1[numLines]{}, a2[numLines]{};
    float x1[numLines]{}, x2[numLines]{}, y1[numLines]{}, y2[numLines]{};
};

/** Designs an all-pass centred on frequency; the state is left alone. */
inline void designLineAllpass (LineAllpass& section, double sampleRate, float frequency, float q) noexcept
{
    const auto fs = (float) std::max (sampleRate, 1.0);
    const auto f = std::clamp (frequency, 20.0f, 0.49f * fs);
    const auto w = juce::MathConstants<float>::twoPi * f / fs;
    const auto alpha = std::sin (w) / (2.0f * std::max (q, 0.05f));
    const auto a0 = 1.0f + alpha;
    section.b0 = (1.0f - alpha) / a0;
    section.b1 = -2.0f * std::cos (w) / a0;
    section.b2 = 1.0f;
    section.a1 = -2.0f * std::cos (w) / a0;
    section.a2 = (1.0f - alpha) / a0;
}
} // namespace Undertow
