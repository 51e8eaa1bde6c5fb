/*
 * Checks that recolourTree goes through nested components and exchanges colours stored from one
 * palette for the matching entries of another, keeping their alpha. The tests store light colours
 * on several kinds of widget, recolour in one call and read the colours back. Both palettes are
 * passed in, so no appearance is switched.
 */
#include "visual/RecolourTree.h"
#include "visual/Palette.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

TEST (RecolourTree, StoredPaletteColoursFollowAndOthersStay)
{
    const auto light = lightPalette(), dark = darkPalette();

    // The parents are declared first and so destroyed last; a juce component leaves its parent as
    // it is destroyed.
    juce::Component root, panel;
    juce::TextEditor inkOnSurface, accentText, inherited;
    juce::Label mutedHalf, errorLabel;
    juce::ComboBox combo;
    juce::Slider slider;
    juce::ListBox list;
    // Two levels are needed: inkOnSurface and errorLabel sit inside panel, so a walk that stopped
    // at the root's own children would leave them light.
    root.addAndMakeVisible (panel);
    panel.addAndMakeVisible (inkOnSurface);
    panel.addAndMakeVisible (accentText);
    panel.addAndMakeVisible (inherited);
    root.addAndMakeVisible (mutedHalf);
    panel.addAndMakeVisible (errorLabel);
    root.addAndMakeVisible (combo);
    root.addAndMakeVisible (slider);
    root.addAndMakeVisible (list);

    inkOnSurface.setColour (juce::TextEditor::textColourId, light.ink);
    inkOnSurface.setColour (juce::TextEditor::backgroundColourId, light.surface);
    inkOnSurface.setColour (juce::TextEditor::highlightedTextColourId, light.paper);
    inkOnSurface.setText ("kick");
    inkOnSurface.setTextToShowWhenEmpty ("Describe a sound", light.muted);
    accentText.setColour (juce::TextEditor::textColourId, light.accent);
    mutedHalf.setColour (juce::Label::textColourId, light.muted.withAlpha (0.5f));
    mutedHalf.setColour (juce::Label::backgroundWhenEditingColourId, light.popup);
    errorLabel.setColour (juce::Label::textColourId, light.error);
    errorLabel.setColour (juce::Label::textWhenEditingColourId, light.hair);
    combo.setColour (juce::ComboBox::textColourId, light.stone);
    combo.setColour (juce::ComboBox::backgroundColourId, light.surface);
    slider.setColour (juce::Slider::textBoxTextColourId, light.ink);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, light.paper.withAlpha (0.2f));
    slider.setColour (juce::Slider::textBoxOutlineColourId, light.hair);
    list.setColour (juce::ListBox::textColourId, light.muted);
    // Light popup equals light paper: the first matching pair (paper) wins.
    mutedHalf.setColour (juce::Label::textWhenEditingColourId, light.popup);

    recolourTree (root, light, dark);

    const auto colour = [] (const juce::Component& c, int id) { return c.findColour (id); };
    EXPECT_EQ (colour (inkOnSurface, juce::TextEditor::textColourId), dark.ink);
    EXPECT_EQ (colour (inkOnSurface, juce::TextEditor::backgroundColourId), dark.surface);
    EXPECT_EQ (colour (inkOnSurface, juce::TextEditor::highlightedTextColourId), dark.paper);
    // The accent differs between the palettes (F75624 and FF5925), yet a stored accent is expected
    // to stay as it was.
    EXPECT_EQ (colour (accentText, juce::TextEditor::textColourId), light.accent);
    // findColour would fall back to the look-and-feel here, so the test asks whether a colour is
    // stored. Storing one would cut the editor off from later look-and-feel colours.
    EXPECT_FALSE (inherited.isColourSpecified (juce::TextEditor::textColourId));
    EXPECT_EQ (colour (mutedHalf, juce::Label::textColourId), dark.muted.withAlpha (0.5f));
    // Becomes 101214, not the dark popup's 1C1F21: light paper and popup are both F5F3EF, and a
    // stored colour does not record which entry it came from.
    EXPECT_EQ (colour (mutedHalf, juce::Label::backgroundWhenEditingColourId), dark.paper);
    EXPECT_EQ (colour (mutedHalf, juce::Label::textWhenEditingColourId), dark.paper);
    EXPECT_EQ (colour (errorLabel, juce::Label::textColourId), dark.error);
    EXPECT_EQ (colour (errorLabel, juce::Label::textWhenEditingColourId), dark.hair);
    EXPECT_EQ (colour (combo, juce::ComboBox::textColourId), dark.stone);
    EXPECT_EQ (colour (combo, juce::ComboBox::backgroundColourId), dark.surface);
    EXPECT_EQ (colour (slider, juce::Slider::textBoxTextColourId), dark.ink);
    EXPECT_EQ (colour (slider, juce::Slider::textBoxBackgroundColourId), dark.paper.withAlpha (0.2f));
    EXPECT_EQ (colour (slider, juce::Slider::textBoxOutlineColourId), dark.hair);
    EXPECT_EQ (colour (list, juce::ListBox::textColourId), dark.muted);
}

TEST (RecolourTree, MatchIgnoresAlphaOnBothSides)
{
    const auto light = lightPalette(), dark = darkPalette();
    juce::Label label;
    // A stored colour that differs from a palette colour only in alpha still matches it.
    label.setColour (juce::Label::textColourId, light.stone.withAlpha ((juce::uint8) 0xA6));
    // The stored value A6E3E1DD is also exactly the light button colour. With alpha ignored stone
    // matches first, so the result is B9BBB9 at alpha A6 and not the dark button's 262A2C.
    recolourTree (label, light, dark);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), dark.stone.withAlpha ((juce::uint8) 0xA6));

    // Back again: a round trip restores the original colour.
    recolourTree (label, dark, light);
    // The way back is unambiguous because B9BBB9 occurs once in the dark palette.
    EXPECT_EQ (label.findColour (juce::Label::textColourId), light.stone.withAlpha ((juce::uint8) 0xA6));
}
