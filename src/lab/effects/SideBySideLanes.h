#pragma once

// Kernels run side by side: the left and right samples of two kernels as the four 64-bit lanes of
// one GCC vector (first kernel's left and right, then the second's), each lane with the arithmetic
// of one channel of one kernel (see NativeWideVectors.h for the builds such loops get).

#include "EffectDsp.h"
#include "NativeWideVectors.h"
#include "lab/effects/catalogue/KernelValues.h"

#include <emmintrin.h>

namespace tonekiln::lab
{
using KernelPairLanes = double __attribute__ ((vector_size (32)));
using KernelPairMask = long long __attribute__ ((vector_size (32)));
using KernelPairFloats = float __attribute__ ((vector_size (16)));

/** Kernels that go side by side at most. */
inline constexpr int sideBySideKernels = 8;

// Wide vectors go by reference, so that none crosses a call boundary in either build.

/** The first kernel's value in lanes 0 and 1, the second's in 2 and 3. */
inline void pairLanes (double first, double second, KernelPairLanes& out) noexcept
{
    out = KernelPairLanes{first, first, second, second};
}

/** Two kernels' stereo states as one vector. */
inline void pairLanes (SamplePair first, SamplePair second, KernelPairLanes& out) noexcept
{
    out = KernelPairLanes{first[0], first[1], second[0], second[1]};
}

/** Four floats widened, half by half in registers (the compiler's own widening of the whole goes
    through memory). */
inline void widenPairLanes (KernelPairFloats v, KernelPairLanes& out) noexcept
{
    using Half = double __attribute__ ((vector_size (16)));
    const auto low = (Half) _mm_cvtps_pd ((__m128) v);
    const auto high = (Half) _mm_cvtps_pd (_mm_movehl_ps ((__m128) v, (__m128) v));
    out = __builtin_shufflevector (low, high, 0, 1, 2, 3);
}

/** Sample i of both kernels' channels, widened. */
inline void loadPairLanes (const float* const* lefts, const float* const* rights, int i, KernelPairLanes& out) noexcept
{
    widenPairLanes (KernelPairFloats{lefts[0][i], rights[0][i], lefts[1][i], rights[1][i]}, out);
}

/** toOutputSample on every lane. */
inline KernelPairFloats toOutputFloats (const KernelPairLanes& v) noexcept
{
    const auto magnitude = (KernelPairLanes) ((KernelPairMask) v & 0x7fffffffffffffffLL);
    return __builtin_convertvector((KernelPairLanes) ((KernelPairMask) v & ~(magnitude < 1.0e-30)), KernelPairFloats);
}

/** Stores sample i of both kernels' channels. */
inline void storePairLanes (float* const* lefts, float* const* rights, int i, KernelPairFloats out) noexcept
{
    lefts[0][i] = out[0];
    rights[0][i] = out[1];
    lefts[1][i] = out[2];
    rights[1][i] = out[3];
}

/** Kernels of one class that go together, with a block of silence to stand in for the channels
    of the kernels short of whole pairs. */
template <typename Kernel> struct SideBySideGroup
{
    Kernel* kernels[sideBySideKernels];
    float* lefts[sideBySideKernels];
    float* rights[sideBySideKernels];
    int count = 0;
    float silence[EffectDsp::maxBlockSamples]{};

    void add (Kernel* kernel, float* left, float* right) noexcept
    {
        kernels[count] = kernel;
        lefts[count] = left;
        rights[count] = right;
        ++count;
    }
};
} // namespace tonekiln::lab
