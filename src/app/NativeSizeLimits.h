#pragma once

// Publishes a window's size limits to the window manager. JUCE 7 replaces the X11 size hints with
// position and size only whenever it moves a window, so the limits are set again once the window
// is shown.

namespace tonekiln
{
bool setNativeSizeLimits (void* nativeWindowHandle, int minWidth, int minHeight, int maxWidth, int maxHeight);
}
