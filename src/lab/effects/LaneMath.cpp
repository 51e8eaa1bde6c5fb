/*
 * Computes exponentials, base-2 logarithms and powers of ten for four floats at a time or whole
 * arrays. Callers go through the functions table, which starts on the standard library and moves
 * to the AVX2 and FMA form during static initialisation if the processor has both and a
 * bit-for-bit comparison succeeds. The vector cores report in a mask which lanes they cover, and
 * the library recomputes the others. Because results are meant to equal the library's to the last
 * bit, constants, grouping and fused steps below cannot be rearranged even where algebra would
 * allow it.
 */
#include "LaneMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

namespace tonekiln::lab::laneMath
{
namespace
{
// The library's algorithms (a table lookup and a short polynomial in double precision, from the
// ARM optimized routines) with its constants; every multiply-add below is one fused operation
// where the library's fused build has one, in the same order.
constexpr double log2InvC[16] = {
    0x1.661ec79f8f3bep+0, 0x1.571ed4aaf883dp+0, 0x1.49539f0f010b0p+0, 0x1.3c995b0b80385p+0,
    0x1.30d190c8864a5p+0, 0x1.25e227b0b8ea0p+0, 0x1.1bb4a4a1a343fp+0, 0x1.12358f08ae5bap+0,
    0x1.0953f419900a7p+0, 0x1.0000000000000p+0, 0x1.e608cfd9a47acp-1, 0x1.ca4b31f026aa0p-1,
    0x1.b2036576afce6p-1, 0x1.9c2d163a1aa2dp-1, 0x1.886e6037841edp-1, 0x1.767dcf5534862p-1,
};
// Entries pair by index with log2InvC: one holds 1 / c for a point c in the interval, the other
// log2 (c). Entry 9 is c = 1 with logarithm 0, so arguments near 1 pick up no table error.
constexpr double log2LogC[16] = {
    -0x1.efec65b963019p-2, -0x1.b0b6832d4fca4p-2, -0x1.7418b0a1fb77bp-2, -0x1.39de91a6dcf7bp-2, -0x1.01d9bf3f2b631p-2,
    -0x1.97c1d1b3b7af0p-3, -0x1.2f9e393af3c9fp-3, -0x1.960cbbf788d5cp-4, -0x1.a6f9db6475fcep-5, 0.0,
    0x1.338ca9f24f53dp-4,  0x1.476a9543891bap-3,  0x1.e840b4ac4e4d2p-3,  0x1.40645f0c6651cp-2,  0x1.88e9c2c1b9ff8p-2,
    0x1.ce0a44eb17bccp-2,
};
constexpr double log2Poly[4] = {-0x1.712b6f70a7e4dp-2, 0x1.ecabf496832e0p-2, -0x1.715479ffae3dep-1,
                                0x1.715475f35c8b8p+0};

// 2^(i/32) with i << 47 taken off its bits, so adding k << 47 for k = 32 m + i gives 2^(k/32).
constexpr uint64_t expTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr double powLog2Poly[5] = {0x1.27616c9496e0bp-2, -0x1.71969a075c67ap-2, 0x1.ec70a6ca7baddp-2,
                                   -0x1.7154748bef6c8p-1, 0x1.71547652ab82bp+0};
// Adding this rounds a double to a multiple of 1/32, because neighbouring doubles near 1.5 x 2^47
// are 1/32 apart. The integer k of k/32 then sits in the sum's low bits.
constexpr double exp2Shift = 0x1.8p+47;
constexpr double exp2Poly[3] = {0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1};
// This is 32 / ln 2, so the exponential works in units of 1/32 of an octave; expShift accordingly
// rounds to whole numbers, and expPoly is exp2Poly rescaled for a remainder 32 times larger.
constexpr double expInvLn2N = 0x1.71547652b82fep+5;
constexpr double expShift = 0x1.8p+52;
constexpr double expPoly[3] = {0x1.c6af84b912394p-20, 0x1.ebfce50fac4f3p-13, 0x1.62e42ff0c52d6p-6};

Lanes libraryExp (Lanes x) noexcept
{
    return Lanes{std::exp (x[0]), std::exp (x[1]), std::exp (x[2]), std::exp (x[3])};
}

Lanes libraryLog2 (Lanes x) noexcept
{
    return Lanes{std::log2 (x[0]), std::log2 (x[1]), std::log2 (x[2]), std::log2 (x[3])};
}

Lanes libraryPow10 (Lanes x) noexcept
{
    return Lanes{std::pow (10.0f, x[0]), std::pow (10.0f, x[1]), std::pow (10.0f, x[2]), std::pow (10.0f, x[3])};
}

// A count of zero or less writes nothing. The float overload of std::pow is chosen by the 10.0f,
// which matters for matching bits.
void libraryPow10Array (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::pow (10.0f, in[i]);
}

void libraryExpArray (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::exp (in[i]);
}

void libraryLog2Array (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = std::log2 (in[i]);
}

#if defined(__x86_64__)
// Enables the instructions for the marked functions alone, so the rest can run on any x86-64
// processor. Marked functions must not be reached before choose() has checked the processor.
#define TK_FUSED __attribute__ ((target ("avx2,fma")))

/** The lanes the vector path leaves to the library: those whose mask bit is clear. */
Lanes patch (Lanes computed, Lanes x, int regular, float (*library) (float)) noexcept
{
    // Bit n of regular stands for lane n: a mask of binary 1101 has lane 1 recomputed from its
    // original argument.
    for (int lane = 0; lane < 4; ++lane)
        if ((regular & (1 << lane)) == 0)
            computed[lane] = library (x[lane]);

    return computed;
}

float libraryExpOne (float x) noexcept
{
    return std::exp (x);
}

float libraryLog2One (float x) noexcept
{
    return std::log2 (x);
}

float libraryPow10One (float x) noexcept
{
    return std::pow (10.0f, x);
}

/** The logarithm that the library's power function takes of 10, in double precision. */
double powLog2Of10() noexcept
{
    // 10 = 2^3 x 1.25; 1.25 falls in the interval of table entry 13, shared with the logarithm.
    const auto r = std::fma (1.25, log2InvC[13], -1.0);
    // The 3 is the exponent of 10. r is about 0.0063 and the table logarithm about 0.3129, and the
    // polynomial brings the sum to about 3.32193. std::fma rounds once even without fused
    // hardware, so this may run before the processor check.
    const auto y0 = 3.0 + log2LogC[13];
    const auto y = std::fma (r, powLog2Poly[0], powLog2Poly[1]);
    const auto p = std::fma (r, powLog2Poly[2], powLog2Poly[3]);
    const auto r2 = r * r;
    const auto q = std::fma (r2, p, std::fma (r, powLog2Poly[4], y0));
    return std::fma (y, r2 * r2, q);
}

// This has to be defined ahead of formChosen: initialisers in one file run in order of definition,
// and the comparison made there already uses this value through fusedPow10().
const double log2Of10 = powLog2Of10();

TK_FUSED inline __m128 fusedExpCore (__m128 x, int& regular) noexcept
{
    // Arguments of magnitude 88 and above, infinities and NaN take the library's own path.
    const auto bits = _mm_castps_si128 (x);
    // The shift and mask drop the sign and keep the exponent with three mantissa bits. 88.0f has
    // the bits 0x42b00000, giving 0x42b, which exceeds 0x42a and clears that lane's bit.
    const auto top = _mm_and_si128 (_mm_srli_epi32 (bits, 20), _mm_set1_epi32 (0x7ff));
    regular = ~_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (top, _mm_set1_epi32 (0x42a)))) & 15;

