// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/ExternalDragEnd.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace tonekiln::visual
{
namespace
{
bool requestFailed = false;

int recordError (Display*, XErrorEvent*)
{
    requestFailed = true;
    return 0;
}
} // namespace

bool endExternalDrag (void* nativeWindowHandle)
{
    if (nativeWindowHandle == nullptr)
        return false;

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
    XEvent finished{};
    finished.xclient.type = ClientMessage;
    finished.xclient.display = display;
    finished.xclient.window = window;
    finished.xclient.message_type = XInternAtom (display, "XdndFinished", False);
    finished.xclient.format = 32;
    finished.xclient.data.l[0] = (long) window;

    // A vanished window must fail this call, not end the process through Xlib's default handler.
    requestFailed = false;
    auto* previousHandler = XSetErrorHandler (recordError);
    XSendEvent (display, window, False, NoEventMask, &finished);
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return !requestFailed;
}
} // namespace tonekiln::visual
