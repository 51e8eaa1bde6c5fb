#pragma once

// The session hooks as the parts of the engine client call them: an empty hook does nothing, and the
// clock falls back to the high-resolution counter.

#include "engine/EngineClientHooks.h"

namespace tonekiln
{
class EngineClientSignals
{
public:
    explicit EngineClientSignals (const EngineClientHooks& hooksToCall) : hooks (hooksToCall) {}

    void publish() const;
    void markDirty() const;
    void writeNow() const;
    bool exitRequested() const;
    double now() const;

    const EngineClientHooks& hooks;
};
} // namespace tonekiln