    const auto invLn2N = _mm256_set1_pd (expInvLn2N);
    const auto shift = _mm256_set1_pd (expShift);
    const auto xd = _mm256_cvtps_pd (x);
    // For x = 1 the product is about 46.17, so k = 46 and r is about 0.17. With 46 = 32 + 14 the
    // result is 2 x 2^(14/32) x 2^(r/32), or 2.7085 x 1.0036 = 2.7183.
    const auto kd = _mm256_fmadd_pd (invLn2N, xd, shift);
    const auto ki = _mm256_castpd_si256 (kd);
    const auto r = _mm256_fmsub_pd (invLn2N, xd, _mm256_sub_pd (kd, shift));
    // The low five bits give the right index for negative k too, since the shift constant leaves k
    // in two's complement: k = -1 selects entry 31.
    const auto index = _mm256_and_si256 (ki, _mm256_set1_epi64x (31));
    const auto table = _mm256_mask_i64gather_epi64 (_mm256_setzero_si256(), (const long long*) expTable, index,
                                                    _mm256_set1_epi64x (-1), 8);
    // Shifting by 47 puts the whole octaves of k into the exponent field and its low five bits
    // just below, where the table entries have them already subtracted. Higher bits of ki fall off
    // the top.
    const auto s = _mm256_castsi256_pd (_mm256_add_epi64 (table, _mm256_slli_epi64 (ki, 47)));
    // The cubic for 2^(r/32) is evaluated as two pairs joined by r squared; another grouping would
    // round differently.
    const auto z = _mm256_fmadd_pd (r, _mm256_set1_pd (expPoly[0]), _mm256_set1_pd (expPoly[1]));
    const auto r2 = _mm256_mul_pd (r, r);
    auto y = _mm256_fmadd_pd (r, _mm256_set1_pd (expPoly[2]), _mm256_set1_pd (1.0));
    y = _mm256_fmadd_pd (z, r2, y);
    return _mm256_cvtpd_ps (_mm256_mul_pd (y, s));
}

