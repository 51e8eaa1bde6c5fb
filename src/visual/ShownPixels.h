#pragma once

// The pixels a window already shows, moved as a scroll moves them: the display copies them within the window, so
// that a view paints only what came into view instead of everything again.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
class ShownPixels
{
public:
    virtual ~ShownPixels() = default;

    /** Shows every repaint asked for so far, so that the window's pixels are the component's state as it stands.
        Call before changing what moves; false when pixels cannot be moved now (no window, a scale that is not a
        whole number, pixels still on their way to the display). */
    virtual bool prepare (juce::Component& component) = 0;

    /** Moves the pixels shown in area (the component's coordinates) by delta, within area, nothing having been
        painted since prepare. What came into view is left for the caller to repaint; what the display could not
        copy (a part hidden by another window) is repainted here. False, with nothing moved, when another
        component of the window draws over the area or the area does not move. */
    virtual bool move (juce::Component& component, juce::Rectangle<int> area, juce::Point<int> delta) = 0;
};

/** The windows of this display. */
ShownPixels& windowPixels();
} // namespace tonekiln::visual
