/*
 * Applies shared settings to JUCE controls; the three setUp functions also show the control in its
 * owner. Adding a child passes no ownership, so the caller keeps each control alive.
 */
#include "lab/workspace/LabControlSetUp.h"

namespace tonekiln::lab
{
void setUpButton (juce::Component& owner, juce::Button& button, const juce::String& face, const juce::String& tooltip)
{
    // The face travels as the component ID, not as button text.
    button.setComponentID (face);
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    owner.addAndMakeVisible (button);
}

void setUpSlider (juce::Component& owner, juce::Slider& slider, double minimum, double maximum, double step,
                  const juce::String& title)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (minimum, maximum, step);
    slider.setTitle (title);
    owner.addAndMakeVisible (slider);
}

void setReset (juce::Slider& slider, double value)
{
    // The slider limits values to its range, so setUpSlider has to run first. Listeners hear
    // nothing of this initial value.
    slider.setValue (value, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, value);
}

void setUpBox (juce::Component& owner, juce::ComboBox& box, const juce::String& face, const juce::String& title,
               const juce::String& tooltip)
{
    box.setComponentID (face);
    box.setEditableText (true);
    box.setTitle (title);
    box.setTooltip (tooltip);
    owner.addAndMakeVisible (box);
}

void addNumberItems (juce::ComboBox& box, std::initializer_list<int> values, const juce::String& suffix, int offset)
{
    // JUCE reserves id 0 for no selection, so value + offset must never be 0.
    for (const auto value : values)
        box.addItem (juce::String (value) + suffix, value + offset);
}
} // namespace tonekiln::lab
