/*
 * Paints a text button in the current palette, which it reads on every paint, so a palette change
 * shows at the next repaint. A button with a component id leaves the whole face to the base class.
 */
#include "visual/P0Button.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
P0Button::P0Button (const juce::String& text, bool isPrimaryButton) : juce::TextButton (text), primary (isPrimaryButton)
{
    setTitle (text);
    setWantsKeyboardFocus (true);
}

void P0Button::paintButton (juce::Graphics& g, bool isHovered, bool isDown)
{
    if (getComponentID().isNotEmpty())
    {
        juce::TextButton::paintButton (g, isHovered, isDown);
        return;
    }

    const auto& p = visual::currentPalette();
    const auto enabled = isEnabled();
    const auto accented = primary || getToggleState();
    // The half-unit inset keeps the one-unit outline inside the bounds; the clamp stops a tiny
    // button from getting a negative size.
    const juce::Rectangle<float> b (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                    juce::jmax (0.0f, (float) getHeight() - 1.0f));

    auto fill = accented ? p.accent : p.button;
    if (isDown)
        fill = fill.darker (0.1f);
    else if (isHovered)
        fill = fill.darker (0.04f);
    g.setColour (fill.withAlpha (enabled ? 1.0f : 0.45f));
    g.fillRoundedRectangle (b, 8.0f);

    g.setColour (p.hair);
    g.drawRoundedRectangle (b, 8.0f, 1.0f);

    g.setColour ((accented ? p.accentInk : p.ink).withAlpha (enabled ? 1.0f : 0.5f));
    g.setFont (visual::uiFont (12.0f, juce::Font::bold));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (6, 0), juce::Justification::centred, 1, 0.85f);

    // The focus ring also shows when a child holds the focus. On an accented pill it takes the
    // text colour, since the accent would vanish against the fill.
    if (hasKeyboardFocus (true))
    {
        g.setColour (accented ? p.accentInk : p.accent);
        g.drawRoundedRectangle (b.reduced (2.0f), 7.0f, 1.5f);
    }
}
} // namespace tonekiln
