/*
 * Hands out leases with a random id and session token, and answers whether a given pair is still
 * good. Times come from a steady clock, so changes to the system time do not end or extend a
 * lease. One mutex guards the map, and the methods ending in Locked expect the caller to hold it.
 */
#include "refengine/engine/LeaseTable.h"

#include "refengine/engine/SecretTokens.h"

namespace tonekiln::refengine
{
LeaseTable::LeaseTable (int timeToLiveMs) : ttl (timeToLiveMs) {}

LeaseTable::Grant LeaseTable::create (const juce::String& clientId)
{
    const auto now = Clock::now();
    Grant grant{randomHex (16), randomHex (32)};
    std::lock_guard<std::mutex> guard (lock);
    // Old leases are dropped only here, so the table is tidied whenever a new lease is made.
    forgetOldLocked (now);
    for (auto it = leases.begin(); it != leases.end();)
        it = it->second.clientId == clientId ? leases.erase (it) : std::next (it);
    leases[grant.leaseId] = {clientId, grant.sessionToken, now + ttl};
    return grant;
}

LeaseTable::Check LeaseTable::checkLocked (const Lease& lease, const juce::String& sessionToken,
                                           Clock::time_point now) const
{
    // The token is compared before the expiry, so a caller with a wrong token hears invalid even
    // when the lease has expired.
    if (!constantTimeEquals (lease.sessionToken, sessionToken))
        return Check::invalid;
    return now >= lease.expiresAt ? Check::expired : Check::ok;
}

LeaseTable::Check LeaseTable::heartbeat (const juce::String& leaseId, const juce::String& clientId,
                                         const juce::String& sessionToken)
{
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard (lock);
    const auto it = leases.find (leaseId);
    if (it == leases.end())
        return Check::unknown;
    if (it->second.clientId != clientId)
        return Check::invalid;
    const auto check = checkLocked (it->second, sessionToken, now);
    // The full time to live counts from now and is not added to what was left: with 15 s, a
    // heartbeat at 10 s moves the end to 25 s. An expired lease is not revived.
    if (check == Check::ok)
        it->second.expiresAt = now + ttl;
    return check;
}

LeaseTable::Check LeaseTable::verify (const juce::String& leaseId, const juce::String& sessionToken) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = leases.find (leaseId);
    return it == leases.end() ? Check::unknown : checkLocked (it->second, sessionToken, Clock::now());
}

LeaseTable::Check LeaseTable::release (const juce::String& leaseId, const juce::String& sessionToken)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = leases.find (leaseId);
    if (it == leases.end())
        return Check::unknown;
    // Expiry is not tested, so the holder can also release an expired lease.
    if (!constantTimeEquals (it->second.sessionToken, sessionToken))
        return Check::invalid;
    leases.erase (it);
    return Check::ok;
}

void LeaseTable::expireAll()
{
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard (lock);
    // The minimum leaves earlier expiry times alone, so the hour for which an expired lease is
    // remembered does not start again.
    for (auto& entry : leases)
        entry.second.expiresAt = juce::jmin (entry.second.expiresAt, now);
}

bool LeaseTable::anyLive() const
{
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard (lock);
    for (const auto& entry : leases)
        if (now < entry.second.expiresAt)
            return true;
    return false;
}

void LeaseTable::forgetOldLocked (Clock::time_point now)
{
    for (auto it = leases.begin(); it != leases.end();)
        it = now - it->second.expiresAt > std::chrono::hours (1) ? leases.erase (it) : std::next (it);
}
} // namespace tonekiln::refengine
