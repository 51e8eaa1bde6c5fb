#include "RampartDsp.h"

#include <algorithm>
#include <cmath>

#include "EffectCatalogue.h"

namespace tonekiln::lab
{
namespace
{
constexpr const char* settingKeys[RampartDsp::numSettings] = {
    "mode",       "thresholdDb", "ratio",          "amount",
    "driveDb",    "attackMs",    "releaseMs",      "kneeDb",
    "mix",        "detector",    "detectorHpfHz",  "makeupDb",
    "autoMakeup", "bandMode",    "lowCrossoverHz", "highCrossoverHz",
    "lowTrimDb",  "midTrimDb",   "highTrimDb",     "upDownBalance",
    "outputDb",   "ceilingDb",   "clip",           "quality",
};

/** Nearest whole number, halves to even; NaN reads as 0. */
int32_t toChoice (float value) noexcept
{
    if (std::isnan (value))
        return 0;

    return (int32_t) std::nearbyint (std::clamp (value, -1000.0f, 1000.0f));
}
} // namespace

RampartDsp::RampartDsp()
{
    const auto* spec = findEffectSpec ("rampart");

    for (int k = 0; k < numSettings; ++k)
        paramIndex[(size_t) k] = spec != nullptr ? spec->indexOf (settingKeys[k]) : -1;
}

void RampartDsp::prepare (double sampleRate)
{
    core.prepare (sampleRate, maxBlockSamples, 2);
}

void RampartDsp::reset()
{
    core.reset();
}

void RampartDsp::setParameters (const float* values, int count)
{
    float v[numSettings];

    for (int k = 0; k < numSettings; ++k)
    {
        const auto index = paramIndex[(size_t) k];
        v[k] = (values != nullptr && index >= 0 && index < count) ? values[index] : 0.0f;
    }

    RampartSettings s;
    s.mode = toChoice (v[0]);
    s.thresholdDb = v[1];
    s.ratio = v[2];
    s.amount = v[3];
    s.driveDb = v[4];
    s.attackMs = v[5];
    s.releaseMs = v[6];
    s.kneeDb = v[7];
    s.mix = v[8];
    s.detector = toChoice (v[9]);
    s.detectorHpfHz = v[10];
    s.makeupDb = v[11];
    s.autoMakeup = v[12] >= 0.5f;
    s.bandMode = toChoice (v[13]);
    s.lowCrossoverHz = v[14];
    s.highCrossoverHz = v[15];
    s.lowTrimDb = v[16];
    s.midTrimDb = v[17];
    s.highTrimDb = v[18];
    s.upDownBalance = v[19];
    s.outputDb = v[20];
    s.ceilingDb = v[21];
    s.clip = toChoice (v[22]);
    s.quality = toChoice (v[23]);
    core.setSettings (s);
}

void RampartDsp::process (float* left, float* right, int numSamples)
{
    float* channels[] = {left, right};
    core.process (channels, right != nullptr ? 2 : 1, numSamples);
}

bool RampartDsp::drainMeters (RampartMeterSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return false;

    auto any = false;

    while (core.popMeters (*snapshot))
        any = true;

    return any;
}
} // namespace tonekiln::lab
