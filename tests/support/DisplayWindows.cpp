// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include "support/DisplayWindows.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace tktest
{
bool giveDisplayFocusAway()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    // None as the window means that no window has the focus and key presses are dropped until it
    // is set again.
    XSetInputFocus (display, None, RevertToNone, CurrentTime);
    // Waits until the server has handled the request, so the focus is gone when this returns.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}

std::vector<void*> shownWindowsBottomToTop()
{
    std::vector<void*> shown;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return shown;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // The server lists the root's children from bottom to top, and the loop keeps that order.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            // Windows that are not mapped are left out. The numeric id is widened before it
            // becomes a pointer-sized handle.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                shown.push_back (reinterpret_cast<void*> ((std::uintptr_t) children[i]));
        }
        XFree (children);
    }
    XCloseDisplay (display);
    return shown;
}
} // namespace tktest
