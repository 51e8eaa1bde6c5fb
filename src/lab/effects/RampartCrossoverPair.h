#pragma once

// Two of RAMPART's crossover sections for both channels in the four lanes of one register: lanes
// 0 and 1 are the first section's left and right, lanes 2 and 3 the second's. Each lane computes
// exactly what CrossoverBiquad does for its channel. Real-time: allocation-free.

#include "RampartCrossover.h"
#include "UndertowLanes.h"

namespace tonekiln::lab::rampart
{
class CrossoverPair
{
public:
    using Lanes = Undertow::Lanes;

    /** Takes the coefficients and states of the two sections; second may be null (its lanes then
        run the first's coefficients on states that are thrown away). */
    void load (const CrossoverBiquad& first, const CrossoverBiquad* second) noexcept
    {
        const auto& other = second != nullptr ? *second : first;
        b0 = Lanes{first.b0, first.b0, other.b0, other.b0};
        b1 = Lanes{first.b1, first.b1, other.b1, other.b1};
        b2 = Lanes{first.b2, first.b2, other.b2, other.b2};
        a1 = Lanes{first.a1, first.a1, other.a1, other.a1};
        a2 = Lanes{first.a2, first.a2, other.a2, other.a2};
        s1 = Lanes{first.leftS1, first.rightS1, other.leftS1, other.rightS1};
        s2 = Lanes{first.leftS2, first.rightS2, other.leftS2, other.rightS2};
    }

    /** Takes new coefficients after a redesign; the states run on. */
    void loadCoefficients (const CrossoverBiquad& first, const CrossoverBiquad* second) noexcept
    {
        const auto states1 = s1, states2 = s2;
        load (first, second);
        s1 = states1;
        s2 = states2;
    }

    /** Writes the states back into the sections. */
    void store (CrossoverBiquad& first, CrossoverBiquad* second) const noexcept
    {
        first.leftS1 = s1[0];
        first.rightS1 = s1[1];
        first.leftS2 = s2[0];
        first.rightS2 = s2[1];

        if (second != nullptr)
        {
            second->leftS1 = s1[2];
            second->rightS1 = s1[3];
            second->leftS2 = s2[2];
            second->rightS2 = s2[3];
        }
    }

    Lanes process (Lanes x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    Lanes b0{}, b1{}, b2{}, a1{}, a2{}, s1{}, s2{};
};
} // namespace tonekiln::lab::rampart
