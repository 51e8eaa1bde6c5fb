/*
 * Runs a stereo signal through up to four biquad sections in series, for one EQ or for many at
 * once. A call is cut into blocks of at most maxBlockSamples; for each block activeSections picks
 * out the sections that have an effect, and a loop compiled for that number of sections runs them.
 * processSideBySide groups EQs whose blocks need the same loop, runs them four at a time in vector
 * lanes and hands the rest to processBlock. Both ways keep their filter memory in the same section
 * states, so a stream can pass from one to the other between calls.
 */
#include "ChannelEqDsp.h"

#include <algorithm>
#include <utility>

#include "SideBySideLanes.h"
#include "lab/effects/catalogue/KernelValues.h"

namespace tonekiln::lab
{
void ChannelEqDsp::prepare (double newSampleRate)
{
    // The coefficients keep the rate they were designed for until the next setParameters, so that
    // call has to follow a change of rate.
    sampleRate = newSampleRate;
    reset();
}

void ChannelEqDsp::reset()
{
    for (auto& section : sections)
        section.state = {};
}

void ChannelEqDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < parameterCount)
        return;

    for (size_t k = 0; k < sections.size(); ++k)
    {
        const auto band = k == 0 ? BiquadBand::lowShelf : (k == 3 ? BiquadBand::highShelf : BiquadBand::peaking);
        // Band k takes three values in a row from 3 * k: band 2, for example, is a peaking band
        // and reads values[6], values[7] and values[8]. The states are left alone, so a change in
        // mid-stream does not restart the filters.
        sections[k].coefficients = designBiquad (band, sampleRate, values[3 * k], values[3 * k + 1], values[3 * k + 2]);
    }
}

void ChannelEqDsp::process (float* left, float* right, int numSamples)
{
    // Decayed states are flushed once, at the end of the call.
    for (int start = 0; start < numSamples; start += maxBlockSamples)
    {
        // With a limit of 128, a call of 300 samples would run as 128, 128 and 44, and only the
        // last piece reaches numSamples and flushes. A call of 0 samples does neither.
        const auto n = std::min (maxBlockSamples, numSamples - start);
        processBlock (left + start, right + start, n, start + n >= numSamples);
    }
}

