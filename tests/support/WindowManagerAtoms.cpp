// Under a bare Xvfb no window manager has interned the ICCCM atoms, and JUCE 7.0.5, which only
// looks them up, then sets and reads window properties of atom 0 (WM_PROTOCOLS at window
// creation, WM_STATE whenever a window moves), which ends the process with BadAtom. Interning
// them before JUCE opens its display avoids that (a program started by the test then finds them
// too); this connection stays open for the life of
// the process so the server never resets and forgets them.
//
// JUCE installs its own X error handler, which ignores errors, only in a standalone application;
// a test binary keeps Xlib's default handler, which ends the process on the first error. On the
// shared test display that happens when JUCE asks about a window (the focused one) that another
// test process has just closed, so test processes get the program's handler too.
// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        XSetErrorHandler (ignoreXError);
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
