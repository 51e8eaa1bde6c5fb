/*
 * Shows the last levels it was given as bars: both setters store and repaint, and paint takes the
 * layout, the texts and the fill areas from fxMeterColumns.
 */
#include "lab/mixer/views/LabFxMeters.h"

#include "lab/mixer/logic/FxMeterColumns.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
void LabFxMeters::setShowGainReduction (bool show)
{
    if (show == showGainReduction)
        return;
    showGainReduction = show;
    repaint();
}

void LabFxMeters::setLevels (const EffectMeterState& levels)
{
    // Exact comparison is enough here, since it only serves to skip a repaint when the same levels
    // arrive again.
    if (levels.inputDb == shown.inputDb && levels.outputDb == shown.outputDb &&
        levels.gainReductionDb == shown.gainReductionDb)
        return;
    shown = levels;
    repaint();
}

void LabFxMeters::paint (juce::Graphics& g)
{
    namespace fixed = visual::fixed;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (fixed::plotBackground());
    g.fillRoundedRectangle (bounds, 10.0f);

    g.setFont (visual::monoFont (9.5f));
    // The columns are worked out anew on each paint, so a changed size needs no handling of its
    // own. The fill goes over the track, which must be drawn first.
    for (const auto& column : fxMeterColumns (bounds, shown, showGainReduction))
    {
        g.setColour (fixed::plotLabel());
        g.drawText (column.label, column.labelBox, juce::Justification::centred, false);
        g.drawText (column.value, column.valueBox, juce::Justification::centred, false);
        g.setColour (fixed::meterTrack());
        g.fillRoundedRectangle (column.track, 2.0f);
        g.setColour (visual::currentPalette().accent);
        g.fillRoundedRectangle (column.fill, 2.0f);
    }
}
} // namespace tonekiln::lab