namespace
{
/** The block through the sections in order, each output held to the 32-bit output rule, from the
    input (held to that rule too when flushInput) to the output, which may be the input. Section j
    takes sample t - j at step t, the output of section j - 1 from the step before, so all of them
    advance at each step and their recursions overlap; each section still sees its samples in
    order with the same arithmetic. The sections are unrolled so their states stay in registers. */
template <int count, bool flushInput>
void runSections (const BiquadCoefficients* const* coefficients, BiquadPairState* const* states, float* left,
                  float* right, int n) noexcept
{
    BiquadCoefficients c[count];
    BiquadPairState state[count];
    SamplePair carried[count]{};

    for (int j = 0; j < count; ++j)
    {
        c[j] = *coefficients[j];
        state[j] = *states[j];
    }

    const auto input = [&] (int sample)
    {
        if constexpr (flushInput)
            return flushedPair (left[sample], right[sample]);
        else
            return SamplePair{(double) left[sample], (double) right[sample]};
    };

    // Later sections first: each reads what the one before it gave at the previous step.
    const auto step = [&] (auto section, int t)
    {
        constexpr int j = decltype (section)::value;
        // With count 4, step 10 gives section 3 sample 7, section 2 sample 8, section 1 sample 9
        // and section 0 sample 10. A sample is read at step t and written at step t + count - 1,
        // so working in place never overwrites input still to be read.
        const auto sample = t - j;
        const auto y = state[j].process (c[j], j == 0 ? input (sample) : carried[j > 0 ? j - 1 : 0]);

        if constexpr (j == count - 1)
        {
            const auto out = toOutputFloats (y);
            left[sample] = out[0];
            right[sample] = out[1];
        }
        else
        {
            // Section j + 1 has already used the old value in this step and takes this one in the
            // next, so one slot per section is enough.
            carried[j] = toOutputPair (y);
        }
    };
    const auto allSections = [&] (int t, bool guarded)
    {
        // The comma fold runs left to right, so k = 0 calls the last section and k = count - 1 the
        // first. With guarded set, a section whose sample t - j lies outside 0 .. n - 1 sits the
        // step out.
        [&]<int... k> (std::integer_sequence<int, k...>)
        {
            ((!guarded || (t - (count - 1 - k) >= 0 && t - (count - 1 - k) < n)
                  ? step (std::integral_constant<int, count - 1 - k>{}, t)
                  : void()),
             ...);
        }
        (std::make_integer_sequence<int, count>{});
    };

    int t = 0;

    // With count 4 and n 128, steps 0 to 2 bring the sections in one by one, steps 3 to 127 run
    // all of them without guards, and steps 128 to 130 let the later ones finish. When n is below
    // count the middle loop does not run, and the guards in the other two test both ends.
    for (; t < count - 1; ++t)
        allSections (t, true);

    for (; t < n; ++t)
        allSections (t, false);

    for (; t < n + count - 1; ++t)
        allSections (t, true);

    for (int j = 0; j < count; ++j)
        *states[j] = state[j];
}

/** The rule of flushedPair on every lane of sample i of two kernels' channels, widened. */
inline void loadFlushedPairLanes (const float* const* lefts, const float* const* rights, int i,
                                  KernelPairLanes& out) noexcept
{
    using Bits = int __attribute__ ((vector_size (16)));
    // Lanes 0 and 1 are left and right of the first kernel, lanes 2 and 3 those of the second. The
    // states in sectionLanes are packed and unpacked in this order too.
    const KernelPairFloats v{lefts[0][i], rights[0][i], lefts[1][i], rights[1][i]};
    // The comparison sets all bits of a lane whose magnitude is below 1.0e-30, and the inverted
    // mask then zeroes that lane: 1.0e-31 becomes 0, while -2.0e-30 keeps its bits, sign included.
    const auto magnitude = (KernelPairFloats) ((Bits) v & 0x7fffffff);
    widenPairLanes ((KernelPairFloats) ((Bits) v & ~(magnitude < 1.0e-30f)), out);
}

/** EQs that sectionLanes runs at once: four keep every section's state in registers. */
constexpr int sectionLanesKernels = 4;

/** runSections for sectionLanesKernels EQs at once, two to a vector: EQ k's section j has
    coefficients[4 * k + j] and states[4 * k + j], its channels lefts[k] and rights[k]. */
template <int count, bool flushInput>
[[gnu::always_inline]] inline void sectionLanes (const BiquadCoefficients* const* coefficients,
                                                 BiquadPairState* const* states, float* const* lefts,
                                                 float* const* rights, int n) noexcept
{
    constexpr int pairs = sectionLanesKernels / 2;
    KernelPairLanes b0[pairs][count], b1[pairs][count], b2[pairs][count], a1[pairs][count], a2[pairs][count];
    KernelPairLanes s1[pairs][count], s2[pairs][count], carried[pairs][count]{};

    for (int v = 0; v < pairs; ++v)
        for (int j = 0; j < count; ++j)
        {
            // The stride is 4 whatever count is, so with count 2 the entries 2 and 3 of each EQ
            // are not read. Vector v holds EQs 2 * v and 2 * v + 1: v = 1 with j = 1 loads entries
            // 9 and 13.
            const auto& c0 = *coefficients[4 * (2 * v) + j];
            const auto& c1 = *coefficients[4 * (2 * v + 1) + j];
            pairLanes (c0.b0, c1.b0, b0[v][j]);
            pairLanes (c0.b1, c1.b1, b1[v][j]);
            pairLanes (c0.b2, c1.b2, b2[v][j]);
            pairLanes (c0.a1, c1.a1, a1[v][j]);
            pairLanes (c0.a2, c1.a2, a2[v][j]);
            pairLanes (states[4 * (2 * v) + j]->s1, states[4 * (2 * v + 1) + j]->s1, s1[v][j]);
            pairLanes (states[4 * (2 * v) + j]->s2, states[4 * (2 * v + 1) + j]->s2, s2[v][j]);
        }

    // As in runSections, later sections first; plain unrolled loops, as a lambda here would be
    // built apart from the 256-bit build that inlines this body.
    for (int t = 0; t < n + count - 1; ++t)
    {
        const auto guarded = t < count - 1 || t >= n;
#pragma GCC unroll 4
        for (int j = count - 1; j >= 0; --j)
        {
            const auto sample = t - j;
            if (guarded && (sample < 0 || sample >= n))
                continue;
#pragma GCC unroll 4
            for (int v = 0; v < pairs; ++v)
            {
                KernelPairLanes x;
                if (j > 0)
                    x = carried[v][j - 1];
                else if constexpr (flushInput)
                    loadFlushedPairLanes (lefts + 2 * v, rights + 2 * v, sample, x);
                else
                    loadPairLanes (lefts + 2 * v, rights + 2 * v, sample, x);

                // Transposed direct form II. s1 takes the old s2, so s2 must be updated after it.
                // With b0 = 0.5, b1 = 0.25 and the rest 0, an input of 1 gives 0.5 and leaves 0.25
                // in s1, which comes out with the next sample.
                const auto y = b0[v][j] * x + s1[v][j];
                s1[v][j] = b1[v][j] * x - a1[v][j] * y + s2[v][j];
                s2[v][j] = b2[v][j] * x - a2[v][j] * y;

                // Only the value handed on is narrowed to 32 bits; the recursion above has used y
                // at full width.
                if (j == count - 1)
                    storePairLanes (lefts + 2 * v, rights + 2 * v, sample, toOutputFloats (y));
                else
                    widenPairLanes (toOutputFloats (y), carried[v][j]);
            }
        }
    }

    for (int v = 0; v < pairs; ++v)
        for (int j = 0; j < count; ++j)
        {
            states[4 * (2 * v) + j]->s1 = SamplePair{s1[v][j][0], s1[v][j][1]};
            states[4 * (2 * v) + j]->s2 = SamplePair{s2[v][j][0], s2[v][j][1]};
            states[4 * (2 * v + 1) + j]->s1 = SamplePair{s1[v][j][2], s1[v][j][3]};
            states[4 * (2 * v + 1) + j]->s2 = SamplePair{s2[v][j][2], s2[v][j][3]};
        }
}

using SectionLanesRun = void (*) (const BiquadCoefficients* const*, BiquadPairState* const*, float* const*,
                                  float* const*, int) noexcept;

template <int count, bool flushInput>
void sectionLanesPlain (const BiquadCoefficients* const* coefficients, BiquadPairState* const* states,
                        float* const* lefts, float* const* rights, int n) noexcept
{
    sectionLanes<count, flushInput> (coefficients, states, lefts, rights, n);
}

// The shared body is inlined here so that it is compiled with the wide instructions. Call it only
// where nativeWideVectors is true, as sectionLanesFor does.
template <int count, bool flushInput>
TK_NATIVE_WIDE void sectionLanesNative (const BiquadCoefficients* const* coefficients, BiquadPairState* const* states,
                                        float* const* lefts, float* const* rights, int n) noexcept
{
    sectionLanes<count, flushInput> (coefficients, states, lefts, rights, n);
}

template <int count, bool flushInput> SectionLanesRun sectionLanesFor() noexcept
{
    return nativeWideVectors ? sectionLanesNative<count, flushInput> : sectionLanesPlain<count, flushInput>;
}

/** The side-by-side run of 1 .. 4 sections. */
SectionLanesRun sectionLanesFor (int count, bool flushInput) noexcept
{
    // EQs with no active section are dealt with before this is called, so default stands for 4.
    switch (count)
    {
        case 1:
            return flushInput ? sectionLanesFor<1, true>() : sectionLanesFor<1, false>();
        case 2:
            return flushInput ? sectionLanesFor<2, true>() : sectionLanesFor<2, false>();
        case 3:
            return flushInput ? sectionLanesFor<3, true>() : sectionLanesFor<3, false>();
        default:
            return flushInput ? sectionLanesFor<4, true>() : sectionLanesFor<4, false>();
    }
}
} // namespace

