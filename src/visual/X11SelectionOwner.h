#pragma once

// An owner of the X11 CLIPBOARD selection on a connection of its own: it offers fixed bytes under a
// few target names and answers other clients' requests until one of them takes the clipboard.
// Free of JUCE types so that its implementation can include Xlib.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tonekiln
{
class X11SelectionOwner
{
public:
    /** (target name, bytes) pairs, offered in this order after "TARGETS" and "TIMESTAMP". */
    using Targets = std::vector<std::pair<std::string, std::string>>;

    /** Connects to the display named by DISPLAY and makes an unmapped 1×1 window; nothing is owned yet. */
    X11SelectionOwner();
    ~X11SelectionOwner();

    X11SelectionOwner (const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator= (const X11SelectionOwner&) = delete;

    bool isConnected() const noexcept;

    /** The connection's socket, readable when events wait; -1 without a connection. */
    int connectionFd() const noexcept;

    /** Takes the clipboard with these contents, replacing any offered before; true when the server
        made this window the owner. Events that arrive meanwhile are queued: call processEvents after. */
    bool own (Targets targets);

    /** True until another client takes the clipboard. */
    bool isOwner() const noexcept;

    /** Answers every queued request and notes the loss of the clipboard; never blocks. */
    void processEvents();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tonekiln
