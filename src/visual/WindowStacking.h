#pragma once

// The stacking and the place of one native window, kept without replacing it: JUCE 7 on X11 changes
// a window's always-on-top state only by destroying its native window and making a new one (a
// flicker, a lost place in the stack, the keyboard focus gone), brings a window to the front only by
// asking the window manager to activate it, which does nothing without one, and lets a window
// manager place a window shown again anew.

namespace tonekiln::visual
{
/** Asks the window manager to keep the window above ordinary windows, or no longer: the EWMH
    state message for a mapped window, the state property itself for a hidden one (the window
    manager reads it when the window is shown). Without a window manager nothing keeps a window
    on top. False without a handle, without a display or when the server refuses. */
bool setKeptAbove (void* nativeWindowHandle, bool above);

/** Raises the window to the top of its stack: directly without a window manager, through it when
    there is one (a client's restacking request goes to the window manager). False as above. */
bool raiseWindow (void* nativeWindowHandle);

/** Asks the window manager to show the hidden window where it stands when it is shown next, not to
    place it anew (the window's size hints, kept otherwise). False as above. */
bool keepPlaceWhenShown (void* nativeWindowHandle);
} // namespace tonekiln::visual
