/*
 * Applies shared settings to widgets that the caller creates and keeps. Nothing here takes
 * ownership: the screen only refers to the buttons added to it, so they must outlive their use
 * there.
 */
#include "app/ScreenWidgets.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
void addScreenButtons (juce::Component& screen, std::initializer_list<juce::Button*> buttons)
{
    for (auto* button : buttons)
    {
        // Both are needed: this one covers clicks, the next one keyboard traversal.
        button->setMouseClickGrabsKeyboardFocus (false);
        button->setWantsKeyboardFocus (false);
        screen.addAndMakeVisible (button);
    }
}

void setUpNumberField (juce::TextEditor& field, const juce::String& text, int maximumLength, const juce::String& title)
{
    // Filters single characters, not the form of the number: "1.2.3" and an empty field both pass,
    // so the text still needs parsing.
    field.setInputRestrictions (maximumLength, "0123456789.");
    field.setTitle (title);
    field.setComponentID ("field");
    field.setFont (visual::uiFont (13.0f, juce::Font::bold));
    field.setColour (juce::TextEditor::textColourId, visual::currentPalette().ink);
    field.setText (text, false); // after the font and colour: a text editor keeps them per inserted text
}

void setUpSlider (juce::Slider& slider, double low, double high, const juce::String& title)
{
    slider.setRange (low, high, 0.01);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setTitle (title);
}

void setUpDarkButton (juce::Button& button, const juce::String& id, const juce::String& tooltip)
{
    button.setComponentID (id);
    button.setTooltip (tooltip);
    button.setTitle (tooltip);
}

void describe (juce::Button& button, const juce::String& text)
{
    // The title is what assistive technology reads for a button that shows only an icon.
    button.setTooltip (text);
    button.setTitle (text);
}
} // namespace tonekiln
