#pragma once

// The client leases: one per client id, renewed by heartbeats, expiring after a time to live.
// Expired leases are remembered for a while so a late heartbeat hears "expired", not "unknown".

#include <juce_core/juce_core.h>

#include <chrono>
#include <map>
#include <mutex>

namespace tonekiln::refengine
{
class LeaseTable
{
public:
    explicit LeaseTable (int timeToLiveMs);

    struct Grant
    {
        juce::String leaseId;      // 32 lower-case hex
        juce::String sessionToken; // 64 lower-case hex
    };

    enum class Check
    {
        ok,
        unknown,
        expired,
        invalid
    };

    /** A new lease for the client, replacing any it held. */
    Grant create (const juce::String& clientId);

    /** Renews a lease when the client id and session token match. */
    Check heartbeat (const juce::String& leaseId, const juce::String& clientId, const juce::String& sessionToken);

    /** Checks a lease without renewing it. */
    Check verify (const juce::String& leaseId, const juce::String& sessionToken) const;

    /** Ends a lease for the holder of its session token only; a missing or wrong token is invalid. */
    Check release (const juce::String& leaseId, const juce::String& sessionToken);

    void expireAll();
    bool anyLive() const;
    int timeToLiveSeconds() const noexcept { return (ttl.count() + 999) / 1000; }

private:
    using Clock = std::chrono::steady_clock;

    struct Lease
    {
        juce::String clientId, sessionToken;
        Clock::time_point expiresAt;
    };

    Check checkLocked (const Lease& lease, const juce::String& sessionToken, Clock::time_point now) const;
    void forgetOldLocked (Clock::time_point now);

    const std::chrono::milliseconds ttl;
    mutable std::mutex lock;
    std::map<juce::String, Lease> leases;
};
} // namespace tonekiln::refengine
