#pragma once

// Typing a value into an effect parameter control: the text the editor opens with and the value a
// confirmed text gives.

#include "lab/effects/catalogue/EffectCatalogue.h"

#include <optional>

namespace tonekiln::lab
{
/** "Hz" as a whole number, "%" as whole percent, otherwise the value text up to its first blank
    (-18.0 dB opens as -18.0). */
juce::String paramEntryText (const EffectParamSpec& spec, float value);

/** The number at the start of the trimmed text, times 1000 when the text ends with "k" or holds
    "khz", a percentage for "%" parameters, made legal by the parameter's sanitize; empty (nothing
    changes) when the text holds no digit. */
std::optional<float> parseParamEntry (const EffectParamSpec& spec, const juce::String& text);
} // namespace tonekiln::lab
