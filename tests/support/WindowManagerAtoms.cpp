// Under a bare Xvfb no window manager has interned the ICCCM atoms, and JUCE 7.0.5, which only
// looks them up, then sets and reads window properties of atom 0 (WM_PROTOCOLS at window
// creation, WM_STATE whenever a window moves), which ends the process with BadAtom. Interning
// them before JUCE opens its display avoids that (a program started by the test then finds them
// too); this connection stays open for the life of
// the process so the server never resets and forgets them.
// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE"})
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    Display* display = nullptr;
};

const WindowManagerAtoms atoms;
} // namespace
