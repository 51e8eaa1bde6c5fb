#pragma once

// Waiting on the LAB engine's device callbacks, for tests that listen to the mix through the JACK
// dummy device: the message loop does not run meanwhile.

#include "lab/engine/LabEngine.h"

#include <juce_core/juce_core.h>

namespace tktest
{
/** Waits until the engine's device has run that many more callbacks; false when it has not within
    the time. */
inline bool waitForCallbacks (const tonekiln::lab::LabEngine& engine, int count, int timeoutMs = 20000)
{
    const auto target = engine.timingStats().callbacks + count;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (engine.timingStats().callbacks < target)
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace tktest
