// Talks Xlib directly, so no JUCE headers here (their names clash with Xlib's).
#include "visual/X11SelectionOwner.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

using namespace tonekiln;

namespace
{
/** Serves the owner's connection until the condition holds, as the message loop would. */
template <typename Condition> bool serveUntil (X11SelectionOwner& owner, Condition condition)
{
    for (int round = 0; round < 500; ++round)
    {
        if (condition())
            return true;
        pollfd fd{owner.connectionFd(), POLLIN, 0};
        ::poll (&fd, 1, 10);
        owner.processEvents();
    }
    return false;
}

/** Another client on a connection of its own asking for the clipboard. */
struct Requestor
{
    Display* display = XOpenDisplay (nullptr);
    Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    Atom clipboard = XInternAtom (display, "CLIPBOARD", False);
    Atom property = XInternAtom (display, "TK_TEST_PASTE", False);

    ~Requestor() { XCloseDisplay (display); }

    void ask (const char* target)
    {
        XConvertSelection (display, clipboard, XInternAtom (display, target, False), property, window, CurrentTime);
        XFlush (display);
    }

    /** The answer to the last request, once it has come: the bytes, or nothing when refused. */
    bool answered (std::string& bytes)
    {
        XEvent event;
        if (!XCheckTypedWindowEvent (display, window, SelectionNotify, &event))
            return false;

        bytes.clear();
        if (event.xselection.property == None)
            return true;

        Atom type;
        int format;
        unsigned long count, remaining;
        unsigned char* data = nullptr;
        XGetWindowProperty (display, window, property, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count,
                            &remaining, &data);
        if (data != nullptr)
        {
            bytes.assign (reinterpret_cast<const char*> (data), count);
            XFree (data);
        }
        return true;
    }
};
} // namespace

TEST (X11SelectionOwner, aRequestorThatVanishedBeforeItsAnswerIsSurvived)
{
    tktest::PrivateXServer server;
    ASSERT_TRUE (server.isRunning());
    X11SelectionOwner owner;
    ASSERT_TRUE (owner.isConnected());
    ASSERT_TRUE (owner.own ({{"UTF8_STRING", "/tmp/kick.wav"}}));
    owner.processEvents();

    // Both connections stay open meanwhile, so that the server cannot hand the vanished window's id on.
    Requestor gone, later;
    gone.ask ("UTF8_STRING");
    XDestroyWindow (gone.display, gone.window);
    XSync (gone.display, False);

    later.ask ("UTF8_STRING");
    std::string bytes;
    ASSERT_TRUE (serveUntil (owner, [&] { return later.answered (bytes); }));
    EXPECT_EQ (bytes, "/tmp/kick.wav");

    later.ask ("image/png");
    bytes = "unchanged";
    ASSERT_TRUE (serveUntil (owner, [&] { return later.answered (bytes); }));
    EXPECT_EQ (bytes, "") << "a target not offered is refused";
    EXPECT_TRUE (owner.isOwner());
}
