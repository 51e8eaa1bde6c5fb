#pragma once

// The channel EQ editor's geometry: the header with RESET and the on/off toggle, the plot, and
// four band cards under it with three value fields each.

#include <array>

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
struct EqEditorLayout
{
    juce::Rectangle<float> header, reset, toggle, plot;
    std::array<juce::Rectangle<float>, 4> cards;
    std::array<std::array<juce::Rectangle<float>, 3>, 4> fields; // per card: frequency, gain, Q

    /** The caption under a value field ("FREQ Hz", "GAIN dB", "Q"). */
    static juce::Rectangle<float> fieldCaption (juce::Rectangle<float> field) noexcept;
};

EqEditorLayout layoutEqEditor (float width, float height);
} // namespace tonekiln::lab
