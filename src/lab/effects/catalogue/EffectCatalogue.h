#pragma once

// The compiled-in table of insert effect kinds and their parameters. The order of a kind's params
// is the order of every parameter vector of that kind.

#include <vector>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
enum class ParamKind : int
{
    Continuous = 0,
    Choice = 1,
    Toggle = 2
};

struct EffectParamSpec
{
    const char* key;
    const char* label;
    ParamKind kind;
    float minValue;
    float maxValue;
    float defaultValue;
    const char* unit;
    bool logarithmic;
    std::vector<const char*> choices;
    const char* section;

    /** The value this parameter may hold: the default for NaN or infinity, choices rounded (halves
        away from zero) and limited to their indices, toggles 1 from 0.5 up, else limited to the range. */
    float sanitize (double value) const;
};

struct EffectKindSpec
{
    const char* kind;
    const char* label;
    const char* category;
    const char* description;
    int version;
    std::vector<const char*> sections;
    std::vector<EffectParamSpec> params;

    /** Index of the parameter with this key (compared exactly), or -1. */
    int indexOf (juce::StringRef key) const;

    /** The parameter vector of a new instance. */
    std::vector<float> defaultValues() const;
};

/** The six kinds, built once on first use and never changed afterwards. */
const std::vector<EffectKindSpec>& effectCatalogue();

/** The kind whose key equals the text exactly, or nullptr. */
const EffectKindSpec* findEffectSpec (juce::StringRef kind);
} // namespace tonekiln::lab
