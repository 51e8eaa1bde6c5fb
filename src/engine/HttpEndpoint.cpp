/*
 * Holds the base address and credentials and writes them out as header lines. The lease pair is
 * kept whole: both values are set or both are empty.
 */
#include "engine/HttpEndpoint.h"

#include "base/HexIds.h"

namespace tonekiln
{
HttpEndpoint::HttpEndpoint (const juce::String& baseAddress, const juce::String& bearerToken)
{
    setBase (baseAddress, bearerToken);
}

void HttpEndpoint::setBase (const juce::String& baseAddress, const juce::String& bearerToken)
{
    base = baseAddress;
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    token = bearerToken;
    // A new base or token discards the lease, so setLeaseCredentials has to be called after
    // setBase.
    setLeaseCredentials ({}, {});
}

void HttpEndpoint::setLeaseCredentials (const juce::String& leaseId, const juce::String& sessionToken)
{
    // Clearing first means a malformed pair removes the old credentials instead of leaving them in
    // use.
    lease.clear();
    session.clear();

    if (isLowerHex (leaseId, 32) && isLowerHex (sessionToken, 64))
    {
        lease = leaseId;
        session = sessionToken;
    }
}

juce::String HttpEndpoint::headers (bool withBody) const
{
    juce::String text = "Accept: application/json\r\n";

    if (withBody)
        text << "Content-Type: application/json\r\n";

    if (token.isNotEmpty())
        text << "Authorization: Bearer " << token << "\r\n";

    // Testing one value is enough because the two are set together.
    if (session.isNotEmpty())
        text << "X-TK-Lease-Id: " << lease << "\r\n"
             << "X-TK-Session-Token: " << session << "\r\n";

    return text;
}
} // namespace tonekiln
