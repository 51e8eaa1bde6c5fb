#pragma once

// The mouse events the runners hand to a component's own handlers, as a user's press or drag makes them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
/** The modifiers (left button only unless given), pressure 1, the clicks (one unless given), at the position,
    pressed at the down position, now. */
juce::MouseEvent makeProofMouseEvent (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition, bool dragged,
                                      int modifiers = juce::ModifierKeys::leftButtonModifier, int clicks = 1);
} // namespace tonekiln
