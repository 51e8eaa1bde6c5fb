#pragma once

// A window of another program on the test display that takes part in drag and drop (XDND) as a target and
// accepts what is dragged over it, but never finishes a drop, as a program that hangs mid-drop does.

#include <atomic>
#include <memory>
#include <thread>

struct _XDisplay;

namespace tktest
{
class ForeignDropTarget
{
public:
    /** Opens its own display connection and maps the window at the screen area. */
    ForeignDropTarget (int x, int y, int width, int height);
    ~ForeignDropTarget();

    bool isOpen() const noexcept { return display != nullptr; }
    /** The drops it received (and left unfinished). */
    int dropCount() const noexcept { return drops.load(); }

private:
    void serve();

    ::_XDisplay* display = nullptr;
    unsigned long window = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> drops{0};
    std::thread thread;
};
} // namespace tktest
