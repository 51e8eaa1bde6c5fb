#pragma once

// A mixer strip's geometry for its size: rows from the top (header, FX badge, the controls or the
// MASTER note, the meter with its scale and fader), the gain field and "..." row from the bottom,
// and the divider lines. A strip lower than 340 px is compact, one narrower than 140 px narrow.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
struct MixerStripLayout
{
    bool compact = false;
    bool narrow = false;
    bool isMaster = false;

    juce::Rectangle<float> header, badgeRow;
    juce::Rectangle<float> mixOut;                       // MASTER only
    juce::Rectangle<float> solo, mute, panKnob, panText; // track strips only
    juce::Rectangle<float> moreRow, more;                // non-compact track strips only
    juce::Rectangle<float> gainField;
    juce::Rectangle<float> meterArea, meterRange, meterColumn, scaleColumn, fader;
    float dividerY[3] = {0.0f, 0.0f, 0.0f}; // 0 where a divider does not exist

    /** The track circle, the handle of the stem drag. */
    juce::Rectangle<float> trackCircle() const noexcept;

    /** Where the track name is written: under the circle when narrow, beside it otherwise. */
    juce::Rectangle<float> nameArea() const noexcept;

    /** The FX badge: at most 64 px wide, centred in its row. */
    juce::Rectangle<float> fxBadge() const noexcept;

    /** The clip light above the meter column. */
    juce::Rectangle<float> clipLight() const noexcept;

    /** The left (0) or right (1) bar of the meter column. */
    juce::Rectangle<float> meterBar (int side) const noexcept;

    /** A press here on a track strip opens the track menu (the chevron). */
    bool isOnChevron (juce::Point<float> point) const noexcept;
};

MixerStripLayout layoutMixerStrip (int width, int height, bool isMaster);
} // namespace tonekiln::lab
