// Kept free of JUCE headers: Xlib's Font, Time and Drawable clash with JUCE's names.
#include "visual/X11SelectionOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tonekiln
{
namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

/** Runs the requests with their errors ignored instead of handed to Xlib's default handler, which ends
    the process (a requestor's window may be gone by the time it is answered). */
template <typename Requests> void withErrorsIgnored (Display* display, Requests&& requests)
{
    auto* previousHandler = XSetErrorHandler (ignoreError);
    requests();
    XSync (display, False);
    XSetErrorHandler (previousHandler);
}
} // namespace

struct X11SelectionOwner::Connection
{
    Display* display = nullptr;
    Window window = None;
    Atom clipboard = None, targetsTarget = None, timestampTarget = None, timeProbe = None;
    Time ownedSince = CurrentTime;
    bool owner = false;
    std::vector<std::pair<Atom, std::string>> offered;

    long largestPropertyBytes() const
    {
        const auto words =
            XExtendedMaxRequestSize (display) > 0 ? XExtendedMaxRequestSize (display) : XMaxRequestSize (display);
        return words * 4 - 64;
    }

    /** Writes the target's bytes to the requestor's property; false for a target not offered. */
    bool store (Window requestor, Atom property, Atom target) const
    {
        if (target == targetsTarget)
        {
            std::vector<Atom> list{targetsTarget, timestampTarget};
            for (const auto& entry : offered)
                list.push_back (entry.first);
            XChangeProperty (display, requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (list.data()), (int) list.size());
            return true;
        }

        if (target == timestampTarget)
        {
            const long time = (long) ownedSince;
            XChangeProperty (display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&time), 1);
            return true;
        }

        for (const auto& [atom, bytes] : offered)
        {
            if (atom != target)
                continue;
            if ((long) bytes.size() > largestPropertyBytes())
                return false;
            XChangeProperty (display, requestor, property, target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());
            return true;
        }

        return false;
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;

        // Clients older than the conventions name no property and expect the target's name as one.
        const Atom property = request.property != None ? request.property : request.target;
        const bool current = request.time == CurrentTime || request.time >= ownedSince;

        withErrorsIgnored (display,
                           [&]
                           {
                               if (owner && current && request.selection == clipboard &&
                                   store (request.requestor, property, request.target))
                                   reply.property = property;
                               XSendEvent (display, request.requestor, False, NoEventMask,
                                           reinterpret_cast<XEvent*> (&reply));
                           });
    }
};

X11SelectionOwner::X11SelectionOwner() : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    c.display = XOpenDisplay (nullptr);
    if (c.display == nullptr)
        return;

    c.window = XCreateSimpleWindow (c.display, DefaultRootWindow (c.display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput (c.display, c.window, PropertyChangeMask);
    c.clipboard = XInternAtom (c.display, "CLIPBOARD", False);
    c.targetsTarget = XInternAtom (c.display, "TARGETS", False);
    c.timestampTarget = XInternAtom (c.display, "TIMESTAMP", False);
    c.timeProbe = XInternAtom (c.display, "TK_CLIPBOARD_TIME", False);
    XFlush (c.display);
}

X11SelectionOwner::~X11SelectionOwner()
{
    // Destroying the window gives up the selection on the server.
    if (connection->display != nullptr)
    {
        XDestroyWindow (connection->display, connection->window);
        XCloseDisplay (connection->display);
    }
}

bool X11SelectionOwner::isConnected() const noexcept
{
    return connection->display != nullptr;
}

int X11SelectionOwner::connectionFd() const noexcept
{
    return connection->display != nullptr ? ConnectionNumber (connection->display) : -1;
}

bool X11SelectionOwner::isOwner() const noexcept
{
    return connection->owner;
}

bool X11SelectionOwner::own (Targets targets)
{
    auto& c = *connection;
    c.owner = false;
    c.offered.clear();
    if (c.display == nullptr)
        return false;

    for (auto& [name, bytes] : targets)
        c.offered.emplace_back (XInternAtom (c.display, name.c_str(), False), std::move (bytes));

    // Ownership needs a real server time, not CurrentTime, so that late requests can be told from
    // current ones; appending nothing to a property of the window yields one.
    XChangeProperty (c.display, c.window, c.timeProbe, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent (c.display, c.window, PropertyChangeMask, &event);
    c.ownedSince = event.xproperty.time;

    XSetSelectionOwner (c.display, c.clipboard, c.window, c.ownedSince);
    c.owner = XGetSelectionOwner (c.display, c.clipboard) == c.window;
    if (!c.owner)
        c.offered.clear();
    return c.owner;
}

void X11SelectionOwner::processEvents()
{
    auto& c = *connection;
    if (c.display == nullptr)
        return;

    while (XPending (c.display) > 0)
    {
        XEvent event;
        XNextEvent (c.display, &event);

        if (event.type == SelectionRequest)
            c.answer (event.xselectionrequest);

        // A loss noticed late may predate a newer ownership of this window, so the server decides.
        if (event.type == SelectionClear && event.xselectionclear.selection == c.clipboard && c.owner &&
            XGetSelectionOwner (c.display, c.clipboard) != c.window)
        {
            c.owner = false;
            c.offered.clear();
        }
    }
}
} // namespace tonekiln
