/*
 * Paints a flat button as two separate pieces of text, with a dimmed state and a focus outline,
 * and leaves clicks and state to juce::Button.
 */
#include "lab/workspace/LabAddButton.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/LabScreenColours.h"

namespace tonekiln::lab
{
LabAddButton::LabAddButton() : juce::Button ("Add Sound")
{
    setTitle ("Add Sound");
    setTooltip ("Add WAV sounds (each gets its own track at the playhead)");
}

void LabAddButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto colour =
        highlighted || down ? visual::labscreen::addButtonHighlighted() : visual::labscreen::addButtonText();
    // A disabled button keeps its colour at 45 percent of its alpha.
    g.setColour (colour.withMultipliedAlpha (isEnabled() ? 1.0f : 0.45f));
    g.setFont (visual::uiFont (14.0f));
    g.drawText ("+", juce::Rectangle<int> (0, 0, 24, getHeight()), juce::Justification::centred, false);
    g.setFont (visual::monoFont (11.0f));
    // The words start at pixel 40; the jmax gives a narrower button a width of 0 instead of a
    // negative one.
    g.drawText ("ADD SOUND", juce::Rectangle<int> (40, 0, juce::jmax (0, getWidth() - 40), getHeight()),
                juce::Justification::centredLeft, false);

    if (hasKeyboardFocus (false))
    {
        g.setColour (visual::currentPalette().accent);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 5.0f, 1.0f);
    }
}
} // namespace tonekiln::lab
