#pragma once

// The mixer view's geometry for its size, strip density and number of track strips: the header,
// the scroll row, the strip area beside the pinned MASTER strip, the strips' places, the header's
// density buttons and the scroll bar's parts.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
struct MixerViewLayout
{
    juce::Rectangle<float> header;
    juce::Rectangle<float> scrollRow;
    juce::Rectangle<int> stripArea; // the viewport's bounds
    juce::Rectangle<int> master;
    int stripWidth = 108;
    int stripCount = 0;
    bool narrow = true;

    /** The width of the strip container inside the viewport. */
    int containerWidth() const noexcept;

    /** Strip i's bounds inside the strip container. */
    juce::Rectangle<int> stripBounds (int index) const noexcept;

    /** The strip width the count and the arrows go by: 108 when narrow, else fitted to the strip area. */
    int visibleStripWidth() const noexcept;

    /** How many track strips fit the strip area. */
    int visibleStripCount() const noexcept;

    juce::Rectangle<float> densityButton (bool narrowButton) const noexcept;
    juce::Rectangle<float> leftArrow() const noexcept;
    juce::Rectangle<float> rightArrow() const noexcept;
    juce::Rectangle<float> scrollTrack() const noexcept;
};

/** The layout of a view of that size. */
MixerViewLayout layoutMixerView (int width, int height, bool narrow, int stripCount);

/** The scroll bar's thumb for the viewport's position viewX. */
juce::Rectangle<float> mixerScrollThumb (const MixerViewLayout& layout, int viewX);

/** The viewport's largest position (0 when everything fits). */
int mixerMaxViewX (const MixerViewLayout& layout) noexcept;

/** The position after a click on an arrow: one visible strip width and its gap further. */
int mixerViewXAfterArrow (const MixerViewLayout& layout, int viewX, bool right) noexcept;

/** The position that x on the scroll track selects; unchanged when everything fits. */
int mixerViewXFromBar (const MixerViewLayout& layout, int viewX, float x) noexcept;

/** The position after a wheel step: the larger of the two deltas, 400 px per unit. */
int mixerViewXAfterWheel (const MixerViewLayout& layout, int viewX, float deltaX, float deltaY) noexcept;
} // namespace tonekiln::lab
