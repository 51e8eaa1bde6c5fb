/*
 * Brings the engine up and holds one lease on it. connect() runs the launcher, reads the discovery
 * record for the address and token, and goes straight into a health check, which takes the lease
 * before it asks anything. leaseStep() both creates and renews, choosing by whether a lease id is
 * held. Failures after the discovery record was read end in engineLost(), which resets the shared
 * state, tells the job side and publishes. The instance id remembered by connect() is compared
 * with later health replies, so an engine that was replaced counts as lost.
 */
#include "engine/EngineConnection.h"

#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "engine/DiscoveryRecord.h"
#include "engine/EngineErrorText.h"
#include "engine/EngineLauncher.h"
#include "engine/HealthReply.h"
#include "engine/HttpTransport.h"

namespace tonekiln
{
EngineConnection::EngineConnection (EngineClientState& s, const EngineClientSignals& sig, const juce::String& id,
                                    std::function<void()> lost)
    : state (s), signals (sig), clientId (id), onLost (std::move (lost))
{
}

void EngineConnection::dropLease()
{
    leaseId.clear();
    sessionToken.clear();
    leaseDue = 0;
    // The endpoint was given the same pair, so it is emptied there too; otherwise the request for
    // a new lease would still be set up with the old one.
    http.setLeaseCredentials ({}, {});
}

void EngineConnection::releaseLease()
{
    if (state.connected && leaseId.isNotEmpty())
        httpDelete (http, "/v1/clients/leases/" + leaseId, 1000);
}

bool EngineConnection::connect()
{
    // Must come first: the release needs both the lease id and the connected flag, which the next
    // lines reset. Its reply is ignored.
    releaseLease();
    dropLease();
    state.connected = false;
    state.ready = false;
    state.musicAvailable = false;

    // A new attempt answers the last connection failure; notices of other steps stay.
    connectionNotice.answer (state.notice);
    healthNotice.answer (state.notice);
    state.status = "Connecting";
    // Published before the launcher runs, because that call can block for up to 60 seconds.
    signals.publish();

    const auto started = startEngine (findLauncher(), clientId, [this] { return signals.exitRequested(); });
    if (!started.ok)
    {
        state.status = "Engine unavailable";
        connectionNotice.say (state.notice, "The sound engine could not start. Reconnect or repair the installation.");
        signals.publish();
        return false;
    }

    DiscoveryValues discovery;
    juce::String error;
    if (!readDiscoveryRecord (started.discovery, discovery, error))
    {
        connectionNotice.say (state.notice, error);
        signals.publish();
        return false;
    }

    instanceId = discovery.instanceId;
    http.setBase (discovery.baseAddress, discovery.token);
    // Set before the health check, since ensureLease() refuses at once while this is false. The
    // check may clear it again through engineLost(), so connect() returns the flag and not simply
    // true.
    state.connected = true;

    checkHealth();
    return state.connected;
}

bool EngineConnection::ensureLease()
{
    return leaseStep (true);
}

bool EngineConnection::leaseStep (bool mayRetry)
{
    if (!state.connected)
        return false;

    // A lease taken or renewed at 1000 is due at 16000; calls before that send nothing.
    if (signals.now() < leaseDue && leaseId.isNotEmpty())
        return true;

    juce::var body (new juce::DynamicObject());
    body.getDynamicObject()->setProperty ("clientId", clientId);
    body.getDynamicObject()->setProperty ("client", "tonekiln");

    const bool renewing = leaseId.isNotEmpty();
    const auto path = renewing ? "/v1/clients/leases/" + leaseId + "/heartbeat" : juce::String ("/v1/clients/leases");
    const auto reply = httpPost (http, "POST", path, body, engineRequestTimeoutMs);

    // These statuses mean the lease itself is refused, not that the engine is gone. With the id
    // dropped, the second call takes the creating path, and mayRetry = false limits this to one
    // extra attempt.
    if (renewing && mayRetry && (reply.status == 401 || reply.status == 404 || reply.status == 410))
    {
        dropLease();
        return leaseStep (false);
    }

    if (!reply.succeeded())
    {
        engineLost (engineErrorText (reply));
        return false;
    }

    if (!renewing)
    {
        // Both values go into later URLs and headers, so only well-formed ones are taken.
        const auto parsed = tonekiln::parseJson (reply.body);
        const auto newLease = parsed.getProperty ("leaseId", {}).toString();
        const auto newToken = parsed.getProperty ("sessionToken", {}).toString();
        if (!isLowerHex (newLease, 32) || !isLowerHex (newToken, 64))
        {
            engineLost ("Engine returned an invalid lease.");
            return false;
        }
        leaseId = newLease;
        sessionToken = newToken;
        http.setLeaseCredentials (leaseId, sessionToken);
    }

    leaseDue = signals.now() + 15000;
    return true;
}

void EngineConnection::checkHealth()
{
    if (!ensureLease())
        return;

    const auto reply = httpGet (http, "/v1/health", engineRequestTimeoutMs);
    const auto health = parseHealthReply (reply.body);

    if (!reply.succeeded() || health.instanceId != instanceId)
    {
        engineLost ("Engine stopped or instance changed. Connect to recover without resubmitting.");
        return;
    }

    const bool wasReady = state.ready;
    const bool hadMusic = state.musicAvailable;
    state.ready = health.status == "ok";
    state.fixedLoopLength = health.fixedLoopLength;

    if (!state.ready)
    {
        state.musicAvailable = false;
    }
    else if (!wasReady)
    {
        // Asked only on the change to ready; later checks keep the answer. Leaving ready clears
        // it, so the next change asks again.
        const auto models = httpGet (http, "/v1/models", engineRequestTimeoutMs);
        state.musicAvailable = models.succeeded() && listsMusicModel (models.body);
    }

    const auto oldProfiles = state.profiles;
    state.profiles = state.ready ? health.readyProfiles : juce::StringArray();

    const bool errorStatus = health.status == "error";
    const auto answered = state.notice;
    if (errorStatus)
        healthNotice.say (state.notice, engineErrorObjectText (health.error));
    else
        healthNotice.answer (state.notice);

    // "Connecting" is tested as well because connect() has set ready to false: an engine still
    // loading gives no change, and the old text would stay.
    if (!state.jobActive && (state.ready != wasReady || state.status == "Connecting"))
        state.status = state.ready ? "Engine ready" : "Engine loading model";

    if (state.ready != wasReady || state.musicAvailable != hadMusic || state.profiles != oldProfiles || errorStatus ||
        state.notice != answered)
        signals.publish();

    healthDue = signals.now() + 1000;
}

// The lease is only forgotten, without a DELETE, and a later releaseLease() sends none either
// because connected is false.
void EngineConnection::engineLost (const juce::String& reason)
{
    state.connected = false;
    state.ready = false;
    state.musicAvailable = false;
    dropLease();
    state.profiles.clear();
    if (onLost)
        onLost();

    state.status = "Engine disconnected";
    connectionNotice.say (state.notice, reason);
    signals.markDirty();
    signals.publish();
}
} // namespace tonekiln
