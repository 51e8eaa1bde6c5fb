#pragma once

// A drag source of the test's own on the X display, speaking the drag-and-drop protocol (XDND,
// version 3) as a file manager does: it owns the drag selection, offers "text/uri-list", sends the
// target window enter, position and drop messages, answers the target's request for the data and
// waits for its status and finished replies. It runs on its own display connection and never
// blocks: the caller steps it while the program's message loop runs.
// Kept free of JUCE headers: Xlib's names clash with JUCE's.

#include <memory>
#include <string>

namespace tktest
{
class XdndSource
{
public:
    /** uriList: the "text/uri-list" the drop carries, one "file://" URI per line. */
    explicit XdndSource (std::string uriList);
    ~XdndSource();

    XdndSource (const XdndSource&) = delete;
    XdndSource& operator= (const XdndSource&) = delete;

    /** False when the display could not be opened. */
    bool isOpen() const;

    /** Starts a drag over the top-level window at a point of the screen. */
    void begin (unsigned long targetWindow, int screenX, int screenY);

    /** Handles what the display sent and takes the next step; true once the drag has ended (the
        target finished the drop, or gave up). */
    bool step();

    /** What the target said: whether it would take the drop at the last position, and whether it
        sent its finished message. */
    bool targetAccepted() const;
    bool targetFinished() const;
    /** How many times the target asked for the data. */
    int dataRequests() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace tktest
