/*
 * Draws an EQ's plot from back to front: background, grid, response curve, then one handle per
 * band. Positions all come from one EqPlotMapping, which keeps grid, curve and handles in line
 * with each other. The large form adds grid labels and handle outlines and uses thicker strokes;
 * the small form has the same content without them.
 */
#include "lab/mixer/LabEqResponse.h"

#include "lab/mixer/EqEditorEdits.h"
#include "lab/mixer/EqResponseCurve.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
// These colours stay fixed whatever the palette; only the accent, used for the active curve and
// the selected handle, is taken from it.
const juce::Colour plotFill{0xFF141617};
const juce::Colour gridLine{0xFF262A2B};
const juce::Colour zeroLine{0xFF3A3E3F};
const juce::Colour gridLabel{0xFF8E9392};
const juce::Colour curveOff{0xFF6C7171};
const juce::Colour handleFill{0xFFE9E7E2};
} // namespace

void drawEqResponse (juce::Graphics& g, juce::Rectangle<float> plot, const ChannelEq& stored, double sampleRate,
                     double rangeDb, bool large, int selectedBand)
{
    // Limited before anything is computed, so that a NaN or an extreme stored value does not reach
    // the curve or the handle positions. The stored EQ itself is not changed.
    const auto eq = eqWithBandsInLimits (stored);
    const auto accent = visual::currentPalette().accent;
    const EqPlotMapping mapping (plot, large, rangeDb);
    const auto area = mapping.responseArea();

    g.setColour (plotFill);
    g.fillRoundedRectangle (plot, large ? 10.0f : 6.0f);
    // With no room for a response, the background is all that is drawn.
    if (area.isEmpty())
        return;

    g.setFont (visual::monoFont (10.0f));
    for (const auto& line : frequencyGrid())
    {
        // The position is rounded for the line, which takes a whole pixel column, while the label
        // is centred on the exact one.
        const auto x = mapping.xForFrequency (line.value);
        g.setColour (gridLine);
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
        if (large)
        {
            g.setColour (gridLabel);
            // A 14 pixel high box centred 13 below the area spans 6 to 20 pixels under it, so the
            // label clears the grid.
            g.drawText (line.label, juce::Rectangle<float> (40.0f, 14.0f).withCentre ({x, area.getBottom() + 13.0f}),
                        juce::Justification::centred, false);
        }
    }
    for (const auto& line : eqGainGrid())
    {
        const auto y = mapping.yForGain (line.value);
        // The 0 dB line is brighter, as the reference for boost and cut.
        g.setColour (line.value == 0.0 ? zeroLine : gridLine);
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        if (large)
        {
            g.setColour (gridLabel);
            g.drawText (line.label, juce::Rectangle<float> (plot.getX() + 4.0f, y - 7.0f, 32.0f, 14.0f),
                        juce::Justification::centredRight, false);
        }
    }

    // The curve may come back empty, and front() needs at least one point.
    const auto points = eqResponseCurve (mapping, eq, sampleRate);
    if (!points.empty())
    {
        juce::Path curve;
        curve.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            curve.lineTo (points[i]);
        // An EQ that is off is told by the grey curve; its handles are drawn as usual.
        g.setColour (eq.on ? accent : curveOff);
        g.strokePath (curve, juce::PathStrokeType (large ? 2.2f : 1.6f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    const auto diameter = large ? 11.0f : 6.0f;
    for (int band = 0; band < (int) eq.bands.size(); ++band)
    {
        const auto dot =
            juce::Rectangle<float> (diameter, diameter).withCentre (mapping.handle (eq.bands[(size_t) band]));
        // A selectedBand of -1 matches no band, which leaves every handle in the plain colour.
        g.setColour (band == selectedBand ? accent : handleFill);
        g.fillEllipse (dot);
        if (large)
        {
            g.setColour (plotFill);
            g.drawEllipse (dot, 1.2f);
        }
    }
}
} // namespace tonekiln::lab
