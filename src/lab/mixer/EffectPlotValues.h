#pragma once

// The parameter values an effect's views show, read by key through the kind's catalogue entry: whatever
// the project holds, a value that is not a number is the default and a continuous one lies in its range.

#include "lab/effects/EffectCatalogue.h"

namespace tonekiln::lab
{
class EffectPlotValues
{
public:
    EffectPlotValues (const juce::String& kind, std::vector<float> values);

    /** The kind's catalogue entry, or null for a kind the catalogue lacks. */
    const EffectKindSpec* spec() const noexcept { return kindSpec; }
    const std::vector<float>& values() const noexcept { return list; }

    /** The value of the parameter with that key, 0 when the kind has no such key or the list is short. */
    float value (juce::StringRef key) const noexcept;

    /** formatParamValue of that parameter's value; empty when the kind has no such key. */
    juce::String valueText (juce::StringRef key) const;

    /** The catalogue default of that parameter, 0 when the kind has no such key. */
    float defaultOf (juce::StringRef key) const noexcept;

    /** The value as a choice index, as the kernels read it (halves to even; -1 for no index at all). */
    int choice (juce::StringRef key) const noexcept;

private:
    const EffectKindSpec* kindSpec;
    std::vector<float> list;
};
} // namespace tonekiln::lab
