/*
 * Paints the two level bars and their hold lines straight from the strip's own meter state and
 * layout. Both are held by reference, so new levels show at the next repaint without being passed
 * in.
 */
#include "lab/mixer/views/LabStripMeter.h"

#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/MeterScale.h"
#include "lab/mixer/views/LabMixerColours.h"

#include "visual/Appearance.h"

namespace tonekiln::lab
{
LabStripMeter::LabStripMeter (const MeterState& state, const MixerStripLayout& stripLayout, bool master)
    : meter (state), layout (stripLayout), isMaster (master)
{
    // An opaque component must cover its whole area itself, which the fillAll in paint does.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<int> LabStripMeter::boundsIn (const MixerStripLayout& l)
{
    // Rounds outwards so that no bar edge is cut off: a column from 3.4 to 11.2 gives 3 to 12.
    return l.meterColumn.getSmallestIntegerContainer();
}

void LabStripMeter::setBarColour (juce::Colour colour)
{
    if (barColour == colour)
        return;
    barColour = colour;
    repaint();
}

void LabStripMeter::paint (juce::Graphics& g)
{
    // The strip's body lies under the bars; everything is drawn where the strip itself would draw it.
    g.fillAll (isMaster ? mixerColours::masterStrip() : mixerColours::trackStrip());
    // Moves the origin back to the strip's corner, so the layout's strip coordinates can be used
    // unchanged.
    g.setOrigin (-getPosition());

    const auto& column = layout.meterColumn;
    const auto bars = isMaster ? visual::currentPalette().accent : barColour;
    for (int side = 0; side < 2; ++side)
    {
        const auto bar = layout.meterBar (side);
        for (const auto& segment : meterSegments (column.getY(), column.getHeight(), meter.level[side]))
        {
            g.setColour (!segment.lit ? mixerColours::unlit() : segment.overZero ? mixerColours::over() : bars);
            g.fillRect (bar.getX(), segment.y + 1.0f, bar.getWidth(), 3.0f);
        }
        if (!isSilentDb (meter.hold[side]))
        {
            // Only a hold above 0 dB takes the over colour; exactly 0 dB is still drawn in the
            // text colour.
            g.setColour (meter.hold[side] > 0.0f ? mixerColours::over() : mixerColours::text());
            g.fillRect (bar.getX(), meterHoldY (column.getY(), column.getHeight(), meter.hold[side]), bar.getWidth(),
                        2.0f);
        }
    }
}
} // namespace tonekiln::lab
