/*
 * Draws a mixer strip from the rectangles in its layout and the values the strip holds, changing
 * neither. Control runs from the body and outline to the header, which differs between the master
 * and a track, then to the dividers, the effects badge, the meter labels and the level scale.
 * Later steps paint over earlier ones, so the body fill has to come first. Compact and narrow
 * layouts take shorter branches that drop or merge text.
 */
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/MeterScale.h"
#include "lab/mixer/logic/PanText.h"
#include "lab/mixer/views/LabFxBadge.h"
#include "lab/mixer/views/LabMixerColours.h"
#include "lab/mixer/views/LabMixerStrip.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"

namespace tonekiln::lab
{
void LabMixerStrip::paint (juce::Graphics& g)
{
    const auto accent = visual::currentPalette().accent;
    const auto body = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (isMaster ? mixerColours::masterStrip() : mixerColours::trackStrip());
    g.fillRoundedRectangle (body, 6.0f);
    const auto marked = isMaster || selected;
    g.setColour (marked ? accent : mixerColours::line());
    // The path lies 1.5 px inside the component, so the 1.6 px stroke, reaching 0.8 px to each
    // side, stays between 0.7 and 2.3 px from the edge and is not cut off.
    g.drawRoundedRectangle (body.reduced (0.5f), 6.0f, marked ? 1.6f : 1.0f);

    if (isMaster)
        paintMasterHeader (g);
    else
    {
        paintTrackHeader (g);
        paintPanText (g);
    }

    g.setColour (mixerColours::line());
    // An entry at zero or below draws nothing, which lets the layout leave a divider out. The line
    // keeps 9 px free at both ends, and its width stops at zero on a strip narrower than 18 px.
    for (const auto y : layout.dividerY)
        if (y > 0.0f)
            g.fillRect (9.0f, y, std::max (0.0f, (float) getWidth() - 18.0f), 1.0f);

    if (!layout.badgeRow.isEmpty())
        drawFxBadge (g, layout.fxBadge(), insertCount, eqOn, badgeHover);

    paintMeter (g);
    paintScale (g);
}

void LabMixerStrip::paintMasterHeader (juce::Graphics& g) const
{
    const auto& header = layout.header;
    g.setColour (visual::currentPalette().accent);
    for (int k = 0; k < 6; ++k)
    {
        // Even bars are 8 px high and odd ones 14.4 px, centred on the header's middle. The sixth
        // starts at 14 + 4 * 5 = 34 px and ends at 35.6 px, about 10 px before the title at 46 px.
        const auto height = k % 2 == 0 ? 8.0f : 14.4f;
        g.fillRect (header.getX() + 14.0f + 4.0f * (float) k, header.getCentreY() - height / 2.0f, 1.6f, height);
    }
    g.setColour (mixerColours::text());
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    g.drawText ("MASTER", header.withTrimmedLeft (46.0f), juce::Justification::centredLeft, true);

    g.setColour (mixerColours::label());
    const auto font = visual::monoFont (9.0f);
    g.setFont (font);
    const auto area = layout.mixOut.reduced (6.0f, 4.0f).toNearestInt();
    // A compact layout gets one shorter text that may wrap to two lines, in place of the three
    // fixed lines below.
    if (layout.compact)
    {
        g.drawFittedText ("MIX OUT: PLAYS AND RENDERS", area, juce::Justification::centred, 2, 0.8f);
        return;
    }
    // One line each, squeezed rather than wrapped (a text with line breaks would wrap freely).
    const juce::StringArray lines{"MIX OUT", "PLAYS AND RENDERS", "SPEAKER IS MONITOR ONLY"};
    const auto lineHeight = (int) std::ceil (font.getHeight());
    // Centres the block of lines: at a line height of 12 px it is 36 px tall and starts 18 px
    // above the area's centre.
    auto y = area.getCentreY() - lineHeight * lines.size() / 2;
    for (const auto& line : lines)
    {
        // The intersection keeps a block taller than the area from spilling out: its outer lines
        // are cut down to the part that lies inside.
        g.drawFittedText (line, area.withY (y).withHeight (lineHeight).getIntersection (area),
                          juce::Justification::centred, 1, 0.8f);
        y += lineHeight;
    }
}

void LabMixerStrip::paintTrackHeader (juce::Graphics& g) const
{
    const auto circle = layout.trackCircle();
    g.setColour (colour);
    g.fillEllipse (circle);
    visual::drawWaveGlyph (g, circle, mixerColours::glyph().withMultipliedAlpha (0.85f));

    g.setColour (mixerColours::text());
    g.setFont (visual::uiFont (layout.narrow ? 10.5f : 12.5f, juce::Font::bold));
    const auto nameArea = layout.nameArea().toNearestInt();
    // A narrow strip centres the name on one line and stops before the chevron; a wide one lets
    // the name wrap to two lines.
    if (layout.narrow)
    {
        g.drawFittedText (name.toUpperCase(), nameArea, juce::Justification::centred, 1, 0.8f);
        return;
    }
    g.drawFittedText (name.toUpperCase(), nameArea, juce::Justification::centredLeft, 2, 0.8f);
    visual::drawChevronDown (g, {layout.header.getRight() - 5.0f, layout.header.getBottom() - 6.0f},
                             mixerColours::chevron(), 3.5f);
}

void LabMixerStrip::paintPanText (juce::Graphics& g) const
{
    const auto& area = layout.panText;
    if (area.isEmpty())
        return;
    g.setColour (mixerColours::panText());
    g.setFont (visual::monoFont (layout.narrow ? 9.0f : 10.5f));
    // The text is made from the pan control's own value at each paint, so both show the same pan.
    const auto text = lab::panText (pan.getValue());
    if (layout.compact)
    {
        g.drawText (text, area.withTrimmedLeft (34.0f), juce::Justification::centredLeft, false);
        return;
    }
    // In an area 100 px wide, PAN is centred in the first 30 px and the value starts at 70 px,
    // leaving 40 px free in the middle. A narrow strip drops the word and starts the value 14 px
    // right of the centre.
    if (!layout.narrow)
        g.drawText ("PAN", area.withWidth (std::max (0.0f, area.getWidth() / 2.0f - 20.0f)),
                    juce::Justification::centred, false);
    g.drawText (text, area.withTrimmedLeft (area.getWidth() / 2.0f + (layout.narrow ? 14.0f : 20.0f)),
                juce::Justification::centredLeft, false);
}

void LabMixerStrip::paintMeter (juce::Graphics& g) const
{
    // The bars are the meter component's; the strip draws their labels and the clip light.
    g.setColour (mixerColours::label());
    g.setFont (visual::monoFont (9.0f));
    for (int side = 0; side < 2; ++side)
    {
        const auto bar = layout.meterBar (side);
        g.drawText (side == 0 ? "L" : "R",
                    juce::Rectangle<float> (bar.getX() - 2.0f, layout.meterArea.getBottom() - 14.0f,
                                            bar.getWidth() + 4.0f, 12.0f),
                    juce::Justification::centred, false);
    }
    g.setColour (meter.clipped ? mixerColours::over() : mixerColours::unlit());
    g.fillRoundedRectangle (layout.clipLight(), 1.5f);
}

void LabMixerStrip::paintScale (juce::Graphics& g) const
{
    const auto& scale = layout.scaleColumn;
    g.setFont (visual::monoFont (layout.narrow ? 8.5f : 10.0f));
    for (const auto& tick : meterScaleTicks())
    {
        // Position 0 is the bottom of the column and 1 its top: with the bottom at 300 and a
        // height of 200, position 0.75 gives y = 150. The label box and the tick line are both
        // centred on that y.
        const auto y = scale.getBottom() - (float) tick.position * scale.getHeight();
        g.setColour (tick.isZero ? mixerColours::bright() : mixerColours::label());
        g.drawText (juce::String::fromUTF8 (tick.label),
                    juce::Rectangle<float> (scale.getX(), y - 6.0f, std::max (0.0f, scale.getWidth() - 7.0f), 12.0f),
                    juce::Justification::centredRight, false);
        g.fillRect (scale.getRight() - 5.0f, y - 0.5f, 4.0f, 1.0f);
    }
}
} // namespace tonekiln::lab
