#pragma once

// The look-and-feel of every window: the framework's widgets in the current palette and the
// program's fonts, with a button's face chosen by its component id ("primary", "nav", "mode",
// "tool", "facet", "text", "engine", or a prefix "round:", "icon:", "dark:", "transport"). The
// Workbench also makes it the framework's default, so that alert windows and the framework's own
// file dialogs, which belong to no window of the program, wear it too.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
class Style : public juce::LookAndFeel_V4
{
public:
    Style();

    /** Re-reads the stored look-and-feel colours from the current palette; run it after every
        appearance change, before the repaint. */
    void applyPalette();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHovered,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHovered, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHovered, bool isDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    /** The card in popup with a hair outline, its icon whole inside it, the text beside the icon. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};

/** Gives a button the face of a named icon ("icon:" + name) and the text as tooltip and accessible title. */
void makeIconButton (juce::Button& button, const juce::String& iconName, const juce::String& text);
} // namespace tonekiln::visual
