// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include "support/ForeignDropTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace tktest
{
// Everything up to the mapped window happens on the calling thread, and the serve thread starts
// last, so from then until the join only that thread uses the connection. When no display opens,
// no thread starts and isOpen() stays false.
ForeignDropTarget::ForeignDropTarget (int x, int y, int width, int height)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    const auto screen = DefaultScreen (display);
    window = XCreateSimpleWindow (display, RootWindow (display, screen), x, y, (unsigned) width, (unsigned) height, 0,
                                  BlackPixel (display, screen), WhitePixel (display, screen));
    // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so a
    // 32-bit int would not do here.
    const long version = 5;
    XChangeProperty (display, window, XInternAtom (display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XMapRaised (display, window);
    // Waits until the server has handled the requests, so the window exists with its XdndAware
    // property when the constructor returns.
    XSync (display, False);
    thread = std::thread ([this] { serve(); });
}

ForeignDropTarget::~ForeignDropTarget()
{
    // The thread must have ended before the window and connection it uses are closed. When idle,
    // it looks at stop about every 2 ms.
    stop = true;
    if (thread.joinable())
        thread.join();
    if (display != nullptr)
    {
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
}

void ForeignDropTarget::serve()
{
    const auto position = XInternAtom (display, "XdndPosition", False);
    const auto drop = XInternAtom (display, "XdndDrop", False);
    const auto status = XInternAtom (display, "XdndStatus", False);
    const auto copy = XInternAtom (display, "XdndActionCopy", False);
    while (!stop)
    {
        // XNextEvent blocks on an empty queue, which would keep the loop from seeing stop and the
        // destructor from joining.
        if (XPending (display) == 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            continue;
        }
        XEvent event;
        XNextEvent (display, &event);
        if (event.type != ClientMessage)
            continue;
        const auto& message = event.xclient;
        const auto source = (Window) message.data.l[0];
        if (message.message_type == position)
        {
            XEvent reply{};
            reply.xclient.type = ClientMessage;
            reply.xclient.display = display;
            reply.xclient.window = source;
            reply.xclient.message_type = status;
            reply.xclient.format = 32;
            // A status message names the answering target here. Items 2 and 3 stay zero, an empty
            // rectangle, so no area is exempt from further position messages.
            reply.xclient.data.l[0] = (long) window;
            reply.xclient.data.l[1] = 1 | 2; // accepts, and wants further positions
            reply.xclient.data.l[4] = (long) copy;
            XSendEvent (display, source, False, NoEventMask, &reply);
            XFlush (display);
        }
        else if (message.message_type == drop)
            ++drops; // and never says XdndFinished
    }
}
} // namespace tktest
