// A click that Xlib has already read off the connection (by a request that waited for its reply)
// reaches the window with no other event arriving after it.
#include "visual/PendingInputDispatch.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class ClickTarget : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (PendingInputDispatch, aClickReadIntoXlibsQueueByARoundTripStillArrives)
{
    // The test program runs one for every view suite; the program holds its own the same way.
    ClickTarget target;
    target.setBounds (100, 100, 200, 150);
    target.addToDesktop (0);
    target.setVisible (true);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (!target.isShowing() || target.getPeer() == nullptr)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), end);
        pump (10);
    }
    pump (200);

    // The click is made while the message loop stands still, so its events wait on the socket.
    const auto centre = target.getScreenBounds().getCentre();
    juce::ChildProcess xdotool;
    ASSERT_TRUE (xdotool.start (
        juce::StringArray{"xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1"}))
        << "needs xdotool";
    ASSERT_TRUE (xdotool.waitForProcessToFinish (10000));
    ASSERT_EQ (xdotool.getExitCode(), 0u);
    juce::Thread::sleep (100);

    // A pointer query waits for its reply and so reads the click's events into Xlib's queue.
    EXPECT_EQ (juce::Desktop::getMousePosition(), centre);
    pump (300);
    EXPECT_EQ (target.downs, 1);
    EXPECT_EQ (target.ups, 1);
}
