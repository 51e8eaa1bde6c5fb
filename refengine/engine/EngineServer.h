#pragma once

// The engine's HTTP interface on 127.0.0.1: leases, health, models, jobs, artifacts, keep, the
// Library listing and the bounce, each behind the bearer token, plus the test fault route.

#include "refengine/engine/EngineConfig.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tonekiln::refengine
{
class EngineServer
{
public:
    explicit EngineServer (const EngineConfig& config);
    ~EngineServer();

    /** Opens the store and binds the port; false with `error` set when either fails. */
    bool bind (juce::String& error, bool& portUnavailable);

    /** Serves until stop() (from any thread). */
    void serve();
    void stop();

    int port() const noexcept;
    const juce::String& token() const noexcept;
    const juce::String& instanceId() const noexcept;

    /** True when no lease is live, no job is queued or running and no request came for the given time. */
    bool idleFor (int seconds) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace tonekiln::refengine
