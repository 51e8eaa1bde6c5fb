#pragma once

// Asks the window manager for a dark or light title bar on one native window.

namespace tonekiln::visual
{
/** Sets the window's _GTK_THEME_VARIANT property to "dark" or "light" over a connection of its own
    (window ids are server-wide). False without a handle, without a display or when the server
    refuses; window managers that ignore the hint keep their default frame. */
bool setDarkTitleBar (void* nativeWindowHandle, bool dark);
} // namespace tonekiln::visual
