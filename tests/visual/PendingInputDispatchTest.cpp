// A click that Xlib has already read off the connection (by a request that waited for its reply)
// reaches the window with no other event arriving after it.
#include "visual/PendingInputDispatch.h"

#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <functional>

namespace
{
class ClickTarget : public juce::Component
{
public:
    void paint (juce::Graphics&) override { ++paints; }
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    int paints = 0, downs = 0, ups = 0;
};

/** Runs the message loop until the condition holds (true) or the time runs out (false). */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace

TEST (PendingInputDispatch, aClickReadIntoXlibsQueueByARoundTripStillArrives)
{
    // The test program runs one for every view suite; the program holds its own the same way.
    ClickTarget target;
    target.setBounds (100, 100, 200, 150);
    target.addToDesktop (0);
    target.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return target.isShowing() && target.getPeer() != nullptr && target.paints > 0; }))
        << "the window is mapped and drawn";

    // The click is made while the message loop stands still, so its events wait on the socket.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const auto centre = target.getScreenBounds().getCentre();
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (
        juce::StringArray{"xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1"}))
        << "needs xdotool";
    ASSERT_TRUE (xdotool.waitForProcessToFinish (10000));
    ASSERT_EQ (xdotool.getExitCode(), 0u);
    pollfd connection{ConnectionNumber (display), POLLIN, 0};
    ASSERT_EQ (::poll (&connection, 1, 10000), 1) << "the click's events reach the socket";

    // A pointer query waits for its reply and so reads the click's events into Xlib's queue.
    EXPECT_EQ (juce::Desktop::getMousePosition(), centre);
    EXPECT_TRUE (pumpUntil ([&] { return target.downs == 1 && target.ups == 1; }))
        << target.downs << " presses and " << target.ups << " releases";
}
