#pragma once

// The 512-point complex forward transform of RAMPART's spectrum analysis: radix-2 in place on
// separate real and imaginary arrays, the first two stages as one radix-4 pass and the others four
// butterflies at a time. Real-time: the tables are built at construction; perform() allocates nothing.

#include <array>

namespace tonekiln::lab
{
class RampartFft
{
public:
    static constexpr int size = 512;

    RampartFft();

    /** Transforms the frame (real, imag) in place: X[k] = sum of x[n] e^(-2 pi i k n / 512). */
    void perform (float* real, float* imag) const noexcept;

private:
    // The index pairs (i, j), i < j, that bit reversal swaps.
    std::array<short, size> swapFirst{};
    std::array<short, size> swapSecond{};
    int swapCount = 0;
    // The twiddles of the stages with half sizes 4, 8, ... 256, one after the other.
    std::array<float, size> twiddleReal{};
    std::array<float, size> twiddleImag{};
};
} // namespace tonekiln::lab
