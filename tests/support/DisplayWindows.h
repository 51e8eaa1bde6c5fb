#pragma once

// The display's own view of the program's windows, over a connection of the test's own: the input
// focus as another program takes it, and the order in which the windows stand.

#include <vector>

namespace tktest
{
/** Gives the input focus to no window at all; false without a display. */
bool giveDisplayFocusAway();

/** The native handles of the top-level windows shown on the display, from the bottom of the stack
    to its top; empty without a display. */
std::vector<void*> shownWindowsBottomToTop();
} // namespace tktest
