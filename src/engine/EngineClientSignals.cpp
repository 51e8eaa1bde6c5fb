/*
 * Tests each hook before calling it, because calling an empty std::function throws.
 */
#include "engine/EngineClientSignals.h"

namespace tonekiln
{
void EngineClientSignals::publish() const
{
    if (hooks.publish)
        hooks.publish();
}

void EngineClientSignals::markDirty() const
{
    if (hooks.markSessionDirty)
        hooks.markSessionDirty();
}

void EngineClientSignals::writeNow() const
{
    if (hooks.writeSessionNow)
        hooks.writeSessionNow();
}

bool EngineClientSignals::exitRequested() const
{
    // Without the hook, no exit is ever reported.
    return hooks.shouldExit && hooks.shouldExit();
}

double EngineClientSignals::now() const
{
    // Due times must be compared against this same clock, as a hook's milliseconds may start
    // elsewhere.
    return hooks.clock ? hooks.clock() : juce::Time::getMillisecondCounterHiRes();
}
} // namespace tonekiln
