/*
 * Paints a cross from two diagonal lines, with a rounded background only while the mouse is over
 * it or holds it down. The variant chosen at construction picks fixed dark colours or the current
 * palette, which is read on each paint so that a change of appearance takes effect on the next
 * one.
 */
#include "lab/mixer/views/LabCloseButton.h"

#include "visual/Appearance.h"
#include "visual/FixedColours.h"

namespace tonekiln::lab
{
LabCloseButton::LabCloseButton (bool darkVariant) : juce::Button ("Close"), dark (darkVariant)
{
    // The button draws no text, so the title gives screen readers a name for it.
    setTitle ("Close");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void LabCloseButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto& p = visual::currentPalette();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    if (isHighlighted || isDown)
    {
        g.setColour (dark ? visual::fixed::inspectorLine() : p.button);
        g.fillRoundedRectangle (area, 6.0f);
    }

    const auto cross = juce::Rectangle<float> (12.0f, 12.0f).withCentre (area.getCentre());
    g.setColour (dark ? visual::fixed::inspectorText() : p.ink);
    g.drawLine ({cross.getTopLeft(), cross.getBottomRight()}, 1.8f);
    g.drawLine ({cross.getTopRight(), cross.getBottomLeft()}, 1.8f);
}
} // namespace tonekiln::lab
