#include "ChannelEqDsp.h"

#include <algorithm>
#include <utility>

#include "KernelValues.h"

namespace tonekiln::lab
{
void ChannelEqDsp::prepare (double newSampleRate)
{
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
        sections[k].coefficients = designBiquad (band, sampleRate, values[3 * k], values[3 * k + 1], values[3 * k + 2]);
    }
}

void ChannelEqDsp::process (float* left, float* right, int numSamples)
{
    // Decayed states are flushed once, at the end of the call.
    for (int start = 0; start < numSamples; start += maxBlockSamples)
    {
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
            carried[j] = toOutputPair (y);
        }
    };
    const auto allSections = [&] (int t, bool guarded)
    {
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

    for (; t < count - 1; ++t)
        allSections (t, true);

    for (; t < n; ++t)
        allSections (t, false);

    for (; t < n + count - 1; ++t)
        allSections (t, true);

    for (int j = 0; j < count; ++j)
        *states[j] = state[j];
}
} // namespace

void ChannelEqDsp::processBlock (float* left, float* right, int n, bool flushStates) noexcept
{
    // A 0 dB band is exactly the identity; once its state has drained it is skipped. A skipped
    // first band still applies its 32-bit output rule to the input.
    const auto flushInput = isIdentity (sections[0].coefficients) && sections[0].state.isClear();
    const BiquadCoefficients* coefficients[4];
    BiquadPairState* states[4];
    int active = 0;

    for (auto& section : sections)
    {
        if (isIdentity (section.coefficients) && section.state.isClear())
            continue;

        coefficients[active] = &section.coefficients;
        states[active] = &section.state;
        ++active;
    }

    switch (active)
    {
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

    if (flushStates)
        for (int j = 0; j < active; ++j)
            states[j]->flushTiny();
}
} // namespace tonekiln::lab
