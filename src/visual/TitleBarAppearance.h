#pragma once

// Keeps a window's native title bar in the current appearance.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
/** For windows with a native title bar, called from their visibilityChanged override after the
    base behaviour: once visible with a native peer, asks for the current appearance's title bar.
    False (and nothing done) while hidden or without a peer. */
bool applyNativeTitleBar (juce::Component& window);

/** The same request for a window that is on screen, whatever its visibility flag. */
bool setDarkTitleBarFor (juce::Component& window, bool dark);
} // namespace tonekiln::visual
