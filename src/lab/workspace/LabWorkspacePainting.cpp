// What the LAB workspace draws between its children: the header band, the dark display card with its drop hint,
// clock and SPEAKER label, the compact MASTER meter, the lower panel's rules and clip inspector, the selection
// read-out, the status line and the render scope; and the clock's text.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/RenderJob.h"
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/MeterState.h"
#include "lab/workspace/LabClipInspector.h"
#include "lab/workspace/LabReadouts.h"
#include "lab/workspace/TimeFormats.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/LabScreenColours.h"

namespace tonekiln::lab
{
// Paints the workspace's own surface in one pass, taking every position from the stored layout and
// colours from the current palette and the LAB screen set. The painting only reads state: the
// project, the timeline's ruler mode, the status text and the mixer's master meter. A visibility
// record made from the view state decides whether the header meter, the lower panel and the
// pitch/time tab are drawn. The clock and the render scope hand the same ruler flag to their
// formatters, so both follow the timeline's choice of units.
juce::String LabWorkspace::getClockText()
{
    return clockText (project, playheadFrame(), timeline.barsRuler);
}

// The order is back to front: a block drawn later covers what lies under it, and JUCE paints the
// child components on top afterwards. A colour or font stays set until the next call replaces it,
// so moving a block can change how its neighbour looks.
void LabWorkspace::paint (juce::Graphics& g)
{
    namespace colours = visual::labscreen;
    const auto& p = visual::currentPalette();
    const auto& r = layout;
    const auto shown = labVisibility (viewState());

    // Header band with its dividers
    const auto band = r.headerBand.toFloat();
    g.setColour (p.band);
    g.fillRoundedRectangle (band, 14.0f);
    g.setColour (p.panelLine);
    // A one-pixel stroke is centred on its path, so the half-pixel inset keeps the whole line
    // inside the band.
    g.drawRoundedRectangle (band.reduced (0.5f), 14.0f, 1.0f);
    g.setColour (p.hair);
    for (const auto x : r.headerDividerXs)
        g.drawVerticalLine (x, band.getY() + 8.0f, band.getBottom() - 8.0f);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    g.drawText ("ZOOM", r.zoomLabel, juce::Justification::centredLeft, true);

    // Display card
    const auto card = r.timelineFrame.toFloat();
    {
        juce::Path shape;
        shape.addRoundedRectangle (card, 26.0f);
        // The shadow has to come before the fill, which then hides the part of it that falls under
        // the card.
        juce::DropShadow (juce::Colours::black.withAlpha (0.08f), 24, {0, 12}).drawForPath (g, shape);
        g.setColour (colours::displayCard());
        g.fillPath (shape);
        if (visual::isDarkAppearance())
        {
            g.setColour (p.hair);
            g.drawRoundedRectangle (card.reduced (0.5f), 26.0f, 1.0f);
        }
    }
    const auto strip = r.dropHintStrip;
    g.setColour (colours::displayRule());
    g.drawHorizontalLine (strip.getY(), (float) strip.getX(), (float) strip.getRight());
    // getBottom() is one past the last row. For a strip at y 100 with height 30 it gives 130, so
    // the rule is drawn on row 129, still inside the strip.
    g.drawHorizontalLine (strip.getBottom() - 1, (float) strip.getX(), (float) strip.getRight());
    g.setFont (visual::monoFont (10.5f));
    g.setColour (colours::displayCaption());
    // The indent of 300 units shrinks with the window, for example to 150 at a horizontal scale of
    // 0.5. It is capped at the strip's width, so the text area can shrink to nothing but not
    // below.
    g.drawText ("Drag a sample here, or select Add Sound",
                strip.withTrimmedLeft (juce::jmin (strip.getWidth(), juce::roundToInt (300.0f * layoutScale.scaleX()))),
                juce::Justification::centredLeft, true);
    g.setColour (colours::clockText());
    g.drawText (getClockText(), r.clock, juce::Justification::centredLeft, true);
    g.setColour (colours::displayCaption());
    g.drawText ("SPEAKER", r.speakerLabel, juce::Justification::centredLeft, true);
    if (shown.headerMasterMeter)
        paintHeaderMasterMeter (g, r.masterMeter);

    // Lower panel
    if (shown.lowerPanelPainted)
    {
        g.setColour (p.hair);
        g.drawHorizontalLine (r.lowerPanelRule.getY(), (float) r.lowerPanelRule.getX(),
                              (float) r.lowerPanelRule.getRight());
        g.drawHorizontalLine (r.lowerPanelBody.getY(), (float) r.lowerPanelBody.getX(),
                              (float) r.lowerPanelBody.getRight());
        paintClipInspector (g, clipInspectorView (project), layoutScale, shown.clipControls);
        if (shown.pitchTimePanelPainted)
            pitchTime.paint (g, layoutScale);
    }

    // Render row
    g.setColour (p.ink);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    g.drawText (selectionReadoutText (project), r.selectionReadout, juce::Justification::centredLeft, true);

    g.setColour (statusIsWarning ? colours::statusWarning() : p.muted);
    g.setFont (visual::monoFont (10.5f));
    // The text may wrap to two lines, and the minimum scale of 1.0 keeps the letters from being
    // squeezed.
    g.drawFittedText (statusText, r.statusLine,
                      viewState().renderCardShown ? juce::Justification::centredLeft : juce::Justification::centred, 2,
                      1.0f);

    g.setColour (project.loopEnabled() ? p.accent.darker (0.2f) : p.muted);
    g.setFont (visual::monoFont (10.0f, juce::Font::bold));
    g.drawFittedText (getRenderScopeText(), r.renderScopeLabel, juce::Justification::centredRight, 2, 1.0f);
}

// With no stored range, both ends come from a default RenderRange, so the label has positions to
// format whether or not the loop is on.
juce::String LabWorkspace::getRenderScopeText() const
{
    const auto range = project.renderRange.value_or (RenderRange{});
    return renderScopeLabel (project.loopEnabled(), formatPosition (range.startFrame, &project, timeline.barsRuler),
                             formatPosition (range.endFrame, &project, timeline.barsRuler));
}

void LabWorkspace::paintHeaderMasterMeter (juce::Graphics& g, juce::Rectangle<int> area) const
{
    namespace colours = visual::labscreen;
    const auto& meter = mixerView.getMasterStrip().getMeter();
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(),
               h = (float) area.getHeight();

    g.setColour (colours::meterLabel());
    g.setFont (visual::monoFont (9.0f));
    g.drawText ("MASTER", juce::Rectangle<float> (x, y, 52.0f, h), juce::Justification::centredLeft, true);

    // The 66 pixels left out are 54 before the bars and 12 after them. An area 166 wide gives bars
    // of 100, from x + 54 to x + 154, with the lamp starting at x + 158. A very narrow area gives
    // zero width, not a negative one.
    const auto barWidth = juce::jmax (0.0f, w - 66.0f);
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<float> bar (x + 54.0f, y + 8.0f + 9.0f * (float) i, barWidth, 5.0f);
        g.setColour (colours::meterTrack());
        g.fillRect (bar);
        const auto level = meter.level[i];
        // The level goes through the fader's own dB law, so the bar and a fader share one scale. A
        // position of 0.5 on a 100-pixel bar fills 50 pixels.
        if (const auto position = (float) faderPositionForDb (level); position > 0.0f)
        {
            // The whole bar changes colour above 0 dB; a level of exactly 0 dB keeps the accent.
            g.setColour (level > 0.0f ? colours::meterHot() : visual::currentPalette().accent);
            g.fillRect (bar.withWidth (position * barWidth));
        }
        // A hold value of -119 dB or lower counts as no peak and gets no mark. Otherwise the
        // two-pixel mark is centred on its position: 0.5 of 100 pixels covers 49 to 51.
        if (meter.hold[i] > -119.0f)
        {
            g.setColour (colours::meterPeakMark());
            g.fillRect (bar.getX() + (float) faderPositionForDb (meter.hold[i]) * barWidth - 1.0f, bar.getY(), 2.0f,
                        5.0f);
        }
    }
    // The lamp follows the meter's clipped flag, not the level shown by the bars.
    g.setColour (meter.clipped ? colours::meterHot() : colours::clipLampOff());
    g.fillEllipse (x + w - 8.0f, y + h / 2.0f - 3.0f, 6.0f, 6.0f);
}
} // namespace tonekiln::lab