int ChannelEqDsp::activeSections (const BiquadCoefficients** coefficients, BiquadPairState** states,
                                  bool& flushInput) noexcept
{
    // A 0 dB band is exactly the identity; once its state has drained it is skipped. A skipped
    // first band still applies its 32-bit output rule to the input.
    flushInput = isIdentity (sections[0].coefficients) && sections[0].state.isClear();
    int active = 0;

    for (auto& section : sections)
    {
        // Both tests are needed: a band just set to 0 dB still holds the tail of its earlier
        // setting, and skipping it at once would cut that tail off and freeze the state.
        if (isIdentity (section.coefficients) && section.state.isClear())
            continue;

        coefficients[active] = &section.coefficients;
        states[active] = &section.state;
        ++active;
    }
    return active;
}

void ChannelEqDsp::processBlock (float* left, float* right, int n, bool flushStates) noexcept
{
    const BiquadCoefficients* coefficients[4];
    BiquadPairState* states[4];
    bool flushInput = false;
    const auto active = activeSections (coefficients, states, flushInput);

    switch (active)
    {
        // No active section means that band 0 was skipped as well, so flushInput is true here.
        case 0:
            if (flushInput)
                for (int i = 0; i < n; ++i)
                {
                    left[i] = flushedTiny (left[i]);
                    right[i] = flushedTiny (right[i]);
                }
            break;
        case 1:
            flushInput ? runSections<1, true> (coefficients, states, left, right, n)
                       : runSections<1, false> (coefficients, states, left, right, n);
            break;
        case 2:
            flushInput ? runSections<2, true> (coefficients, states, left, right, n)
                       : runSections<2, false> (coefficients, states, left, right, n);
            break;
        case 3:
            flushInput ? runSections<3, true> (coefficients, states, left, right, n)
                       : runSections<3, false> (coefficients, states, left, right, n);
            break;
        default:
            flushInput ? runSections<4, true> (coefficients, states, left, right, n)
                       : runSections<4, false> (coefficients, states, left, right, n);
            break;
    }

    // This has to come after the sections have stored their states. Skipped sections need no
    // flush, as their states are already clear.
    if (flushStates)
        for (int j = 0; j < active; ++j)
            states[j]->flushTiny();
}
} // namespace tonekiln::lab