TK_FUSED inline __m128 fusedPow10Core (__m128 x, int& regular) noexcept
{
    // Zero, infinite and NaN exponents and results beyond 2^126 either way take the library's path.
    const auto bits = _mm_castps_si128 (x);
    // Doubling drops the sign, and subtracting 1 wraps zero round to the largest unsigned value,
    // so one upper bound rejects zero, infinity and NaN together. SSE compares signed integers
    // only, hence the flipped top bit on both sides.
    const auto twice = _mm_add_epi32 (bits, bits);
    const auto ordinary =
        _mm_cmpgt_epi32 (_mm_set1_epi32 ((int) (0xfeffffffu ^ 0x80000000u)),
                         _mm_xor_si128 (_mm_sub_epi32 (twice, _mm_set1_epi32 (1)), _mm_set1_epi32 ((int) 0x80000000u)));
    const auto ylogx = _mm256_mul_pd (_mm256_cvtps_pd (x), _mm256_set1_pd (log2Of10));
    const auto magnitude =
        _mm256_and_si256 (_mm256_srli_epi64 (_mm256_castpd_si256 (ylogx), 47), _mm256_set1_epi64x (0xffff));
    // The 16 bits kept exclude the sign. 126.0 gives 0x80bf, so magnitudes from 126 up are large:
    // x = 38 yields about 126.2 and goes to the library, x = 37.9 yields about 125.9 and stays.
    const auto large = _mm256_cmpgt_epi64 (magnitude, _mm256_set1_epi64x (0x80be));
    // The 64-bit comparison fills both halves of a lane, so taking the even 32-bit elements
    // narrows it to four float-sized masks.
    const auto largeLanes =
        _mm256_castsi256_si128 (_mm256_permutevar8x32_epi32 (large, _mm256_setr_epi32 (0, 2, 4, 6, 0, 2, 4, 6)));
    regular = _mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (largeLanes, ordinary)));

    const auto shift = _mm256_set1_pd (exp2Shift);
    // For x = 1, ylogx is about 3.3219 and rounds to 106/32 = 3.3125, leaving r about 0.0094. As
    // 106 = 3 x 32 + 10, entry 10 is scaled by 2^3, and the polynomial lifts 9.935 to 10.
    const auto kd = _mm256_add_pd (ylogx, shift);
    const auto ki = _mm256_castpd_si256 (kd);
    const auto r = _mm256_sub_pd (ylogx, _mm256_sub_pd (kd, shift));
    const auto index = _mm256_and_si256 (ki, _mm256_set1_epi64x (31));
    const auto table = _mm256_mask_i64gather_epi64 (_mm256_setzero_si256(), (const long long*) expTable, index,
                                                    _mm256_set1_epi64x (-1), 8);
    const auto s = _mm256_castsi256_pd (_mm256_add_epi64 (table, _mm256_slli_epi64 (ki, 47)));
    const auto z = _mm256_fmadd_pd (r, _mm256_set1_pd (exp2Poly[0]), _mm256_set1_pd (exp2Poly[1]));
    const auto r2 = _mm256_mul_pd (r, r);
    auto y = _mm256_fmadd_pd (r, _mm256_set1_pd (exp2Poly[2]), _mm256_set1_pd (1.0));
    y = _mm256_fmadd_pd (z, r2, y);
    return _mm256_cvtpd_ps (_mm256_mul_pd (y, s));
}

