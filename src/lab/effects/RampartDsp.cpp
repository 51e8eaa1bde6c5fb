/*
 * Adapts a flat vector of parameter values to the processing core. The constructor looks up once
 * where each settings key sits in the catalogue entry; setParameters uses those stored indices to
 * build a complete settings record and hands it over in one call. Audio, resets and meter reads go
 * straight to the core, so the only state kept beside it is the index table.
 */
#include "RampartDsp.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
namespace
{
/** Nearest whole number, halves to even; NaN reads as 0. */
int32_t toChoice (float value) noexcept
{
    // NaN would pass through std::clamp, since its comparisons are false, and converting it to an
    // integer is undefined.
    if (std::isnan (value))
        return 0;

    // Clamping first keeps infinities and huge values within the range of int32_t. 2.5 gives 2 and
    // 3.5 gives 4.
    return (int32_t) std::nearbyint (std::clamp (value, -1000.0f, 1000.0f));
}

/** One parameter of the catalogue entry and the settings field it sets: a number as given, a choice
    rounded to its index, or a toggle on from 0.5. */
struct SettingField
{
    constexpr SettingField (const char* k, float RampartSettings::*f) : key (k), number (f) {}
    constexpr SettingField (const char* k, int32_t RampartSettings::*f) : key (k), choice (f) {}
    constexpr SettingField (const char* k, bool RampartSettings::*f) : key (k), toggle (f) {}

    void set (RampartSettings& settings, float value) const noexcept
    {
        // Each constructor sets exactly one of the three pointers, so toggle is valid whenever the
        // other two are null. A NaN toggle value compares false and reads as off.
        if (number != nullptr)
            settings.*number = value;
        else if (choice != nullptr)
            settings.*choice = toChoice (value);
        else
            settings.*toggle = value >= 0.5f;
    }

    const char* key;
    float RampartSettings::*number = nullptr;
    int32_t RampartSettings::*choice = nullptr;
    bool RampartSettings::*toggle = nullptr;
};

using S = RampartSettings;
// The order is free, because positions in the parameter vector are looked up by key; paramIndex
// follows this table's order.
constexpr SettingField settingFields[] = {
    {"mode", &S::mode},
    {"thresholdDb", &S::thresholdDb},
    {"ratio", &S::ratio},
    {"amount", &S::amount},
    {"driveDb", &S::driveDb},
    {"attackMs", &S::attackMs},
    {"releaseMs", &S::releaseMs},
    {"kneeDb", &S::kneeDb},
    {"mix", &S::mix},
    {"detector", &S::detector},
    {"detectorHpfHz", &S::detectorHpfHz},
    {"makeupDb", &S::makeupDb},
    {"autoMakeup", &S::autoMakeup},
    {"bandMode", &S::bandMode},
    {"lowCrossoverHz", &S::lowCrossoverHz},
    {"highCrossoverHz", &S::highCrossoverHz},
    {"lowTrimDb", &S::lowTrimDb},
    {"midTrimDb", &S::midTrimDb},
    {"highTrimDb", &S::highTrimDb},
    {"upDownBalance", &S::upDownBalance},
    {"outputDb", &S::outputDb},
    {"ceilingDb", &S::ceilingDb},
    {"clip", &S::clip},
    {"quality", &S::quality},
};
static_assert (std::size (settingFields) == RampartDsp::numSettings);
} // namespace

RampartDsp::RampartDsp()
{
    // Without a catalogue entry every index becomes -1, and setParameters then gives every field
    // 0.
    const auto* spec = findEffectSpec ("rampart");

    for (int k = 0; k < numSettings; ++k)
        paramIndex[(size_t) k] = spec != nullptr ? spec->indexOf (settingFields[k].key) : -1;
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
    RampartSettings s;
    for (int k = 0; k < numSettings; ++k)
    {
        const auto index = paramIndex[(size_t) k];
        // A value that is absent sets its field to 0, not to the default in RampartSettings: with
        // a count of 10, a parameter at index 12 reads as 0.
        settingFields[k].set (s, (values != nullptr && index >= 0 && index < count) ? values[index] : 0.0f);
    }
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

    // Every pop writes to the same record, so only the result of the last successful one remains.
    while (core.popMeters (*snapshot))
        any = true;

    return any;
}
} // namespace tonekiln::lab