namespace tonekiln::lab
{
// Each kernel must be a ChannelEqDsp, since the casts are unchecked, and may be listed only once:
// a run loads all states first and stores them at its end, so a second entry would overwrite the
// first one's.
void ChannelEqDsp::processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                                      int numSamples)
{
    for (int start = 0; start < numSamples; start += maxBlockSamples)
    {
        const auto n = std::min (maxBlockSamples, numSamples - start);
        const auto flushStates = start + n >= numSamples;

        for (int first = 0; first < count; first += sideBySideKernels)
        {
            const auto last = std::min (count, first + sideBySideKernels);
            const BiquadCoefficients* coefficients[sideBySideKernels][4];
            BiquadPairState* states[sideBySideKernels][4];
            int active[sideBySideKernels];
            bool flushInput[sideBySideKernels];
            bool taken[sideBySideKernels]{};

            for (int j = first; j < last; ++j)
            {
                auto* eq = static_cast<ChannelEqDsp*> (kernels[j]);
                active[j - first] =
                    eq->activeSections (coefficients[j - first], states[j - first], flushInput[j - first]);
            }

            // EQs with as many sections in use and the same input rule go together; stand-ins run
            // the first one's coefficients on silence with zero state.
            for (int a = 0; a < last - first; ++a)
            {
                if (taken[a])
                    continue;
                const BiquadCoefficients* groupCoefficients[4 * sideBySideKernels];
                BiquadPairState* groupStates[4 * sideBySideKernels];
                BiquadPairState standIns[4 * sideBySideKernels]{};
                float* groupLefts[sideBySideKernels];
                float* groupRights[sideBySideKernels];
                float silence[maxBlockSamples]{};
                int members[sideBySideKernels];
                int size = 0;
                for (int b = a; b < last - first; ++b)
                {
                    // The search starts at b = a, so the leader joins its own group and size is at
                    // least 1. With equal input rules, active counts of 2, 3, 2 and 1 give the
                    // groups {0, 2}, {1} and {3}.
                    if (taken[b] || active[b] != active[a] || flushInput[b] != flushInput[a])
                        continue;
                    taken[b] = true;
                    for (int k = 0; k < active[b]; ++k)
                    {
                        groupCoefficients[4 * size + k] = coefficients[b][k];
                        groupStates[4 * size + k] = states[b][k];
                    }
                    groupLefts[size] = lefts[first + b] + start;
                    groupRights[size] = rights[first + b] + start;
                    members[size] = first + b;
                    ++size;
                }

                if (size == 1 || active[a] == 0)
                {
                    for (int m = 0; m < size; ++m)
                        static_cast<ChannelEqDsp*> (kernels[members[m]])
                            ->processBlock (groupLefts[m], groupRights[m], n, flushStates);
                    continue;
                }

                // Rounds up to whole runs of four: 2 members take 4 entries, 5 take 8. The group
                // arrays have room for that as long as sideBySideKernels is a multiple of
                // sectionLanesKernels.
                const auto padded = (size + sectionLanesKernels - 1) / sectionLanesKernels * sectionLanesKernels;
                for (int m = size; m < padded; ++m)
                {
                    for (int k = 0; k < active[a]; ++k)
                    {
                        groupCoefficients[4 * m + k] = groupCoefficients[k];
                        groupStates[4 * m + k] = standIns + 4 * m + k;
                    }
                    groupLefts[m] = groupRights[m] = silence;
                }
                const auto run = sectionLanesFor (active[a], flushInput[a]);
                for (int m = 0; m < padded; m += sectionLanesKernels)
                    run (groupCoefficients + 4 * m, groupStates + 4 * m, groupLefts + m, groupRights + m, n);

                if (flushStates)
                    for (int m = 0; m < size; ++m)
                        for (int k = 0; k < active[a]; ++k)
                            groupStates[4 * m + k]->flushTiny();
            }
        }
    }
}
} // namespace tonekiln::lab
