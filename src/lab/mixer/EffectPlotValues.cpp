/*
 * Cleans a list of parameter values once, on construction, and then answers lookups by key. Each
 * lookup turns the key into an index through kindSpec and uses that index in the list, so the list
 * has to be in the catalogue's parameter order. For an unknown kind the list is kept as it came,
 * but no key finds anything in it.
 */
#include "lab/mixer/EffectPlotValues.h"

#include "lab/effects/KernelValues.h"
#include "lab/mixer/ParamValueText.h"

#include <cmath>

namespace tonekiln::lab
{
EffectPlotValues::EffectPlotValues (const juce::String& kind, std::vector<float> values)
    : kindSpec (findEffectSpec (kind)), list (std::move (values))
{
    if (kindSpec == nullptr)
        return;
    // Choices and toggles keep a fraction, which the plots read as the kernels do.
    for (size_t i = 0; i < list.size() && i < kindSpec->params.size(); ++i)
    {
        const auto& param = kindSpec->params[i];
        // A choice of 1.5 passes through unchanged, while an infinite or NaN choice is sanitized
        // like a continuous value.
        if (!std::isfinite (list[i]) || param.kind == ParamKind::Continuous)
            list[i] = param.sanitize (list[i]);
    }
}

float EffectPlotValues::value (juce::StringRef key) const noexcept
{
    const auto index = kindSpec != nullptr ? kindSpec->indexOf (key) : -1;
    // The list may be shorter than the kind's parameters, so a valid key can still lie past its
    // end.
    return index >= 0 && index < (int) list.size() ? list[(size_t) index] : 0.0f;
}

juce::String EffectPlotValues::valueText (juce::StringRef key) const
{
    const auto index = kindSpec != nullptr ? kindSpec->indexOf (key) : -1;
    if (index < 0)
        return {};
    return formatParamValue (kindSpec->params[(size_t) index], value (key));
}

float EffectPlotValues::defaultOf (juce::StringRef key) const noexcept
{
    const auto index = kindSpec != nullptr ? kindSpec->indexOf (key) : -1;
    return index >= 0 ? kindSpec->params[(size_t) index].defaultValue : 0.0f;
}

int EffectPlotValues::choice (juce::StringRef key) const noexcept
{
    return choiceIndex (value (key));
}
} // namespace tonekiln::lab
