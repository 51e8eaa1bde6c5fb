#pragma once

// How the LAB sets up its buttons, sliders and boxes: face, tooltip, title and range, added to their owner.
// Keys reach the LAB key map, so no button takes the keyboard focus.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
void setUpButton (juce::Component& owner, juce::Button& button, const juce::String& face, const juce::String& tooltip);

void setUpSlider (juce::Component& owner, juce::Slider& slider, double minimum, double maximum, double step,
                  const juce::String& title);

/** Double-click or Alt-click puts the value back. */
void setReset (juce::Slider& slider, double value);

void setUpBox (juce::Component& owner, juce::ComboBox& box, const juce::String& face, const juce::String& title,
               const juce::String& tooltip);

/** Items for the values, each shown as the number and the suffix, with the id value + offset. */
void addNumberItems (juce::ComboBox& box, std::initializer_list<int> values, const juce::String& suffix, int offset);

/** The tempo boxes' listed values in BPM. */
inline constexpr std::initializer_list<int> tempoValues{70,  80,  85,  90,  95,  100, 110, 120,
                                                        125, 128, 130, 140, 150, 160, 170, 174};
} // namespace tonekiln::lab
