/*
 * Filters stereo blocks by driving the input, solving a two-integrator filter per sample and
 * blending the chosen output with the undriven input. Runtime character and type are turned into
 * template arguments once per run, so the sample loops contain no such branches. process() handles
 * one filter and follows a gliding cutoff sample by sample. processSideBySide() gathers filters
 * whose cutoff has settled, groups them by character and type and advances them in shared vectors,
 * sending the rest through process(). Both paths repeat the same arithmetic in the same order, and
 * a change to one has to be made in the other.
 */
#include "FilterDsp.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "SideBySideLanes.h"
#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
namespace
{
// The stages take and give their lanes by reference, so that wide vectors cross no call boundary.

/** Every lane through std::tanh, which has no form for many lanes. */
template <typename Lanes> [[gnu::always_inline]] inline void tanhLanes (const Lanes& u, Lanes& out) noexcept
{
    out = u;
    for (int i = 0; i < (int) (sizeof (Lanes) / sizeof (double)); ++i)
        out[i] = std::tanh (u[i]);
}

/** std::clamp on every lane. */
template <typename Lanes>
[[gnu::always_inline]] inline void clampLanes (const Lanes& u, double low, double high, Lanes& out) noexcept
{
    // Both comparisons are false for NaN, so NaN passes through as it does with std::clamp.
    const Lanes lows = u < low ? Lanes{} + low : u;
    out = high < u ? Lanes{} + high : lows;
}

/** The drive stage of every lane: m is a number or one value per lane. */
template <int character, typename Lanes, typename Gain>
[[gnu::always_inline]] inline void driveStage (const Lanes& x, const Lanes& u, const Gain& m, Lanes& out) noexcept
{
    // Character 0 bypasses both the input gain in u and the makeup gain m. Character 2 meets its
    // limits smoothly: at t = 1.5 the cubic gives 1.5 - 3.375 / 6.75 = 1 with slope 0. Character 4
    // is asymmetric, tending to 1.25 for large positive and to -1 / 0.6 for large negative input;
    // both of its quotients are computed in every lane, but the select discards the one whose
    // divisor could reach zero. Remaining characters are plain gain.
    if constexpr (character == 0)
        out = x;
    else if constexpr (character == 1)
    {
        tanhLanes (u, out);
        out = out * m;
    }
    else if constexpr (character == 2)
    {
        Lanes t;
        clampLanes (u, -1.5, 1.5, t);
        out = (t - t * t * t / 6.75) * m;
    }
    else if constexpr (character == 3)
    {
        clampLanes (u, -1.0, 1.0, out);
        out = out * m;
    }
    else if constexpr (character == 4)
        out = (u >= 0.0 ? 1.25 * u / (u + 1.0) : u / (1.0 - 0.6 * u)) * m;
    else
        out = u * m;
}

// The type numbering here is repeated in stereoFilterResponseDb(), and the two have to agree for
// the plot to match the sound. The band output is not normalised: at the cutoff its gain is 1 / k,
// just like the low output's.
template <int type, typename Lanes>
[[gnu::always_inline]] inline void selectOutput (const Lanes& low, const Lanes& band, const Lanes& high,
                                                 Lanes& out) noexcept
{
    if constexpr (type == 0)
        out = low;
    else if constexpr (type == 1)
        out = high;
    else if constexpr (type == 2)
        out = band;
    else if constexpr (type == 3)
        out = low + high;
    else
        out = low - high;
}

// One block's or one sample's constants: g is the integrator gain from the cutoff, a1 the solved
// feedback divisor, k the damping, p the gain into the drive stage, m the gain after it and wetMix
// the share of filtered signal.
struct SvfCoefficients
{
    double g, a1, k, p, m, wetMix;
};

// Runs samples from up to but not including to; an empty range leaves buffers and states as they
// were. The states are worked on in local copies and written back at the end, so consecutive calls
// continue one another without a seam.
template <int character, int type>
void runSvf (const SvfCoefficients& c, float* left, float* right, int from, int to, SamplePair& state1,
             SamplePair& state2) noexcept
{
    auto s1 = state1, s2 = state2;
    for (int i = from; i < to; ++i)
    {
        const SamplePair x{(double) left[i], (double) right[i]};
        SamplePair d, y;
        driveStage<character> (x, c.p * x, c.m, d);
        // The trapezoidal integrators depend on their own outputs within the sample. Multiplying
        // by a1 = 1 / (1 + g (g + k)) solves that loop directly, so no one-sample delay enters the
        // feedback. Band must come before low, and both before the state updates.
        const auto band = (s1 + c.g * (d - s2)) * c.a1;
        const auto low = s2 + c.g * band;
        // Each new state is twice the integrator's output less its old state, which is the
        // trapezoidal rule's carry to the next sample.
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        const auto high = d - c.k * band - low;
        selectOutput<type> (low, band, high, y);
        // The dry side is the untouched x rather than the driven d, so a mix of 0 returns the
        // input whatever the drive.
        const auto out = toOutputFloats (x + (y - x) * c.wetMix);
        left[i] = out[0];
        right[i] = out[1];
    }
    state1 = s1;
    state2 = s2;
}

/** Every coefficient but the cutoff's. */
SvfCoefficients svfCoefficients (float resonance, float drive, float mix) noexcept
{
    // g and a1 stay unset until setSvfCutoff() runs. Resonance 0 gives k = 1 / 0.5 = 2, resonance
    // 1 gives k = 1 / 25 = 0.04; drive 1 gives p = 10 and m = 1 / 1.5.
    SvfCoefficients k;
    k.k = 1.0 / (0.5 + 24.5 * (double) resonance);
    k.m = 1.0 / (1.0 + 0.5 * (double) drive);
    k.p = 1.0 + 9.0 * (double) drive;
    k.wetMix = (double) mix;
    return k;
}

/** The cutoff's coefficients, the cutoff held to 10 Hz .. 0.49 of the rate. */
void setSvfCutoff (SvfCoefficients& k, double smoothedCutoff, double sampleRate) noexcept
{
    // The upper limit keeps the tangent away from its pole at half the rate: at 44100 Hz the
    // cutoff stops at 21609 Hz, where g is about 31.8. k.k must be set before this call because a1
    // depends on it.
    const auto f = std::clamp (smoothedCutoff, 10.0, 0.49 * sampleRate);
    k.g = std::tan (3.14159265358979323846 / sampleRate * f);
    k.a1 = 1.0 / (1.0 + k.g * (k.g + k.k));
}

/** runSvf over a whole block for sideBySideKernels filters at once, filter j with coefficients
    c[j], channels lefts[j] and rights[j] and states s1s[j] and s2s[j], two filters to a vector. */
template <int character, int type>
[[gnu::always_inline]] inline void svfLanes (const SvfCoefficients* const* c, float* const* lefts, float* const* rights,
                                             SamplePair* const* s1s, SamplePair* const* s2s, int n) noexcept
{
    constexpr int pairs = sideBySideKernels / 2;
    KernelPairLanes g[pairs], a1[pairs], k[pairs], p[pairs], m[pairs], wet[pairs], s1[pairs], s2[pairs];
    for (int v = 0; v < pairs; ++v)
    {
        const auto& c0 = *c[2 * v];
        const auto& c1 = *c[2 * v + 1];
        pairLanes (c0.g, c1.g, g[v]);
        pairLanes (c0.a1, c1.a1, a1[v]);
        pairLanes (c0.k, c1.k, k[v]);
        pairLanes (c0.p, c1.p, p[v]);
        pairLanes (c0.m, c1.m, m[v]);
        pairLanes (c0.wetMix, c1.wetMix, wet[v]);
        pairLanes (*s1s[2 * v], *s1s[2 * v + 1], s1[v]);
        pairLanes (*s2s[2 * v], *s2s[2 * v + 1], s2[v]);
    }

    // Samples form the outer loop, so the vectors advance together through time; one vector's step
    // does not wait for another's result.
    for (int i = 0; i < n; ++i)
        for (int v = 0; v < pairs; ++v)
        {
            KernelPairLanes x, d, y;
            loadPairLanes (lefts + 2 * v, rights + 2 * v, i, x);
            driveStage<character> (x, KernelPairLanes (p[v] * x), m[v], d);
            const auto band = (s1[v] + g[v] * (d - s2[v])) * a1[v];
            const auto low = s2[v] + g[v] * band;
            s1[v] = 2.0 * band - s1[v];
            s2[v] = 2.0 * low - s2[v];
            const auto high = d - k[v] * band - low;
            selectOutput<type> (low, band, high, y);
            storePairLanes (lefts + 2 * v, rights + 2 * v, i, toOutputFloats (x + (y - x) * wet[v]));
        }

    for (int v = 0; v < pairs; ++v)
    {
        *s1s[2 * v] = SamplePair{s1[v][0], s1[v][1]};
        *s1s[2 * v + 1] = SamplePair{s1[v][2], s1[v][3]};
        *s2s[2 * v] = SamplePair{s2[v][0], s2[v][1]};
        *s2s[2 * v + 1] = SamplePair{s2[v][2], s2[v][3]};
    }
}

using SvfLanesRun = void (*) (const SvfCoefficients* const*, float* const*, float* const*, SamplePair* const*,
                              SamplePair* const*, int) noexcept;

// The plain and native variants share one always-inlined body, so a change to the filter reaches
// both and only the instruction set they are built for differs.
template <int character, int type>
void svfLanesPlain (const SvfCoefficients* const* c, float* const* lefts, float* const* rights, SamplePair* const* s1s,
                    SamplePair* const* s2s, int n) noexcept
{
    svfLanes<character, type> (c, lefts, rights, s1s, s2s, n);
}

template <int character, int type>
TK_NATIVE_WIDE void svfLanesNative (const SvfCoefficients* const* c, float* const* lefts, float* const* rights,
                                    SamplePair* const* s1s, SamplePair* const* s2s, int n) noexcept
{
    svfLanes<character, type> (c, lefts, rights, s1s, s2s, n);
}

// Taking the native variant's address is harmless on any machine; the flag decides whether it is
// ever called.
template <int character, int type> SvfLanesRun svfLanesFor() noexcept
{
    return nativeWideVectors ? svfLanesNative<character, type> : svfLanesPlain<character, type>;
}

using SvfRun = void (*) (const SvfCoefficients&, float*, float*, int, int, SamplePair&, SamplePair&) noexcept;

/** What run<character, type>() gives for the type. */
template <int character, typename Run> auto forType (int type, Run&& run) noexcept
{
    switch (type)
    {
        case 0:
            return run.template operator()<character, 0>();
        case 1:
            return run.template operator()<character, 1>();
        case 2:
            return run.template operator()<character, 2>();
        case 3:
            return run.template operator()<character, 3>();
        default:
            return run.template operator()<character, 4>();
    }
}

/** What run<character, type>() gives for the character and type. */
template <typename Run> auto forCharacterAndType (int character, int type, Run&& run) noexcept
{
    switch (character)
    {
        case 0:
            return forType<0> (type, run);
        case 1:
            return forType<1> (type, run);
        case 2:
            return forType<2> (type, run);
        case 3:
            return forType<3> (type, run);
        case 4:
            return forType<4> (type, run);
        default:
            return forType<5> (type, run);
    }
}

// Values outside the named cases, including the -1 that choiceIndex() gives for nonsense, land in
// the defaults: character 5, plain gain, and type 4, low minus high.
SvfRun svfRunFor (int character, int type) noexcept
{
    return forCharacterAndType (character, type, []<int c, int t>() -> SvfRun { return runSvf<c, t>; });
}

/** The side-by-side run for the character and type; none for the tanh drive, whose library calls
    would run in the stand-ins' lanes too. */
SvfLanesRun svfLanesRunFor (int character, int type) noexcept
{
    if (character == 1)
        return nullptr;
    return forCharacterAndType (character, type, []<int c, int t>() -> SvfLanesRun { return svfLanesFor<c, t>(); });
}
} // namespace

void FilterDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void FilterDsp::reset()
{
    // Besides silencing the filter this ends a glide: the next block starts at the target cutoff.
    s1 = s2 = SamplePair{};
    smoothedCutoff = cutoff;
}

void FilterDsp::setParameters (const float* values, int count)
{
    // A null or short array is ignored as a whole, so parameters are not left half updated; values
    // beyond the sixth are not read.
    if (values == nullptr || count < parameterCount)
        return;

    type = choiceIndex (values[0]);
    cutoff = values[1];
    resonance = values[2];
    drive = values[3];
    character = choiceIndex (values[4]);
    mix = values[5];
    // The initial 0 means no cutoff has been taken yet, so the first one applies without a glide.
    // Later changes move only the target, and process() brings the smoothed value to it.
    if (smoothedCutoff <= 0.0)
        smoothedCutoff = cutoff;
}

bool FilterDsp::settlesAtOnce() const noexcept
{
    // This expression has to stay identical to the smoothing step in process(), since the test is
    // for exact equality. It asks whether the step is lost in rounding, not whether the target is
    // reached, because the glide can stall a few representable values short of it.
    const auto c = std::exp (-1.0 / (0.01 * sampleRate));
    return smoothedCutoff + ((double) cutoff - smoothedCutoff) * (1.0 - c) == smoothedCutoff;
}

