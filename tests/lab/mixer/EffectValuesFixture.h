#pragma once

// The parameter values of an effect kind for the mixer tests: the catalogue defaults with a few changed.

#include "lab/mixer/logic/EffectPlotValues.h"

#include <initializer_list>
#include <utility>

namespace tktest
{
inline tonekiln::lab::EffectPlotValues effectValues (const char* kind,
                                                     std::initializer_list<std::pair<const char*, float>> changes = {})
{
    const auto* spec = tonekiln::lab::findEffectSpec (kind);
    auto values = spec->defaultValues();
    for (const auto& [key, value] : changes)
        values[(size_t) spec->indexOf (key)] = value;
    return {kind, values};
}

/** A kind with its catalogue defaults, a few changed, as a plot is handed them. */
struct EffectPlotValuesInit
{
    juce::String kind;
    std::vector<float> values;
};

inline EffectPlotValuesInit plotInit (const char* kind,
                                      std::initializer_list<std::pair<const char*, float>> changes = {})
{
    return {kind, effectValues (kind, changes).values()};
}
} // namespace tktest
