#pragma once

// A LAB control is enabled only while it has its command: a button without a click handler, a slider without a
// change handler or a combo box without one stays disabled whatever the refresh rule says.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
inline bool hasCommand (const juce::Button& button) noexcept
{
    return button.onClick != nullptr;
}

inline bool hasCommand (const juce::Slider& slider) noexcept
{
    return slider.onValueChange != nullptr;
}

inline bool hasCommand (const juce::ComboBox& box) noexcept
{
    return box.onChange != nullptr;
}

template <typename Control> void enableWhenWired (Control& control, bool rule)
{
    control.setEnabled (rule && hasCommand (control));
}
} // namespace tonekiln::lab