void FilterDsp::process (float* left, float* right, int numSamples)
{
    // At 44100 Hz c is exp (-1 / 441), about 0.9977, so a jump from 1000 to 2000 Hz moves about
    // 2.3 Hz in the first sample and about 632 Hz after 441 samples.
    const auto c = std::exp (-1.0 / (0.01 * sampleRate));
    const auto run = svfRunFor (character, type);
    auto k = svfCoefficients (resonance, drive, mix);

    // While the cutoff glides every sample has its own coefficients; once a smoothing step leaves
    // the value unchanged it stays there and the rest of the block shares one set.
    int i = 0;
    for (; i < numSamples; ++i)
    {
        const auto next = smoothedCutoff + ((double) cutoff - smoothedCutoff) * (1.0 - c);
        const auto settled = next == smoothedCutoff;
        smoothedCutoff = next;
        setSvfCutoff (k, smoothedCutoff, sampleRate);
        // The coefficients for sample i are ready but it has not been run, so the call after the
        // loop starts at i. When the glide lasts the whole block, i equals numSamples there and
        // that call does nothing.
        if (settled)
            break;
        run (k, left, right, i, i + 1, s1, s2);
    }
    run (k, left, right, i, numSamples, s1, s2);

    flushTiny (s1);
    flushTiny (s2);
}

