// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include "app/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace tonekiln
{
void internWindowManagerAtoms()
{
    // The connection stays open for the life of the process so that the server, which forgets its
    // atoms when its last client leaves, keeps them.
    static Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE"})
        XInternAtom (display, name, False);
    XSync (display, False);
}
} // namespace tonekiln
