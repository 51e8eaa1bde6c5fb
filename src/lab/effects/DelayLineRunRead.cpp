/*
 * Interpolates a run of samples from two delay lines, four at a time, in two passes. The first
 * finds the slot and fraction of each position in double precision and checks that the slots are
 * consecutive. The second loads neighbouring samples straight from both lines and blends them.
 * Outputs are written only after the check has passed, so on false a caller can run its own loop
 * over untouched buffers.
 */
#include "DelayLineRunRead.h"

#include <cstring>

#include "EffectDsp.h"
#include "NativeWideVectors.h"

namespace tonekiln::lab
{
namespace
{
using Positions = double __attribute__ ((vector_size (32)));
using Slots = int __attribute__ ((vector_size (16)));
using Fractions = float __attribute__ ((vector_size (16)));

/** readDelayLinePairRun into taps (interleaved) or into outL and outR. */
template <bool interleaved>
[[gnu::always_inline]] inline bool readRun (const float* lineL, const float* lineR, int writeIndex, double held,
                                            DelayLinePairTap* taps, float* outL, float* outR, int n) noexcept
{
    // This fixed array is what limits n to maxBlockSamples; a longer run would write past its end.
    float fractions[EffectDsp::maxBlockSamples];
    // Truncation finds the lower slot only because the position is not negative. With writeIndex
    // 100 and held 10.25 the position is 89.75, so first is 89 and the fraction is 0.75.
    const auto first = (int) ((double) writeIndex - held);
    auto expected = Slots{first, first + 1, first + 2, first + 3};
    Slots apart{};
    int s = 0;
    for (; s + 4 <= n; s += 4)
    {
        const auto at = writeIndex + s;
        const auto position = Positions{(double) at, (double) (at + 1), (double) (at + 2), (double) (at + 3)} - held;
        const auto slot = __builtin_convertvector(position, Slots);
        // A lane that differs compares as all ones, so the OR remembers a mismatch without a
        // branch. A fraction just under 1 can round up to the next whole slot as the position
        // grows.
        apart |= slot != expected;
        expected += 4;
        // The whole part is subtracted in double before narrowing: a float near 100000 has steps
        // of 1/128, too coarse for a fraction.
        const auto fraction = __builtin_convertvector(position - __builtin_convertvector(slot, Positions), Fractions);
        std::memcpy (fractions + s, &fraction, sizeof (fraction));
    }
    for (; s < n; ++s)
    {
        const auto position = (double) (writeIndex + s) - held;
        const auto slot = (int) position;
        apart[0] |= slot != first + s;
        fractions[s] = (float) (position - (double) slot);
    }
    if ((apart[0] | apart[1] | apart[2] | apart[3]) != 0)
        return false;

    // The furthest sample read is slot first + n. A held delay of at least 1 keeps that at or
    // below writeIndex + n - 1, inside the line.
    const auto* l = lineL + first;
    const auto* r = lineR + first;
    s = 0;
    for (; s + 4 <= n; s += 4)
    {
        Fractions l0, l1, r0, r1, f;
        std::memcpy (&l0, l + s, sizeof (l0));
        std::memcpy (&l1, l + s + 1, sizeof (l1));
        std::memcpy (&r0, r + s, sizeof (r0));
        std::memcpy (&r1, r + s + 1, sizeof (r1));
        std::memcpy (&f, fractions + s, sizeof (f));
        const auto left = l0 + (l1 - l0) * f;
        const auto right = r0 + (r1 - r0) * f;
        if constexpr (interleaved)
        {
            // Indices 0 to 3 pick from left and 4 to 7 from right, giving L0 R0 L1 R1 here and L2
            // R2 L3 R3 in high, the member order of DelayLinePairTap.
            const auto low = __builtin_shufflevector (left, right, 0, 4, 1, 5);
            const auto high = __builtin_shufflevector (left, right, 2, 6, 3, 7);
            std::memcpy (taps + s, &low, sizeof (low));
            std::memcpy (taps + s + 2, &high, sizeof (high));
        }
        else
        {
            std::memcpy (outL + s, &left, sizeof (left));
            std::memcpy (outR + s, &right, sizeof (right));
        }
    }
    for (; s < n; ++s)
    {
        const auto left = l[s] + (l[s + 1] - l[s]) * fractions[s];
        const auto right = r[s] + (r[s + 1] - r[s]) * fractions[s];
        if constexpr (interleaved)
            taps[s] = {left, right};
        else
            outL[s] = left, outR[s] = right;
    }
    return true;
}

template <bool interleaved>
bool readRunPlain (const float* lineL, const float* lineR, int writeIndex, double held, DelayLinePairTap* taps,
                   float* outL, float* outR, int n) noexcept
{
    return readRun<interleaved> (lineL, lineR, writeIndex, held, taps, outL, outR, n);
}

// The body is forced inline, so it is compiled under this function's own attributes; both callers
// enter here only when nativeWideVectors is set.
template <bool interleaved>
TK_NATIVE_WIDE bool readRunNative (const float* lineL, const float* lineR, int writeIndex, double held,
                                   DelayLinePairTap* taps, float* outL, float* outR, int n) noexcept
{
    return readRun<interleaved> (lineL, lineR, writeIndex, held, taps, outL, outR, n);
}
} // namespace

bool readDelayLinePairRun (const float* lineL, const float* lineR, int writeIndex, double heldDelay,
                           DelayLinePairTap* taps, int n) noexcept
{
    return (nativeWideVectors ? readRunNative<true> : readRunPlain<true>) (lineL, lineR, writeIndex, heldDelay, taps,
                                                                           nullptr, nullptr, n);
}

bool readDelayLinePairRun (const float* lineL, const float* lineR, int writeIndex, double heldDelay, float* outL,
                           float* outR, int n) noexcept
{
    return (nativeWideVectors ? readRunNative<false> : readRunPlain<false>) (lineL, lineR, writeIndex, heldDelay,
                                                                             nullptr, outL, outR, n);
}
} // namespace tonekiln::lab
