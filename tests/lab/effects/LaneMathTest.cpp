#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "lab/effects/LaneMath.h"

namespace tonekiln::lab
{
namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

/** Every 9973rd bit pattern (all signs, NaNs, infinities and subnormals among them), the special
    values and the arguments the library's builds round apart. */
std::vector<float> arguments()
{
    std::vector<float> values;
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 9973)
    {
        float x;
        const auto b = (uint32_t) bits;
        std::memcpy (&x, &b, sizeof x);
        values.push_back (x);
    }
    const auto inf = std::numeric_limits<float>::infinity();
    for (const auto x : {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::denorm_min(), 88.72283f, 88.7229f, -103.972f, -103.5f,
                         0x1.04845ep+5f, -0x1.f8cbb2p+5f, 1.0e-9f})
        values.push_back (x);
    return values;
}

/** Both functions of a form, lane by lane and over arrays of every length from 0 to 9 and in place,
    against the library, with the processor's flush-to-zero modes off and on. */
void expectLibraryResults (const laneMath::Functions& form)
{
    const auto in = arguments();
    for (const auto flush : {false, true})
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (flush);
        std::vector<float> exps (in.size()), logs (in.size());
        form.expArray (in.data(), exps.data(), (int) in.size());
        form.log2Array (in.data(), logs.data(), (int) in.size());

        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_TRUE (sameBits (exps[i], std::exp (in[i]))) << std::hexfloat << in[i] << " flush " << flush;
            ASSERT_TRUE (sameBits (logs[i], std::log2 (in[i]))) << std::hexfloat << in[i] << " flush " << flush;
        }

        for (size_t i = 0; i + 4 <= in.size(); i += 4001)
        {
            laneMath::Lanes x;
            std::memcpy (&x, in.data() + i, sizeof x);
            const auto e = form.exp (x), l = form.log2 (x);
            for (int lane = 0; lane < 4; ++lane)
            {
                ASSERT_TRUE (sameBits (e[lane], exps[i + (size_t) lane]));
                ASSERT_TRUE (sameBits (l[lane], logs[i + (size_t) lane]));
            }
        }

        for (int n = 0; n <= 9; ++n)
        {
            std::vector<float> values (in.begin() + 1000, in.begin() + 1000 + n);
            form.expArray (values.data(), values.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (values[(size_t) i], exps[1000 + (size_t) i])) << n;
        }
    }
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
}
} // namespace

TEST (LaneMath, TheFormInUseGivesTheLibrarysBits)
{
    RecordProperty ("vectorForm", laneMath::usesVectorForm() ? "yes" : "no");
    expectLibraryResults (laneMath::functions);
}
} // namespace tonekiln::lab
