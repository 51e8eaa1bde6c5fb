#pragma once

// A short connection of the program's own to the X server, for requests on native windows that the
// framework does not offer. Window ids are server-wide, so any connection may name the framework's
// windows; an error (a window that has just vanished) fails the requests instead of ending the
// process through Xlib's default handler. Kept free of JUCE headers: Xlib's names clash with JUCE's.

#include <functional>

struct _XDisplay;

namespace tonekiln::visual
{
/** Opens the display, runs the requests, waits until the server has answered them and closes it.
    False without a display or when the server refused any of them. */
bool runX11Requests (const std::function<void (_XDisplay* display)>& requests);
} // namespace tonekiln::visual
