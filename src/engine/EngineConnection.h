#pragma once

// The engine client's connection: starting the engine through the launcher, reading its discovery
// record, the lease and its renewal, the health check, and losing the engine. Blocks the session
// worker on its requests.

#include "engine/AnsweredNotice.h"
#include "engine/EngineClientSignals.h"
#include "engine/EngineClientState.h"
#include "engine/HttpEndpoint.h"

namespace tonekiln
{
class EngineConnection
{
public:
    /** `onLost` runs inside engineLost() after the connection is dropped and before the loss is
        published: the job side forgets what it was waiting for. */
    EngineConnection (EngineClientState& state, const EngineClientSignals& signals, const juce::String& clientId,
                      std::function<void()> onLost);

    /** Starts the engine and checks its health; true when it is connected afterwards. */
    bool connect();
    /** Takes or renews the lease when due; false (and the engine lost) when that fails. */
    bool ensureLease();
    void checkHealth();
    void engineLost (const juce::String& reason);
    /** The exit path's last request: releases the lease when connected. */
    void releaseLease();

    HttpEndpoint& endpoint() noexcept { return http; }
    const HttpEndpoint& endpoint() const noexcept { return http; }
    const juce::String& engineInstanceId() const noexcept { return instanceId; }
    const juce::String& currentLeaseId() const noexcept { return leaseId; }
    double healthDueTime() const noexcept { return healthDue; }

private:
    void dropLease();
    bool leaseStep (bool mayRetry);

    EngineClientState& state;
    const EngineClientSignals& signals;
    juce::String clientId;
    std::function<void()> onLost;
    HttpEndpoint http;
    juce::String instanceId;
    juce::String leaseId, sessionToken;
    double leaseDue = 0, healthDue = 0;
    AnsweredNotice connectionNotice, healthNotice;
};
} // namespace tonekiln
