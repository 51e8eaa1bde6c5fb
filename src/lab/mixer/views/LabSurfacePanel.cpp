/*
 * Fills and then outlines one rounded rectangle in the current palette; the inset keeps the
 * outline sharp on whole-pixel areas.
 */
#include "lab/mixer/views/LabSurfacePanel.h"

#include "visual/Appearance.h"

namespace tonekiln::lab
{
void drawSurfacePanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& p = visual::currentPalette();
    const auto frame = area.reduced (0.5f);
    g.setColour (p.surface);
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (p.panelLine);
    g.drawRoundedRectangle (frame, 10.0f, 1.0f);
}
} // namespace tonekiln::lab
