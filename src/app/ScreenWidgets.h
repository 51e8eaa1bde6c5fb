#pragma once

// How the parts of the main window set up their widgets: buttons that never take the keyboard focus,
// number fields, plain sliders and the audition card's dark buttons.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
/** Adds the buttons to the screen, visible, in that order; a click on one leaves the focus where it is. */
void addScreenButtons (juce::Component& screen, std::initializer_list<juce::Button*> buttons);

/** A field for a number of at most maximumLength digits and points, in the bold field font. */
void setUpNumberField (juce::TextEditor& field, const juce::String& text, int maximumLength, const juce::String& title);

/** A horizontal slider without a text box, in steps of 0.01. */
void setUpSlider (juce::Slider& slider, double low, double high, const juce::String& title);

/** A button of the audition card's dark panel; its tooltip is also its accessible title. */
void setUpDarkButton (juce::Button& button, const juce::String& id, const juce::String& tooltip);

/** An icon button's tooltip is also its accessible title. */
void describe (juce::Button& button, const juce::String& text);
} // namespace tonekiln
