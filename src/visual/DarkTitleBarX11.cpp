// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/DarkTitleBar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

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

bool setDarkTitleBar (void* nativeWindowHandle, bool dark)
{
    if (nativeWindowHandle == nullptr)
        return false;

    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
    const char* value = dark ? "dark" : "light";

    // A vanished window must fail this call, not end the process through Xlib's default handler.
    requestFailed = false;
    auto* previousHandler = XSetErrorHandler (recordError);
    XChangeProperty (display, window, XInternAtom (display, "_GTK_THEME_VARIANT", False),
                     XInternAtom (display, "UTF8_STRING", False), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (value), (int) std::strlen (value));
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return !requestFailed;
}
} // namespace tonekiln::visual
