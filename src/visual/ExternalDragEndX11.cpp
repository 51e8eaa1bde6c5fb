// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/ExternalDragEnd.h"
#include "visual/X11Connection.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace tonekiln::visual
{
bool endExternalDrag (void* nativeWindowHandle)
{
    if (nativeWindowHandle == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
    return runX11Requests (
        [window] (Display* display)
        {
            // Zero-filling matters: the data words not set below stay 0, which in XDND means the
            // drop was not accepted and no action was performed.
            XEvent finished{};
            finished.xclient.type = ClientMessage;
            finished.xclient.display = display;
            finished.xclient.window = window;
            finished.xclient.message_type = XInternAtom (display, "XdndFinished", False);
            finished.xclient.format = 32;
            finished.xclient.data.l[0] = (long) window;
            // With an empty event mask the server delivers the message to the client that created
            // the window, whatever events it selected.
            XSendEvent (display, window, False, NoEventMask, &finished);
        });
}
} // namespace tonekiln::visual