TK_FUSED inline __m128 fusedLog2Core (__m128 x, int& regular) noexcept
{
    // Zero, negative and subnormal arguments, infinities and NaN take the library's own path.
    const auto bits = _mm_castps_si128 (x);
    // One subtraction serves both limits: zero and positive subnormals become negative, infinity
    // lands exactly on the excluded bound 0x7f000000, and negative arguments end up negative or
    // above it.
    const auto offset = _mm_sub_epi32 (bits, _mm_set1_epi32 (0x00800000));
    const auto inRange = _mm_and_si128 (_mm_cmpgt_epi32 (offset, _mm_set1_epi32 (-1)),
                                        _mm_cmpgt_epi32 (_mm_set1_epi32 (0x7f000000), offset));
    regular = _mm_movemask_ps (_mm_castsi128_ps (inRange));

    // Subtracting the bits of about 0.699 splits x into 2^k z with z from there to just under
    // twice that. For x = 10, k = 3, z = 1.25 and the index is 13; for x = 0.5 the arithmetic
    // shift gives k = -1 and z = 1.
    const auto tmp = _mm_sub_epi32 (bits, _mm_set1_epi32 (0x3f330000));
    const auto index = _mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15));
    const auto top = _mm_and_si128 (tmp, _mm_set1_epi32 ((int) 0xff800000u));
    const auto z = _mm256_cvtps_pd (_mm_castsi128_ps (_mm_sub_epi32 (bits, top)));
    const auto k = _mm256_cvtepi32_pd (_mm_srai_epi32 (tmp, 23));
    const auto all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const auto invC = _mm256_mask_i32gather_pd (_mm256_setzero_pd(), log2InvC, index, all, 8);
    const auto logC = _mm256_mask_i32gather_pd (_mm256_setzero_pd(), log2LogC, index, all, 8);

    // Fusing avoids rounding z x invC before the 1 is taken off, which would cost digits of the
    // small remainder.
    const auto r = _mm256_fmadd_pd (z, invC, _mm256_set1_pd (-1.0));
    const auto y0 = _mm256_add_pd (k, logC);
    auto y = _mm256_fmadd_pd (r, _mm256_set1_pd (log2Poly[1]), _mm256_set1_pd (log2Poly[2]));
    const auto r2 = _mm256_mul_pd (r, r);
    const auto p = _mm256_fmadd_pd (r, _mm256_set1_pd (log2Poly[3]), y0);
    y = _mm256_fmadd_pd (r2, _mm256_set1_pd (log2Poly[0]), y);
    y = _mm256_fmadd_pd (r2, y, p);

    // The library returns exactly 0 for 1.
    const auto one = _mm_cmpeq_epi32 (bits, _mm_set1_epi32 (0x3f800000));
    return _mm_andnot_ps (_mm_castsi128_ps (one), _mm256_cvtpd_ps (y));
}

TK_FUSED Lanes fusedExp (Lanes x) noexcept
{
    int regular;
    const auto y = (Lanes) fusedExpCore ((__m128) x, regular);
    // The mask is 15 when the core covered all four lanes, and the scalar detour is skipped.
    return regular == 15 ? y : patch (y, x, regular, libraryExpOne);
}

TK_FUSED Lanes fusedPow10 (Lanes x) noexcept
{
    int regular;
    const auto y = (Lanes) fusedPow10Core ((__m128) x, regular);
    return regular == 15 ? y : patch (y, x, regular, libraryPow10One);
}

TK_FUSED Lanes fusedLog2 (Lanes x) noexcept
{
    int regular;
    const auto y = (Lanes) fusedLog2Core ((__m128) x, regular);
    return regular == 15 ? y : patch (y, x, regular, libraryLog2One);
}

