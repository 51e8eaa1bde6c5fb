#pragma once

// Hands the framework the display events that Xlib has already read off the X connection. JUCE 7
// takes X events only when the connection's socket turns readable, but its own requests that wait
// for a reply (a repaint waiting for its shared-memory completion, a pointer query) read any events
// that arrived meanwhile into Xlib's queue; those then wait for the next event to arrive, which after
// a lone click or a slow drag may not come at all. Checking the queue costs no request.

#include <juce_events/juce_events.h>

namespace tonekiln::visual
{
class PendingInputDispatch : private juce::Timer
{
public:
    /** Starts checking on the message thread; does nothing without a display. */
    PendingInputDispatch();
    ~PendingInputDispatch() override;

private:
    void timerCallback() override;
};

/** Waits until the server has answered every request made so far (a change of the input focus among
    them) and hands the framework the events that came with the answers, at once. */
void takeDisplayEventsNow();
} // namespace tonekiln::visual
