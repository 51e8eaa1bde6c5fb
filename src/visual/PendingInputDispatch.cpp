#include "visual/PendingInputDispatch.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
namespace
{
constexpr int checkIntervalMs = 5; // the longest a held event waits, well inside a frame

void dispatchQueuedEvents (::Display* display)
{
    // The framework's own reader of the connection drains the whole queue.
    if (XEventsQueued (display, QueuedAlready) > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
}
} // namespace

PendingInputDispatch::PendingInputDispatch()
{
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        startTimer (checkIntervalMs);
}

PendingInputDispatch::~PendingInputDispatch()
{
    stopTimer();
}

void PendingInputDispatch::timerCallback()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        dispatchQueuedEvents (display);
}

void takeDisplayEventsNow()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr)
        return;
    XSync (display, False);
    dispatchQueuedEvents (display);
}
} // namespace tonekiln::visual
