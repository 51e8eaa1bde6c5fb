// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/DarkTitleBar.h"

#include "visual/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

namespace tonekiln::visual
{
bool setDarkTitleBar (void* nativeWindowHandle, bool dark)
{
    if (nativeWindowHandle == nullptr)
        return false;

    // The handle carries the X window id in the pointer value itself, so it is converted and never
    // dereferenced.
    const auto window = (::Window) reinterpret_cast<std::uintptr_t> (nativeWindowHandle);
    const char* value = dark ? "dark" : "light";
    return runX11Requests (
        [&] (Display* display)
        {
            // Format 8 makes the length a byte count without the terminator: 4 for "dark", 5 for
            // "light". Replace mode drops the earlier value, so repeated switches do not append.
            XChangeProperty (display, window, XInternAtom (display, "_GTK_THEME_VARIANT", False),
                             XInternAtom (display, "UTF8_STRING", False), 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (value), (int) std::strlen (value));
        });
}
} // namespace tonekiln::visual