template <__m128 (*core) (__m128, int&) noexcept, float (*library) (float)>
TK_FUSED inline void fusedArray (const float* in, float* out, int n) noexcept
{
    // Groups of four go through the core and the last n % 4 values through the library, so where a
    // value falls in the array does not affect its bits as long as the two forms agree. A group is
    // loaded before it is stored, so in and out may be the same array.
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        int regular;
        const auto x = _mm_loadu_ps (in + i);
        auto y = (Lanes) core (x, regular);

        if (regular != 15)
            y = patch (y, (Lanes) x, regular, library);

        _mm_storeu_ps (out + i, (__m128) y);
    }

    for (; i < n; ++i)
        out[i] = library (in[i]);
}

TK_FUSED void fusedExpArray (const float* in, float* out, int n) noexcept
{
    fusedArray<fusedExpCore, libraryExpOne> (in, out, n);
}

TK_FUSED void fusedLog2Array (const float* in, float* out, int n) noexcept
{
    fusedArray<fusedLog2Core, libraryLog2One> (in, out, n);
}

TK_FUSED void fusedPow10Array (const float* in, float* out, int n) noexcept
{
    fusedArray<fusedPow10Core, libraryPow10One> (in, out, n);
}

constexpr Functions fusedForm{fusedExp, fusedLog2, fusedPow10, fusedExpArray, fusedLog2Array, fusedPow10Array, true};

/** True when the vector form gives what the library gives: on the two arguments whose exponential
    the library's unfused build rounds differently (its logarithm rounds every argument alike) and
    on a spread of others. */
bool fusedFormMatchesLibrary() noexcept
{
    const Lanes unfusedDiffers{0x1.04845ep+5f, -0x1.f8cbb2p+5f, 1.0f, 0.0f};
    const auto e = fusedExp (unfusedDiffers), le = libraryExp (unfusedDiffers);

    // Comparing bytes is stricter than ==, since it also tells 0 from -0.
    if (std::memcmp (&e, &le, sizeof e) != 0)
        return false;

    // A fixed start makes the probes, and with them the outcome on a given machine and library,
    // repeatable.
    uint32_t state = 12345u;

    for (int probe = 0; probe < 1024; ++probe)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so unit runs from 0 to just below 1 without
        // rounding up to 1.
        const auto unit = (float) (state >> 8) / 16777216.0f;
        // The lanes mix wide and narrow ranges: -20 to 20, nearly the core's full -88 to 88,
        // around zero and just above it. The logarithms cover values near 1, tiny ones and scales
        // from 2^-40 to 2^23. A tenth of the first set serves the powers of ten.
        const Lanes expArguments{unit * 40.0f - 20.0f, unit * 176.0f - 88.0f, unit - 0.5f, unit * 0.01f};
        const Lanes logArguments{unit * 2.0f, std::ldexp (unit + 0.5f, probe % 64 - 40), 1.0f + unit * 0.01f,
                                 unit * 1.0e-6f + 1.0e-9f};

        const auto e = fusedExp (expArguments), l = fusedLog2 (logArguments), p = fusedPow10 (expArguments * 0.1f);
        const auto le = libraryExp (expArguments), ll = libraryLog2 (logArguments),
                   lp = libraryPow10 (expArguments * 0.1f);

        if (std::memcmp (&e, &le, sizeof e) != 0 || std::memcmp (&l, &ll, sizeof l) != 0 ||
            std::memcmp (&p, &lp, sizeof p) != 0)
            return false;
    }

    return true;
}
#endif

constexpr Functions library{libraryExp,       libraryLog2,       libraryPow10, libraryExpArray,
                            libraryLog2Array, libraryPow10Array, false};

Functions choose() noexcept
{
#if defined(__x86_64__)
    __builtin_cpu_init();

    // The order of the tests matters: fusedFormMatchesLibrary() executes AVX2 and FMA instructions
    // and would stop the program with an illegal instruction on a processor lacking them. A
    // mismatch costs speed, not accuracy, as the library form stays in place.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && fusedFormMatchesLibrary())
        return fusedForm;
#endif
    return library;
}
} // namespace

// The library form from the start (a constant initialisation), the checked vector form once the
// choice has run before main.
Functions functions = library;

namespace
{
// Defining a constant is what makes the assignment run at start-up. An initialiser elsewhere that
// runs earlier still finds the usable library table.
[[maybe_unused]] const bool formChosen = []
{
    functions = choose();
    return true;
}();
} // namespace
} // namespace tonekiln::lab::laneMath
