// Every kernel's output pinned sample for sample: a table of settings, each run over a fixed signal
// with a settings change and a reset on the way, compared by a hash of the output's bits. A change
// that is meant to leave the sound alone (a faster loop, a cheaper reset) must keep every hash.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "EffectTestSignals.h"
#include "lab/effects/NativeWideVectors.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "support/SampleHash.h"

namespace
{
using namespace tonekiln::lab;
using namespace tonekiln::lab::testing;

struct Setting
{
    const char* key;
    float value;
};

struct GoldenCase
{
    const char* name;
    const char* kind;
    std::vector<Setting> settings; // over the catalogue defaults
    std::vector<Setting> change;   // applied a second into the run
    uint64_t hash;
};

/** The channel EQ has no catalogue entry: its twelve values, band by band frequency, gain and Q. */
const std::vector<float> channelEqValues{90.0f,   4.0f, 0.707f, 450.0f,  -6.0f, 2.0f,
                                         2800.0f, 3.0f, 0.5f,   9000.0f, -4.0f, 0.707f};

/** A second and a half of 48 kHz stereo: a loud chord, noise, a quiet tail and silence, so that
    the dynamics, the tails and the flush of tiny values all run. */
void makeSignal (std::vector<float>& left, std::vector<float>& right)
{
    constexpr int n = 72000;
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    left.assign (n, 0.0f);
    right.assign (n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto t = (double) i / 48000.0;
        const auto envelope = i < 24000 ? 0.9 : i < 48000 ? 0.3 * (1.0 - (i - 24000) / 24000.0) : 0.0;
        const auto chord = std::sin (2.0 * pi * 110.0 * t) + 0.5 * std::sin (2.0 * pi * 1650.0 * t) +
                           0.25 * std::sin (2.0 * pi * 7000.0 * t);
        left[(size_t) i] = (float) (envelope * chord) + (i < 60000 ? 0.05f * noise (random) : 0.0f);
        right[(size_t) i] = (float) (envelope * 0.8 * chord) + (i < 60000 ? 0.05f * noise (random) : 0.0f);
    }
}

void apply (const EffectKindSpec& spec, std::vector<float>& values, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
    {
        const auto index = spec.indexOf (s.key);
        ASSERT_GE (index, 0) << s.key;
        values[(size_t) index] = s.value;
    }
}

/** The run: a second in blocks of 256, the change, the rest in blocks of 100, a reset, then the
    first half second again in blocks of 256. */
uint64_t runCase (const GoldenCase& c)
{
    const auto* spec = findEffectSpec (c.kind);
    auto values = spec != nullptr ? spec->defaultValues() : channelEqValues;
    if (spec != nullptr)
        apply (*spec, values, c.settings);
    auto dsp = createEffectDsp (c.kind);
    dsp->prepare (48000.0);
    dsp->setParameters (values.data(), (int) values.size());
    dsp->reset();

    std::vector<float> left, right;
    makeSignal (left, right);
    const auto n = (int) left.size();
    std::vector<float> secondLeft (left.begin(), left.begin() + 24000),
        secondRight (right.begin(), right.begin() + 24000);

    constexpr int changeAt = 188 * 256;
    for (int start = 0; start < n;)
    {
        if (start == changeAt)
        {
            if (spec != nullptr)
                apply (*spec, values, c.change);
            else
                values[4] = 2.0f;
            dsp->setParameters (values.data(), (int) values.size());
        }
        const auto block = std::min (start < changeAt ? 256 : 100, n - start);
        dsp->process (left.data() + start, right.data() + start, block);
        start += block;
    }

    dsp->reset();
    processInBlocks (*dsp, secondLeft, secondRight);

    auto hash = tktest::sampleHashSeed;
    for (const auto* samples : {&left, &right, &secondLeft, &secondRight})
        hash = tktest::hashSamples (hash, *samples);
    return hash;
}

const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases{
        {"rampart", "rampart", {}, {{"thresholdDb", -30.0f}}, 0xb07e04d45c2da61full},
        {"rampart-punch-peak",
         "rampart",
         {{"mode", 1}, {"detector", 0}, {"clip", 2}},
         {{"ratio", 10.0f}},
         0x80a02aab4b8189b9ull},
        {"rampart-glue-rms",
         "rampart",
         {{"mode", 2}, {"detector", 1}, {"detectorHpfHz", 150}},
         {{"mix", 0.5f}},
         0xcf9a96f001f56f77ull},
        {"rampart-limit", "rampart", {{"mode", 4}, {"ceilingDb", -3}}, {{"amount", 1.0f}}, 0xeac50bc8ebc489b1ull},
        {"rampart-eco", "rampart", {{"quality", 0}, {"autoMakeup", 0}}, {{"driveDb", 6.0f}}, 0x81d75a13d412967dull},
        {"rampart-oversampled", "rampart", {{"quality", 2}, {"driveDb", 12}}, {{"clip", 2}}, 0xaf69b6138b49de8cull},
        {"rampart-2band",
         "rampart",
         {{"bandMode", 1}},
         {{"lowCrossoverHz", 300}, {"lowTrimDb", 3}},
         0xe52f4c1143e1b0d6ull},
        {"rampart-3band",
         "rampart",
         {{"bandMode", 2}, {"midTrimDb", -2}},
         {{"highCrossoverHz", 5000}},
         0x245ab9fd9a0b72deull},
        {"rampart-3band-glue",
         "rampart",
         {{"bandMode", 2}, {"mode", 2}, {"detector", 0}},
         {{"kneeDb", 0}},
         0xa32a0ed8006f6fa3ull},
        {"rampart-updown", "rampart", {{"mode", 3}, {"upDownBalance", 0.4f}}, {{"bandMode", 1}}, 0xad4194cbdd330457ull},
        {"stereo-filter", "stereo-filter", {}, {{"cutoffHz", 300}}, 0xf61d8c8981c2f06full},
        {"stereo-filter-band",
         "stereo-filter",
         {{"type", 2}, {"resonance", 0.8f}, {"drive", 0.5f}, {"character", 4}},
         {{"type", 4}},
         0xd9a639339d3a1e95ull},
        {"stereo-filter-high",
         "stereo-filter",
         {{"type", 1}, {"character", 1}},
         {{"mix", 0.4f}},
         0x489cd81ab8fca290ull},
        {"distortion", "distortion", {}, {{"driveDb", 20}}, 0xdfe6ce988d97363eull},
        {"distortion-crush",
         "distortion",
         {{"algorithm", 3}, {"bitDepth", 6}, {"downsample", 4}},
         {{"tone", 0.2f}},
         0x47ed1c3394f0a56full},
        {"chorus", "chorus", {}, {{"depth", 0.9f}}, 0x1295c8bb55d40a81ull},
        {"chorus-wide",
         "chorus",
         {{"rateHz", 3}, {"feedback", 0.6f}, {"width", 1}},
         {{"delayMs", 20}},
         0xa226808e00534374ull},
        {"delay", "delay", {{"timeMs", 120}}, {{"timeMs", 260}}, 0x460432885100f0b5ull},
        {"delay-pingpong-bright",
         "delay",
         {{"pingPong", 1}, {"tone", 0.8f}, {"feedback", 0.7f}, {"timeMs", 90}},
         {{"tone", 0.2f}},
         0x8cf030e4e0a611d9ull},
        {"delay-long", "delay", {{"timeMs", 1200}, {"feedback", 0.5f}}, {{"mix", 0.8f}}, 0x9c070dff3e0eb8f7ull},
        {"reverb-heritage", "reverb", {{"algorithm", 0}}, {{"size", 0.9f}}, 0xea92e27dc39f653dull},
        {"reverb-farshore", "reverb", {{"algorithm", 1}}, {{"tone", 0.2f}}, 0xc1ccd5f60d193b2full},
        {"reverb-farshore-character",
         "reverb",
         {{"algorithm", 1}, {"character", 0.8f}, {"preDelayMs", 40}},
         {{"lowDecay", 0.9f}},
         0xb1bcb2371784683eull},
        {"reverb-lattice", "reverb", {{"algorithm", 2}}, {{"size", 0.2f}}, 0xb3e8b44338901baaull},
        {"reverb-lattice-character",
         "reverb",
         {{"algorithm", 2}, {"character", 1}, {"width", 0.3f}},
         {{"character", 0.1f}},
         0x543751d2293213d7ull},
        {"reverb-keystone", "reverb", {{"algorithm", 3}}, {{"mix", 1}}, 0x212cf609627f7bfull},
        {"reverb-keystone-character",
         "reverb",
         {{"algorithm", 3}, {"character", 0.7f}, {"size", 0.8f}, {"tone", 0.3f}},
         {{"size", 0.2f}},
         0x4b83992c007a40c2ull},
        {"reverb-keystone-small",
         "reverb",
         {{"algorithm", 3}, {"size", 0}, {"lowDecay", 0.9f}, {"preDelayMs", 0}},
         {{"character", 1}},
         0xddefa92e49d447e9ull},
        {"channel-eq", "channel-eq", {}, {}, 0xf597991cbb712133ull},
    };
    return cases;
}

TEST (KernelGoldenOutput, EveryCaseKeepsItsOutput)
{
    // Loops built for wider registers where the processor has them give the same bits as the others.
    const auto native = nativeWideVectors;
    for (const auto wide : {native, false})
    {
        nativeWideVectors = wide;
        for (const auto& c : goldenCases())
            EXPECT_EQ (runCase (c), c.hash) << c.name << (wide ? " (256-bit build)" : "") << " now hashes to 0x"
                                            << std::hex << runCase (c) << "ull";
    }
    nativeWideVectors = native;
}
} // namespace
