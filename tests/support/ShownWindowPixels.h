#pragma once

// What the display shows of a component: its window's pixels as the X server holds them, read after every paint
// the program has asked for has reached the server, over the framework's own connection.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tktest
{
/** The component's area of its window as shown (opaque ARGB), or a null image without a window. Parts hidden by
    another window hold whatever the display puts there. */
juce::Image shownWindowPixels (juce::Component& component);
} // namespace tktest
