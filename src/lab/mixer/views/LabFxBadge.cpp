/*
 * Draws the pill in one call and keeps no state: insertCount picks the text and the accent, while
 * eqOn and hovered act independently of it.
 */
#include "lab/mixer/views/LabFxBadge.h"

#include "lab/mixer/logic/FxBadge.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
void drawFxBadge (juce::Graphics& g, juce::Rectangle<float> area, int insertCount, bool eqOn, bool hovered)
{
    namespace fixed = visual::fixed;
    const auto accent = visual::currentPalette().accent;
    const auto radius = area.getHeight() / 2.0f;
    const auto active = insertCount > 0;

    g.setColour (hovered ? fixed::inspectorHover() : fixed::badgeFill());
    g.fillRoundedRectangle (area, radius);
    g.setColour (active ? accent : fixed::inspectorDim());
    g.drawRoundedRectangle (area, radius, 1.1f);

    g.setColour (active ? accent : fixed::badgeText());
    g.setFont (visual::uiFont (10.5f, juce::Font::bold));
    g.drawText (fxBadgeText (insertCount), area, juce::Justification::centred, false);

    if (eqOn)
    {
        g.setColour (accent);
        // The dot is centred 6 px in from the right edge, so in an area ending at x = 60 it covers
        // 52 to 56. It also shows for an EQ without inserts.
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({area.getRight() - 6.0f, area.getCentreY()}));
    }
}
} // namespace tonekiln::lab
