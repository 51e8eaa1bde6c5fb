/*
 * Puts every kernel the factory can make through the same checks: exact keys, memory alignment,
 * meter output, silence and decay at extreme settings, and no heap use while running. The cases
 * come from creatableKinds, which derives most of them from the catalogue, so a new kind joins
 * these tests without further work. Each case goes through makeKernel, which sets a kernel up in
 * the order prepare, setParameters, reset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "EffectTestSignals.h"
#include "lab/effects/RampartMeterSnapshot.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "support/AllocationCounter.h"

namespace tonekiln::lab
{
using namespace testing;

namespace
{
// The three vectors have the same length and follow the kernel's parameter order, so any of them
// can go straight to setParameters.
struct KernelCase
{
    juce::String kind;
    std::vector<float> low, high, defaults;
};

// Every kind the factory makes, with its parameters all at their minimum, all at their maximum and
// at their defaults; kinds whose kernel is not built yet are skipped.
std::vector<KernelCase> creatableKinds()
{
    std::vector<KernelCase> cases;
    for (const auto& spec : effectCatalogue())
    {
        // makeKernel uses the factory's result without a null check, so kinds without a kernel
        // have to be left out here.
        if (createEffectDsp (spec.kind) == nullptr)
            continue;
        // low and high start empty and are filled below, one entry per parameter, which keeps them
        // in step with the defaults.
        KernelCase c{spec.kind, {}, {}, spec.defaultValues()};
        for (const auto& p : spec.params)
        {
            c.low.push_back (p.minValue);
            c.high.push_back (p.maxValue);
        }
        cases.push_back (std::move (c));
    }
    // The catalogue has no entry for this kind, so its ranges are written out by hand: four bands
    // of three values, 12 in all. They do not follow a change in the kernel by themselves.
    cases.push_back ({"channel-eq",
                      {20.0f, -24.0f, 0.1f, 20.0f, -24.0f, 0.1f, 20.0f, -24.0f, 0.1f, 20.0f, -24.0f, 0.1f},
                      {20000.0f, 24.0f, 18.0f, 20000.0f, 24.0f, 18.0f, 20000.0f, 24.0f, 18.0f, 20000.0f, 24.0f, 18.0f},
                      {80.0f, 6.0f, 0.707f, 400.0f, -6.0f, 1.0f, 2500.0f, 3.0f, 1.0f, 10000.0f, -3.0f, 0.707f}});
    return cases;
}

// The kind must be one the factory knows, since the pointer is used unchecked. The reset comes
// last, so processing starts from the given values.
std::unique_ptr<EffectDsp> makeKernel (const juce::String& kind, const std::vector<float>& values, double sampleRate)
{
    auto dsp = createEffectDsp (kind);
    dsp->prepare (sampleRate);
    dsp->setParameters (values.data(), (int) values.size());
    dsp->reset();
    return dsp;
}

// A fixed seed gives the same noise on each run, so a failure can be repeated. Callers use
// different seeds for left and right to get two unrelated signals.
std::vector<float> noise (int n, unsigned seed, float amplitude)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = uniform (random);
    return x;
}
} // namespace

TEST (EffectDsp, FactoryKnowsExactKeysOnly)
{
    for (const char* kind : {"rampart", "stereo-filter", "distortion", "chorus", "delay", "reverb", "channel-eq"})
        EXPECT_NE (createEffectDsp (kind), nullptr) << kind;
    for (const char* kind : {"Reverb", "", "eq", "Delay", "delay ", "channel_eq"})
        EXPECT_EQ (createEffectDsp (kind), nullptr) << kind;

    // The ordinary allocator aligns to 16 bytes; several kernels rule out a lucky 64.
    for (int attempt = 0; attempt < 8; ++attempt)
        if (const auto rampart = createEffectDsp ("rampart"))
        {
            // An address such as 0x1010 is a multiple of 16 but leaves 16 when divided by 64, so
            // ordinary alignment would not pass.
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (rampart.get()) % 64, 0u);
        }
}

TEST (EffectDsp, OnlyRampartPublishesMeters)
{
    for (const auto& c : creatableKinds())
    {
        if (c.kind == "rampart")
            continue;
        auto dsp = makeKernel (c.kind, c.defaults, 48000.0);
        RampartMeterSnapshot snapshot;
        // Marker values that a kernel would hardly write by chance. They must survive the call,
        // which shows that a false result also means an untouched snapshot.
        snapshot.blockCount = 12345;
        snapshot.inputPeakDb = 7.0f;
        auto left = sine (440.0, 48000.0, 256), right = left;
        // A block is processed first, so a kernel that did publish meters would have something to
        // deliver.
        dsp->process (left.data(), right.data(), 256);
        EXPECT_FALSE (dsp->drainMeters (&snapshot)) << c.kind;
        EXPECT_EQ (snapshot.blockCount, 12345);
        EXPECT_EQ (snapshot.inputPeakDb, 7.0f);
    }
}

TEST (EffectDsp, SilenceStaysCleanAtExtremeSettings)
{
    for (const auto& c : creatableKinds())
        for (const auto* values : {&c.low, &c.high, &c.defaults})
            for (const double sampleRate : {44100.0, 96000.0})
            {
                // The label is found by comparing addresses, because values points at one of the
                // three vectors of this case and their contents might be equal.
                SCOPED_TRACE (c.kind +
                              (values == &c.low    ? " low"
                               : values == &c.high ? " high"
                                                   : " defaults") +
                              " at " + juce::String (sampleRate));
                auto dsp = makeKernel (c.kind, *values, sampleRate);

                std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
                processInBlocks (*dsp, left, right);
                // A new kernel fed with zeros must give exact zeros, so no setting may add noise,
                // an offset or a leftover of its setup.
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << "fresh silence, sample " << i;

                // A loud burst, then ten seconds of silence: the tails decay without NaN, infinity
                // or subnormal samples.
                auto burstLeft = noise (4096, 1, 1.0f), burstRight = noise (4096, 2, 1.0f);
                // The same kernel carries on here, so the burst fills its delay lines and filters,
                // and the silence after it shows how that state runs out.
                processInBlocks (*dsp, burstLeft, burstRight);
                // At 96 kHz this is 960000 samples per side. Feedback at its maximum decays
                // slowly, and a fading tail gets into the subnormal range only once it is
                // extremely small, so a short run could miss it.
                const auto n = (int) (10.0 * sampleRate);
                std::vector<float> tailLeft ((size_t) n, 0.0f), tailRight ((size_t) n, 0.0f);
                processInBlocks (*dsp, tailLeft, tailRight);
                for (size_t i = 0; i < tailLeft.size(); ++i)
                {
                    // Subnormal numbers are checked along with NaN and infinity because many
                    // processors handle them far more slowly, which can overload an audio callback
                    // during a quiet tail.
                    for (const auto v : {tailLeft[i], tailRight[i]})
                        ASSERT_TRUE (std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL)
                            << "tail sample " << i << " is " << v;
                }
            }
}

TEST (EffectDsp, ProcessDoesNotTouchTheHeap)
{
    for (const auto& c : creatableKinds())
    {
        auto dsp = makeKernel (c.kind, c.defaults, 48000.0);
        auto left = noise (8192, 3, 0.5f), right = noise (8192, 4, 0.5f);
        // Counting starts after the kernel and the buffers exist, so their own allocations are
        // left out. From here on, nothing before the final check may allocate.
        const tktest::AllocationCounter counter;
        processInBlocks (*dsp, left, right);
        // Changing parameters and resetting lie inside the counted span too. Jumping from the
        // defaults to every maximum at once would expose a buffer that grows only when a setting
        // asks for more room.
        dsp->setParameters (c.high.data(), (int) c.high.size());
        processInBlocks (*dsp, left, right);
        dsp->reset();
        processInBlocks (*dsp, left, right, 100);
        EXPECT_EQ (counter.count(), 0u) << c.kind;
    }
}
} // namespace tonekiln::lab
