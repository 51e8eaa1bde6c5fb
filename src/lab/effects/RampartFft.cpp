/*
 * Computes the transform by decimation in time: bit reversal reorders the input, then butterflies
 * of doubling span merge short transforms until one covers the whole frame. The constructor builds
 * the swap pairs and twiddle tables, and perform only reads them, working entirely in the caller's
 * arrays. Both walk the stages in the same order, so the twiddles are consumed front to back.
 */
#include "RampartFft.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace tonekiln::lab
{
namespace
{
using Lanes = float __attribute__ ((vector_size (16)));

// Copying through memcpy puts no alignment demand on the caller's arrays.
Lanes load (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

void store (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}
} // namespace

RampartFft::RampartFft()
{
    // Must stay the base-2 logarithm of size: 2^9 = 512.
    constexpr int bits = 9;
    for (int i = 0; i < size; ++i)
    {
        int reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((i >> b) & 1) << (bits - 1 - b);
        // Taking each pair once matters, as a second swap would undo the first. Index 1 pairs with
        // 256, while 0 and other palindromes stay put.
        if (i < reversed)
        {
            swapFirst[(size_t) swapCount] = (short) i;
            swapSecond[(size_t) swapCount] = (short) reversed;
            ++swapCount;
        }
    }

    size_t at = 0;
    // The stages need 4 + 8 + ... + 256 = 508 entries, which fit the 512 of each table.
    for (int half = 4; half < size; half *= 2)
        for (int j = 0; j < half; ++j, ++at)
        {
            const auto angle = -3.14159265358979323846 * j / half;
            twiddleReal[at] = (float) std::cos (angle);
            twiddleImag[at] = (float) std::sin (angle);
        }
}

void RampartFft::perform (float* real, float* imag) const noexcept
{
    for (int k = 0; k < swapCount; ++k)
    {
        const auto i = swapFirst[(size_t) k], j = swapSecond[(size_t) k];
        std::swap (real[i], real[j]);
        std::swap (imag[i], imag[j]);
    }

    // Half sizes 1 and 2: the twiddles are 1 and -i.
    for (int g = 0; g < size; g += 4)
    {
        const auto r0 = real[g] + real[g + 1], i0 = imag[g] + imag[g + 1];
        const auto r1 = real[g] - real[g + 1], i1 = imag[g] - imag[g + 1];
        const auto r2 = real[g + 2] + real[g + 3], i2 = imag[g + 2] + imag[g + 3];
        const auto r3 = real[g + 2] - real[g + 3], i3 = imag[g + 2] - imag[g + 3];
        real[g] = r0 + r2;
        imag[g] = i0 + i2;
        real[g + 2] = r0 - r2;
        imag[g + 2] = i0 - i2;
        // Multiplying (r3, i3) by -i gives (i3, -r3), so this twiddle costs only a swap and a
        // sign.
        real[g + 1] = r1 + i3;
        imag[g + 1] = i1 - r3;
        real[g + 3] = r1 - i3;
        imag[g + 3] = i1 + r3;
    }

    const auto* wr = twiddleReal.data();
    const auto* wi = twiddleImag.data();
    for (int half = 4; half < size; half *= 2)
    {
        for (int g = 0; g < size; g += 2 * half)
            for (int j = 0; j < half; j += 4)
            {
                auto* ur = real + g + j;
                auto* ui = imag + g + j;
                const auto cr = load (wr + j), ci = load (wi + j);
                const auto vr = load (ur + half), vi = load (ui + half);
                // The upper half is multiplied by its twiddles before either half is stored,
                // because both results need the old values.
                const auto tr = vr * cr - vi * ci;
                const auto ti = vr * ci + vi * cr;
                const auto ar = load (ur), ai = load (ui);
                store (ur, ar + tr);
                store (ui, ai + ti);
                store (ur + half, ar - tr);
                store (ui + half, ai - ti);
            }
        // Moves to the next stage's twiddles, which start right after the half entries just used.
        wr += half;
        wi += half;
    }
}
} // namespace tonekiln::lab