void FilterDsp::processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                                   int numSamples)
{
    // The object this is called on plays no part; the work is on the kernels passed in. They must
    // all be FilterDsp, as the cast is unchecked, and be distinct, because grouped filters load
    // their states before any of them advances.
    for (int first = 0; first < count; first += sideBySideKernels)
    {
        // Filters whose cutoff glides into this block, or that have no side-by-side run, go alone.
        SideBySideGroup<FilterDsp> settled;
        for (int j = first; j < std::min (count, first + sideBySideKernels); ++j)
        {
            auto* filter = static_cast<FilterDsp*> (kernels[j]);
            // The test does not change the filter, so one that fails it enters process() with its
            // glide intact.
            if (filter->settlesAtOnce() && svfLanesRunFor (filter->character, filter->type) != nullptr)
                settled.add (filter, lefts[j], rights[j]);
            else
                filter->process (lefts[j], rights[j], numSamples);
        }

        // Those with one character and type go together; stand-ins run on silence with zero state.
        bool taken[sideBySideKernels]{};
        // With settled filters of characters 2, 3 and 2 and one type, the first pass groups the
        // first and third and the second pass runs the middle one alone. The inner scan can start
        // at a because earlier entries are already taken.
        for (int a = 0; a < settled.count; ++a)
        {
            if (taken[a])
                continue;
            const auto* leader = settled.kernels[a];
            SvfCoefficients coefficients[sideBySideKernels];
            const SvfCoefficients* c[sideBySideKernels];
            float* groupLefts[sideBySideKernels];
            float* groupRights[sideBySideKernels];
            SamplePair standInStates[2 * sideBySideKernels]{};
            SamplePair* s1s[sideBySideKernels];
            SamplePair* s2s[sideBySideKernels];
            FilterDsp* members[sideBySideKernels];
            int size = 0;
            for (int b = a; b < settled.count; ++b)
            {
                auto* filter = settled.kernels[b];
                if (taken[b] || filter->character != leader->character || filter->type != leader->type)
                    continue;
                taken[b] = true;
                coefficients[size] = svfCoefficients (filter->resonance, filter->drive, filter->mix);
                // The stored cutoff can be used as it is: settling means that this block's
                // smoothing step would return the same value.
                setSvfCutoff (coefficients[size], filter->smoothedCutoff, filter->sampleRate);
                c[size] = coefficients + size;
                groupLefts[size] = settled.lefts[b];
                groupRights[size] = settled.rights[b];
                s1s[size] = &filter->s1;
                s2s[size] = &filter->s2;
                members[size] = filter;
                ++size;
            }
            if (size == 1)
            {
                members[0]->process (groupLefts[0], groupRights[0], numSamples);
                continue;
            }
            for (int j = size; j < sideBySideKernels; ++j)
            {
                c[j] = coefficients;
                groupLefts[j] = groupRights[j] = settled.silence;
                s1s[j] = standInStates + 2 * j;
                s2s[j] = standInStates + 2 * j + 1;
            }
            svfLanesRunFor (leader->character, leader->type) (c, groupLefts, groupRights, s1s, s2s, numSamples);
            for (int j = 0; j < size; ++j)
            {
                flushTiny (members[j]->s1);
                flushTiny (members[j]->s2);
            }
        }
    }
}

