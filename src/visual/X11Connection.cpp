/*
 * Xlib's error handler is process-wide, so it is replaced only while the requests run and then
 * restored.
 */
#include "visual/X11Connection.h"

#include <X11/Xlib.h>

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

bool runX11Requests (const std::function<void (_XDisplay* display)>& requests)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    requestFailed = false;
    auto* previousHandler = XSetErrorHandler (recordError);
    requests (display);
    // Errors arrive asynchronously; without this wait, late ones would miss recordError and the
    // flag.
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return !requestFailed;
}
} // namespace tonekiln::visual
