// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include "app/NativeSizeLimits.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tonekiln
{
bool setNativeSizeLimits (void* nativeWindowHandle, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (nativeWindowHandle == nullptr)
        return false;

    // A connection of its own, closed again below; window ids belong to the server, so they hold
    // across connections.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto window = (Window) reinterpret_cast<unsigned long> (nativeWindowHandle);
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    // Reads the present hints first, so that the position and size already published survive when
    // only the limits are replaced.
    XGetWMNormalHints (display, window, hints, &supplied);
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = minWidth;
    hints->min_height = minHeight;
    hints->max_width = maxWidth;
    hints->max_height = maxHeight;
    XSetWMNormalHints (display, window, hints);
    XFree (hints);
    // Waits until the server has handled the request before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace tonekiln