double stereoFilterResponseDb (int type, double cutoffHz, double resonance, double frequencyHz, double sampleRate)
{
    const auto pi = 3.14159265358979323846;
    const auto fc = std::clamp (cutoffHz, 10.0, 0.49 * sampleRate);
    const auto f = std::clamp (frequencyHz, 1.0, 0.499 * sampleRate);
    // W is the frequency relative to the cutoff on the tangent scale that the filter's own g uses,
    // so the curve includes the digital filter's squeeze towards half the rate. At the cutoff W is
    // 1.
    const auto W = std::tan (pi * f / sampleRate) / std::tan (pi * fc / sampleRate);
    const auto k = 1.0 / (0.5 + 24.5 * resonance);

    // The damping formula matches svfCoefficients(). At W = 1 and resonance 0.2, k = 1 / 5.4 and D
    // is purely imaginary, so the low output's level is 5.4, or about 14.6 dB.
    const std::complex<double> D (1.0 - W * W, k * W);
    const auto low = 1.0 / D;
    const auto high = -W * W / D;
    const auto band = std::complex<double> (0.0, W) / D;

    std::complex<double> H;
    switch (type)
    {
        case 0:
            H = low;
            break;
        case 1:
            H = high;
            break;
        case 2:
            H = band;
            break;
        case 3:
            H = low + high;
            break;
        default:
            H = low - high;
            break;
    }
    // Low plus high cancels completely at the cutoff; the floor turns that zero into -180 dB
    // instead of minus infinity.
    return 20.0 * std::log10 (std::max (std::abs (H), 1.0e-9));
}
} // namespace tonekiln::lab
