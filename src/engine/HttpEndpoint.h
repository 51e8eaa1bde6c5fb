#pragma once

// The engine's base address and credentials, and the request headers made from them.

#include "engine/HttpAbort.h"

namespace tonekiln
{
class HttpEndpoint
{
public:
    HttpEndpoint() = default;
    HttpEndpoint (const juce::String& baseAddress, const juce::String& bearerToken);

    /** Stores the base without trailing slashes and the token, and drops the lease credentials. */
    void setBase (const juce::String& baseAddress, const juce::String& bearerToken);

    /** Installs both credentials only when they are 32 and 64 lower-case hex digits; otherwise both
        stay empty. */
    void setLeaseCredentials (const juce::String& leaseId, const juce::String& sessionToken);

    /** The extra request header lines, each ended by CR LF. */
    juce::String headers (bool withBody) const;

    const juce::String& baseAddress() const noexcept { return base; }
    const juce::String& bearerToken() const noexcept { return token; }
    const juce::String& leaseId() const noexcept { return lease; }
    const juce::String& sessionToken() const noexcept { return session; }

    /** The worker's abort switch, which every request through this endpoint obeys; may be none. */
    void setAbort (HttpAbort* abortSwitch) noexcept { abort = abortSwitch; }
    HttpAbort* abortSwitch() const noexcept { return abort; }

private:
    juce::String base, token, lease, session;
    HttpAbort* abort = nullptr;
};
} // namespace tonekiln
