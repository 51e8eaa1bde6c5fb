// Kept free of JUCE headers: Xlib's names clash with JUCE's.
#include "support/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tktest
{
// Holds the Xlib types, so the header needs only a forward declaration and a pointer. `requests`
// and `statuses` are raised as events arrive and read by step() to decide when the drag may go on.
struct XdndSource::State
{
    // begin() enters waitData; step() then moves forward by at most one of the waiting phases per
    // call, and reaches done on the finished message.
    enum class Phase
    {
        idle,
        waitData,   // enter and a first position sent; the target asks for the data and answers
        waitStatus, // a second position sent, once the data went out
        waitFinished,
        done
    };

    std::string uris;
    Display* display = nullptr;
    Window window = 0, target = 0;
    int x = 0, y = 0;
    Phase phase = Phase::idle;
    bool accepted = false, finished = false;
    int requests = 0, statuses = 0, statusesBeforeMove = 0;
    Atom selection = 0, typeList = 0, uriList = 0, enter = 0, position = 0, status = 0, drop = 0, finishedAtom = 0,
         actionCopy = 0;

    // Sends one client message to the target. The first of the five longs is the source window in
    // every message, since that is where the target sends its replies. XFlush pushes the message
    // out at once instead of leaving it in Xlib's output buffer.
    void send (Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) window;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    // Packs the screen point into one long, x in the upper 16 bits and y in the lower: x = 100, y
    // = 50 and dx = 1 give (101 << 16) | 50 = 6619186. y is not masked, so it has to fit in 0 to
    // 65535.
    void sendPosition (int dx)
    {
        send (position, 0, ((long) (x + dx) << 16) | (long) y, CurrentTime, (long) actionCopy);
    }

    // Each request gets a reply, also one for a type that is not offered: the property then stays
    // None, which tells the requestor that the conversion was refused, so it need not wait in
    // vain.
    void answer (const XSelectionRequestEvent& request)
    {
        ++requests;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (request.target == uriList && request.property != None)
        {
            // The data must be stored before the notify goes out, because the requestor reads the
            // property as soon as it hears of it. With format 8 the length counts bytes.
            XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (uris.data()), (int) uris.size());
            reply.xselection.property = request.property;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }
};

// If the display does not open, the remaining members keep their zeros and begin() and step()
// return early. The window is never mapped; it only owns the selection and receives the target's
// replies.
XdndSource::XdndSource (std::string uriList) : state (std::make_unique<State>())
{
    auto& s = *state;
    s.uris = std::move (uriList);
    s.display = XOpenDisplay (nullptr);
    if (s.display == nullptr)
        return;
    s.window = XCreateSimpleWindow (s.display, DefaultRootWindow (s.display), 0, 0, 1, 1, 0, 0, 0);
    s.selection = XInternAtom (s.display, "XdndSelection", False);
    s.typeList = XInternAtom (s.display, "XdndTypeList", False);
    s.uriList = XInternAtom (s.display, "text/uri-list", False);
    s.enter = XInternAtom (s.display, "XdndEnter", False);
    s.position = XInternAtom (s.display, "XdndPosition", False);
    s.status = XInternAtom (s.display, "XdndStatus", False);
    s.drop = XInternAtom (s.display, "XdndDrop", False);
    s.finishedAtom = XInternAtom (s.display, "XdndFinished", False);
    s.actionCopy = XInternAtom (s.display, "XdndActionCopy", False);
    XChangeProperty (s.display, s.window, s.typeList, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&s.uriList), 1);
    // Waits until the server has made the window and its property, so that they exist before
    // another client hears of the window's id.
    XSync (s.display, False);
}

XdndSource::~XdndSource()
{
    if (state->display == nullptr)
        return;
    XDestroyWindow (state->display, state->window);
    XCloseDisplay (state->display);
}

bool XdndSource::isOpen() const
{
    return state->display != nullptr;
}

void XdndSource::begin (unsigned long targetWindow, int screenX, int screenY)
{
    auto& s = *state;
    if (s.display == nullptr)
        return;
    s.target = (Window) targetWindow;
    s.x = screenX;
    s.y = screenY;
    // Clears the results of an earlier drag, so the counts start again from 0.
    s.accepted = s.finished = false;
    s.requests = s.statuses = 0;
    // Ownership comes before the first message, as the target may ask for the data as soon as it
    // learns of the drag.
    XSetSelectionOwner (s.display, s.selection, s.window, CurrentTime);
    // The top byte carries protocol version 3. Bit 0 stays clear, which says that the types are in
    // the message itself: one type and two empty places.
    s.send (s.enter, 3L << 24, (long) s.uriList, None, None);
    s.sendPosition (0);
    s.phase = State::Phase::waitData;
}

bool XdndSource::step()
{
    auto& s = *state;
    if (s.display == nullptr || s.phase == State::Phase::idle || s.phase == State::Phase::done)
        return true;

    // XNextEvent blocks on an empty queue, so it is called only while XPending reports an event.
    // Data requests are answered in each waiting phase, the one after the drop included.
    while (XPending (s.display) > 0)
    {
        XEvent event;
        XNextEvent (s.display, &event);
        if (event.type == SelectionRequest)
        {
            s.answer (event.xselectionrequest);
            continue;
        }
        if (event.type != ClientMessage)
            continue;

        const auto type = event.xclient.message_type;
        if (type == s.status)
        {
            // Bit 0 is the target's yes or no. A later status overwrites an earlier one, so the
            // value belongs to the newest reply.
            s.accepted = (event.xclient.data.l[1] & 1) != 0;
            ++s.statuses;
        }
        else if (type == s.finishedAtom && s.phase == State::Phase::waitFinished)
        {
            s.finished = true;
            s.phase = State::Phase::done;
        }
    }

    // The request and the status may arrive in either order, hence both counts are checked. After
    // the move a status beyond the saved count is needed: with 1 seen before, the drop waits for
    // the second.
    if (s.phase == State::Phase::waitData && s.requests > 0 && s.statuses > 0)
    {
        // The pointer moves on by a pixel, as a hand does before it lets go; the target shows the
        // files it has by now.
        s.statusesBeforeMove = s.statuses;
        s.sendPosition (1);
        s.phase = State::Phase::waitStatus;
    }
    else if (s.phase == State::Phase::waitStatus && s.statuses > s.statusesBeforeMove)
    {
        s.send (s.drop, 0, CurrentTime, 0, 0);
        s.phase = State::Phase::waitFinished;
    }
    return s.phase == State::Phase::done;
}

bool XdndSource::targetAccepted() const
{
    return state->accepted;
}

bool XdndSource::targetFinished() const
{
    return state->finished;
}

int XdndSource::dataRequests() const
{
    return state->requests;
}
} // namespace tktest
