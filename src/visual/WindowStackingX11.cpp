// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/WindowStacking.h"

#include "visual/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace tonekiln::visual
{
namespace
{
::Window toWindow (void* nativeWindowHandle)
{
    // The pointer's value is itself the window id, not an address to read from, so it passes
    // through an integer of pointer width.
    return (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
}

/** Rewrites the window's _NET_WM_STATE property with or without the atom, keeping the others. */
void rewriteStateProperty (Display* display, ::Window window, Atom state, Atom atom, bool present)
{
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &remaining, &data) ==
            Success &&
        data != nullptr)
    {
        // For format 32 Xlib returns an array of longs, 8 bytes each on 64-bit Linux, so the
        // elements are read as Atom and not as 32-bit integers.
        if (type == XA_ATOM && format == 32)
        {
            const auto* existing = reinterpret_cast<const Atom*> (data);
            // The atom is dropped here even when it is to be present, so the later push_back
            // cannot list it twice: {A, above} becomes {A}, then {A, above} again if wanted.
            for (unsigned long i = 0; i < count; ++i)
                if (existing[i] != atom)
                    atoms.push_back (existing[i]);
        }
        // Xlib allocated the buffer, so it is released even when the type or format did not match.
        XFree (data);
    }
    if (present)
        atoms.push_back (atom);
    // PropModeReplace swaps the whole list. If the removed atom was the only entry, the property
    // stays but holds no elements.
    XChangeProperty (display, window, state, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (atoms.data()), (int) atoms.size());
}
} // namespace

bool setKeptAbove (void* nativeWindowHandle, bool above)
{
    if (nativeWindowHandle == nullptr)
        return false;
    const auto window = toWindow (nativeWindowHandle);
    return runX11Requests (
        [&] (Display* display)
        {
            const auto state = XInternAtom (display, "_NET_WM_STATE", False);
            const auto aboveAtom = XInternAtom (display, "_NET_WM_STATE_ABOVE", False);
            XWindowAttributes attributes{};
            // A failed query takes this branch too; if the window is gone, the property write
            // fails as well and runX11Requests returns false.
            if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state == IsUnmapped)
            {
                rewriteStateProperty (display, window, state, aboveAtom, above);
                return;
            }
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = state;
            event.xclient.format = 32;
            event.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
            event.xclient.data.l[1] = (long) aboveAtom;
            event.xclient.data.l[3] = 1; // asked by an ordinary application
            // The message names the window but goes to the root with the substructure masks,
            // because that is where a window manager listens. data.l[2] stays 0, as only one state
            // changes.
            XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                        &event);
        });
}

bool raiseWindow (void* nativeWindowHandle)
{
    if (nativeWindowHandle == nullptr)
        return false;
    const auto window = toWindow (nativeWindowHandle);
    return runX11Requests ([&] (Display* display) { XRaiseWindow (display, window); });
}
bool keepPlaceWhenShown (void* nativeWindowHandle)
{
    if (nativeWindowHandle == nullptr)
        return false;
    const auto window = toWindow (nativeWindowHandle);
    return runX11Requests (
        [&] (Display* display)
        {
            auto* hints = XAllocSizeHints();
            if (hints == nullptr)
                return;
            long supplied = 0;
            // XSetWMNormalHints replaces the whole property, so the existing hints are read first
            // to keep size limits and gravity. Without any, the flags start at 0 and only the
            // position bits added below are claimed.
            if (XGetWMNormalHints (display, window, hints, &supplied) == 0)
                hints->flags = 0;
            // The window's own position then counts, with the gravity it had (where a window manager
            // that hid it left it for its frame to go back to).
            hints->flags |= USPosition | PPosition;
            XSetWMNormalHints (display, window, hints);
            XFree (hints);
        });
}
} // namespace tonekiln::visual
