#include "engine/EngineClient.h"

#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "engine/ArtifactMetadata.h"
#include "engine/CachedWavCheck.h"
#include "engine/DiscoveryRecord.h"
#include "engine/EngineErrorText.h"
#include "engine/EngineLauncher.h"
#include "engine/GenerationRequest.h"
#include "engine/HealthReply.h"
#include "engine/HttpTransport.h"
#include "engine/JobReplies.h"
#include "engine/LibraryListing.h"

namespace tonekiln
{
namespace
{
constexpr int requestTimeoutMs = 3000;
constexpr int maximumFetchRetries = 3, fetchRetryDelayMs = 1000;

juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

/** A 503 reply carrying an error object, as the health check and a failed job report theirs. */
HttpResponse errorReply (const juce::var& error)
{
    auto body = object();
    body.getDynamicObject()->setProperty ("error", error);
    return {503, toJsonOneLine (body)};
}

bool containsSound (const juce::Array<LibrarySound>& list, const juce::String& id)
{
    for (const auto& s : list)
        if (s.artifactId == id)
            return true;
    return false;
}

void writeInto (juce::Array<LibrarySound>& list, const LibrarySound& sound)
{
    for (auto& s : list)
        if (s.artifactId == sound.artifactId)
            s = sound;
}
} // namespace

EngineClient::EngineClient (const juce::File& stateFolder, const juce::String& id, EngineClientHooks h)
    : cacheFolder (stateFolder.getChildFile ("cache")), clientId (id), hooks (std::move (h))
{
}

void EngineClient::publish()
{
    if (hooks.publish)
        hooks.publish();
}

void EngineClient::markDirty()
{
    if (hooks.markSessionDirty)
        hooks.markSessionDirty();
}

void EngineClient::writeNow()
{
    if (hooks.writeSessionNow)
        hooks.writeSessionNow();
}

bool EngineClient::exitRequested() const
{
    return hooks.shouldExit && hooks.shouldExit();
}

double EngineClient::now() const
{
    return hooks.clock ? hooks.clock() : juce::Time::getMillisecondCounterHiRes();
}

juce::File EngineClient::cacheFileFor (const juce::String& artifactId) const
{
    return isSha256Hex (artifactId) ? cacheFolder.getChildFile (artifactId + ".wav") : juce::File();
}

//==============================================================================
void EngineClient::dropLease()
{
    leaseId.clear();
    sessionToken.clear();
    leaseDue = 0;
    http.setLeaseCredentials ({}, {});
}

void EngineClient::releaseLease()
{
    if (state.connected && leaseId.isNotEmpty())
        httpDelete (http, "/v1/clients/leases/" + leaseId, 1000);
}

void EngineClient::connect()
{
    releaseLease();
    dropLease();
    state.connected = false;
    state.ready = false;

    state.notice.clear();
    state.status = "Connecting";
    publish();

    const auto started = startEngine (findLauncher(), clientId, [this] { return exitRequested(); });
    if (!started.ok)
    {
        state.status = "Engine unavailable";
        state.notice = "The sound engine could not start. Reconnect or repair the installation.";
        publish();
        return;
    }

    DiscoveryValues discovery;
    juce::String error;
    if (!readDiscoveryRecord (started.discovery, discovery, error))
    {
        state.notice = error;
        publish();
        return;
    }

    engineBase = discovery.baseAddress;
    engineToken = discovery.token;
    instanceId = discovery.instanceId;
    http.setBase (engineBase, engineToken);
    state.connected = true;

    checkHealth();
    if (state.connected)
    {
        refreshLibrary();
        if (state.selectedId.isNotEmpty())
            retrieveSound (state.selectedId);
        markDirty();
        publish();
    }
}

bool EngineClient::ensureLease()
{
    return leaseStep (true);
}

bool EngineClient::leaseStep (bool mayRetry)
{
    if (!state.connected)
        return false;

    if (now() < leaseDue && leaseId.isNotEmpty())
        return true;

    auto body = object();
    body.getDynamicObject()->setProperty ("clientId", clientId);
    body.getDynamicObject()->setProperty ("client", "tonekiln");

    const bool renewing = leaseId.isNotEmpty();
    const auto path = renewing ? "/v1/clients/leases/" + leaseId + "/heartbeat" : juce::String ("/v1/clients/leases");
    const auto reply = httpPost (http, "POST", path, body, requestTimeoutMs);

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

    leaseDue = now() + 15000;
    return true;
}

void EngineClient::checkHealth()
{
    if (!ensureLease())
        return;

    const auto reply = httpGet (http, "/v1/health", requestTimeoutMs);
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
        const auto models = httpGet (http, "/v1/models", requestTimeoutMs);
        state.musicAvailable = models.succeeded() && listsMusicModel (models.body);
    }

    const auto oldProfiles = state.profiles;
    state.profiles = state.ready ? health.readyProfiles : juce::StringArray();

    const bool errorStatus = health.status == "error";
    if (errorStatus)
        state.notice = engineErrorText (errorReply (health.error));

    if (!state.jobActive && (state.ready != wasReady || state.status == "Connecting"))
        state.status = state.ready ? "Engine ready" : "Engine loading model";

    if (state.ready != wasReady || state.musicAvailable != hadMusic || state.profiles != oldProfiles || errorStatus)
        publish();

    healthDue = now() + 1000;
}

void EngineClient::engineLost (const juce::String& reason)
{
    state.connected = false;
    state.ready = false;
    dropLease();
    state.profiles.clear();
    unfetched.clear();

    if (state.jobActive)
    {
        state.jobActive = false;
        state.jobState = "lost";
        generateInFlight = false;
    }

    state.status = "Engine disconnected";
    state.notice = reason;
    markDirty();
    publish();
}

//==============================================================================
bool EngineClient::fetchArtifact (const juce::String& artifactId, LibrarySound& sound, bool downloadAudio)
{
    if (!isSha256Hex (artifactId))
    {
        state.notice = "Invalid artifact identity.";
        return false;
    }

    if (!ensureLease())
        return false;

    const auto reply = httpGet (http, "/v1/artifacts/" + artifactId, requestTimeoutMs);
    if (!reply.succeeded())
    {
        state.notice = engineErrorText (reply);
        return false;
    }

    const auto record = tonekiln::parseJson (reply.body);
    LibrarySound parsed = sound;
    if (!parseArtifactMetadata (record, parsed) || parsed.artifactId != artifactId)
    {
        state.notice = "Engine returned invalid sound metadata.";
        return false;
    }

    sound = parsed;
    keptRecords[artifactId] = record;
    return downloadAudio ? ensureLocalAudio (sound) : true;
}

bool EngineClient::ensureLocalAudio (LibrarySound& sound)
{
    const auto cacheFile = cacheFileFor (sound.artifactId);
    if (cacheFile == juce::File())
    {
        state.notice = "Invalid artifact identity.";
        return false;
    }

    juce::String error;
    if (!verifyCachedWav (cacheFile, sound.artifactId, error))
    {
        if (!state.connected)
        {
            state.notice = "Connect to retrieve this sound.";
            return false;
        }

        // A failed lease step has lost the engine and given its reason as the notice.
        if (!ensureLease())
            return false;

        if (!downloadArtifactAudio (http, "/v1/artifacts/" + sound.artifactId + "/audio", cacheFile, sound.artifactId,
                                    error))
        {
            state.notice = error;
            return false;
        }
    }

    sound.file = cacheFile;
    sound.audioReady = true;
    return true;
}

void EngineClient::updateSoundCopies (const LibrarySound& sound)
{
    if (state.selected.artifactId == sound.artifactId)
        state.selected = sound;

    writeInto (state.results, sound);
    writeInto (state.library, sound);
    writeInto (state.labResults, sound);
}

std::optional<LibrarySound> EngineClient::findSound (const juce::String& artifactId) const
{
    for (const auto* list : {&state.results, &state.library, &state.labResults})
        for (const auto& s : *list)
            if (s.artifactId == artifactId)
                return s;

    if (artifactId.isNotEmpty() && state.selected.artifactId == artifactId)
        return state.selected;

    return std::nullopt;
}

//==============================================================================
void EngineClient::keepSound (const juce::String& givenId)
{
    const auto id = givenId.isNotEmpty() ? givenId : state.selectedId;

    auto sound = findSound (id);
    if (!sound && isSha256Hex (id))
    {
        const auto record = keptRecords.find (id);
        LibrarySound fromRecord;
        if (record != keptRecords.end() && parseArtifactMetadata (record->second, fromRecord) &&
            ensureLocalAudio (fromRecord))
            sound = fromRecord;
    }

    if (!sound || !sound->audioReady || !isSha256Hex (sound->artifactId))
    {
        state.notice = "Select a ready sound first.";
        publish();
        return;
    }

    if (sound->kept)
        return;

    if (!state.connected)
    {
        state.notice = "Connect to retain this sound.";
        publish();
        return;
    }

    state.keeping = true;
    state.notice.clear();
    publish();

    auto body = object();
    body.getDynamicObject()->setProperty ("decision", "keep");
    const auto reply =
        httpPost (http, "POST", "/v1/artifacts/" + sound->artifactId + "/feedback", body, requestTimeoutMs);
    state.keeping = false;

    if (reply.status != 204)
    {
        state.notice = engineErrorText (reply);
        publish();
        return;
    }

    auto kept = *sound;
    kept.kept = true;
    updateSoundCopies (kept);

    const auto record = keptRecords.find (kept.artifactId);
    if (record != keptRecords.end() && record->second.isObject())
        record->second.getDynamicObject()->setProperty ("feedback", body);

    if (!containsSound (state.library, kept.artifactId))
        state.library.add (kept);

    LibrarySound fresh = kept;
    if (fetchArtifact (kept.artifactId, fresh, true))
        updateSoundCopies (fresh);

    state.status = "Kept";
    markDirty();
    writeNow();
    refreshLibrary();
    publish();
}

void EngineClient::refreshLibrary()
{
    if (!state.connected)
    {
        state.notice = "Connect to refresh retained sounds.";
        publish();
        return;
    }

    if (!ensureLease())
        return;

    const auto reply = httpGet (http, "/v1/library", requestTimeoutMs);
    if (!reply.succeeded())
    {
        state.notice = engineErrorText (reply);
        publish();
        return;
    }

    const auto items = parseLibraryListing (reply.body);
    if (!items)
    {
        state.notice = "Engine returned an invalid Library listing.";
        publish();
        return;
    }

    juce::Array<LibrarySound> listed;
    for (const auto& [item, record] : *items)
    {
        auto sound = item;
        sound.kept = true;
        keptRecords[sound.artifactId] = record;

        if (const auto known = findSound (sound.artifactId); known && known->audioReady)
        {
            sound.file = known->file;
            sound.audioReady = true;
        }
        listed.add (sound);
    }

    state.library = listed;
    publish();
}

void EngineClient::retrieveSound (const juce::String& artifactId)
{
    const auto known = findSound (artifactId);
    auto sound = known.value_or (LibrarySound{});

    bool ready = known && ensureLocalAudio (sound);
    if (!ready && state.connected)
        ready = fetchArtifact (artifactId, sound, true);

    if (!ready)
    {
        if (state.notice.isEmpty())
            state.notice = "Sound could not be retrieved.";
        publish();
        return;
    }

    updateSoundCopies (sound);
    if (!findSound (artifactId))
    {
        if (sound.kept)
            state.library.add (sound);
        else
            state.results.add (sound);
    }

    state.selected = sound;
    state.selectedId = artifactId;
    if (jobArtifacts.contains (artifactId))
        state.reviewPending = false;

    state.notice.clear();
    markDirty();
    publish();
}

void EngineClient::bounceToLibrary (const BounceCommand& command)
{
    // The new outcome is held back until it carries its message: a snapshot published by a failing
    // lease step must not show this request id without one.
    LibraryBounceOutcome outcome;
    outcome.requestId = command.requestId;
    outcome.name = command.name;

    if (!state.connected || !state.ready)
    {
        outcome.message = "Connect the sound engine first.";
        state.bounceOutcome = outcome;
        publish();
        return;
    }

    if (!ensureLease())
    {
        outcome.message = "The sound engine session is not available. Reconnect and try again.";
        state.bounceOutcome = outcome;
        publish();
        return;
    }

    state.bounceOutcome = outcome;
    const auto reply = httpPost (http, "POST", "/v1/library/bounce", buildBounceRequest (command), 120000);
    const auto parsed = tonekiln::parseJson (reply.body);
    const auto code = engineErrorCode (reply);
    const auto artifactId = parsed.getProperty ("artifactId", {}).toString();

    if (reply.status == 404 && code.isEmpty())
    {
        outcome.message = "This sound engine has no Bounce to Library yet. Install the engine and KORVEL from the "
                          "build with the bounce (b4bb2fc).";
    }
    else if ((reply.status == 200 || reply.status == 201) && isSha256Hex (artifactId))
    {
        outcome.succeeded = true;
        outcome.artifactId = artifactId;
    }
    else
    {
        const auto message = parsed.getProperty ("error", {}).getProperty ("message", {}).toString();
        outcome.message = "Bounce to Library refused: " + (message.isNotEmpty() ? message : engineErrorText (reply));
    }

    state.bounceOutcome = outcome;
    publish();
    if (outcome.succeeded)
        refreshLibrary();
}

//==============================================================================
void EngineClient::generate (const GenerateCommand& command)
{
    const auto stopWith = [this] (const juce::String& notice)
    {
        state.notice = notice;
        generateInFlight = false;
        publish();
    };

    if (state.jobActive)
    {
        state.notice = "A generation is already active.";
        publish();
        return;
    }

    const bool kiln = !command.fromPlay && !command.fromLab;
    auto options = command.useOptions ? command.options : GenerationOptions{};
    if (kiln && command.useOptions && hooks.adoptDraft)
        hooks.adoptDraft (command, options);

    const bool textOperation = options.operation == "text";
    if (!textOperation && options.operation != "variation" && options.operation != "inpaint" &&
        options.operation != "continue")
        return stopWith ("Choose a supported generation operation.");

    GenerationSource prepared;
    if (!textOperation && hooks.prepareSource)
        if (const auto problem = hooks.prepareSource (command, options, prepared); problem.isNotEmpty())
            return stopWith (problem);

    const auto model = effectiveModelId (options);
    const bool music = model.isNotEmpty();
    if (music && !state.musicAvailable)
        return stopWith (
            !textOperation && options.sourceModelId == "small-music"
                ? "This source was made with Music, which is not available on this engine. Update the engine."
                : "Music is not available on this engine. Choose Sound, or update the engine.");

    if (options.strength > 0.0 && !music)
    {
        if (options.adapterId.isEmpty() && !state.profiles.isEmpty())
            options.adapterId = state.profiles[0];
        if (!state.profiles.contains (options.adapterId))
            return stopWith ("The selected custom profile is unavailable. Use Base or reconnect.");
    }

    juce::String error;
    const auto body =
        buildGenerationRequest (command.prompt, command.durationSec, command.variants, options, newHexId32(), error);
    if (body.isVoid())
        return stopWith (error);

    const auto postprocess = body.getProperty ("postprocess", {});
    if ((bool) postprocess.getProperty ("fixedLoopLength", false) && !state.fixedLoopLength)
        return stopWith ("This engine needs an update for fixed-length loops. Use the current development launcher.");

    if (hooks.rememberRecipe)
        hooks.rememberRecipe (command, options);
    markDirty();

    if (!state.connected || !state.ready)
        return stopWith ("Connect and wait for the engine to become ready.");

    if (!ensureLease())
    {
        generateInFlight = false;
        publish();
        return;
    }

    state.jobSource = prepared;
    auto jobOptions = options;
    jobOptions.loop = (bool) body.getProperty ("loop", false);
    jobOptions.loopRepair = (bool) postprocess.getProperty ("loopRepair", false);
    jobOptions.modelId = model;
    if (jobOptions.strength == 0.0 || music)
        jobOptions.adapterId.clear();
    if (!textOperation)
    {
        jobOptions.rootMidi = -1;
        jobOptions.pitchCorrect = false;
        jobOptions.bpm = 0.0;
        if (options.operation != "variation")
        {
            const auto input = body.getProperty ("audioInput", {});
            jobOptions.startSec = (double) input.getProperty ("startSec", jobOptions.startSec);
            jobOptions.endSec = (double) input.getProperty ("endSec", jobOptions.endSec);
        }
    }
    state.jobOptions = jobOptions;
    state.jobSurface = command.fromLab ? "lab" : (command.fromPlay ? "play" : "kiln");
    unfetched.clear(); // the previous job's results are no longer awaited
    if (kiln && command.useOptions && hooks.commitDraft)
        hooks.commitDraft (command);

    state.notice.clear();
    state.jobActive = true;
    state.submissionUnknown = false;
    state.status = "Submitting";
    state.jobState = "submitting";
    state.jobId.clear();
    publish();
    writeNow();

    if (!textOperation)
    {
        const bool unchanged =
            isSha256Hex (options.sourceSha256) && (!hooks.sourceUnchanged || hooks.sourceUnchanged (command, options));
        if (!unchanged)
        {
            state.jobActive = false;
            state.jobState = "failed";
            state.notice = command.fromLab ? "The LAB clip changed before submission. Try again."
                                           : "The source changed before submission. Choose it again.";
            generateInFlight = false;
            writeNow();
            publish();
            return;
        }
    }

    const auto reply = httpPost (http, "POST", "/v1/jobs", body, requestTimeoutMs);
    juce::String jobId;
    const auto outcome = classifySubmitReply (reply, jobId);

    if (outcome == SubmitOutcome::accepted)
    {
        state.jobId = jobId;
        state.jobState = "queued";
        state.status = "Queued";
        jobArtifacts.clear();
        firstResultArrived = false;
        pollDue = now();
        writeNow();
        publish();
        return;
    }

    state.jobActive = false;
    generateInFlight = false;
    state.submissionUnknown = outcome == SubmitOutcome::unknown;
    state.jobState = state.submissionUnknown ? "submission_unknown" : "failed";
    state.status = state.submissionUnknown ? "Submission outcome unknown. No automatic retry." : "Request rejected";
    state.notice = engineErrorText (reply);
    markDirty();
    publish();
}

void EngineClient::endJobWithoutResult (const juce::String& jobState)
{
    state.jobActive = false;
    generateInFlight = false;
    state.jobState = jobState;
}

void EngineClient::pollJob()
{
    if (!state.connected || state.jobId.isEmpty() || !state.jobActive || !ensureLease())
        return;

    const auto reply = httpGet (http, "/v1/jobs/" + state.jobId, requestTimeoutMs);
    if (reply.status == 404)
    {
        endJobWithoutResult ("lost");
        state.status = "Job is no longer available; no automatic resubmit.";
        markDirty();
        publish();
        return;
    }

    if (!reply.succeeded())
    {
        engineLost (engineErrorText (reply));
        return;
    }

    const auto job = parseJobStatusReply (reply.body);
    if (!job.known)
    {
        endJobWithoutResult ("lost");
        state.notice = "Invalid job status reply.";
        publish();
        return;
    }

    juce::StringArray untaken;
    for (const auto& id : job.artifacts)
    {
        if (exitRequested())
            return;

        if (jobArtifacts.contains (id) || untaken.contains (id))
            continue;

        if (!takeJobArtifact (id))
            untaken.add (id);

        // A lost engine has ended the job; this reply must not bring it back.
        if (!state.connected)
            return;
    }

    state.jobState = job.state;
    state.jobActive = job.state == "queued" || job.state == "running";
    state.status = job.statusText;

    if (job.state == "failed")
        state.notice = engineErrorText (errorReply (job.error));

    if (!state.jobActive)
    {
        // No later poll tries these again, so the retries do.
        unfetched = untaken;
        fetchRetriesLeft = maximumFetchRetries;
        retryDue = now() + fetchRetryDelayMs;

        generateInFlight = false;
        markDirty();
        writeNow();
    }

    pollDue = now() + 250;
    publish();
}

bool EngineClient::takeJobArtifact (const juce::String& id)
{
    LibrarySound sound;
    if (!fetchArtifact (id, sound, true))
        return false;

    const bool first = !firstResultArrived;
    firstResultArrived = true;
    jobArtifacts.add (id);

    if (state.jobSurface == "lab")
    {
        if (first)
            state.labResults.clear();
        state.labResults.add (sound);
        publish();
        return true;
    }

    if (first)
    {
        state.results.clear();
        if (autoSelect)
        {
            state.selectedId = sound.artifactId;
            state.selected = sound;
            state.reviewPending = false;
        }
        else
        {
            state.reviewPending = true;
        }
    }
    state.results.add (sound);
    markDirty();
    publish();
    return true;
}

void EngineClient::retryUnfetchedArtifacts()
{
    for (const auto& id : juce::StringArray (unfetched))
    {
        if (exitRequested())
            return;

        if (takeJobArtifact (id))
            unfetched.removeString (id);

        if (!state.connected)
            return;
    }

    if (unfetched.isEmpty())
        return;

    if (--fetchRetriesLeft > 0)
    {
        retryDue = now() + fetchRetryDelayMs;
        return;
    }

    const int missing = unfetched.size();
    unfetched.clear();
    state.notice = juce::String (missing) + (missing == 1 ? " result" : " results") +
                   " of the last generation could not be fetched from the engine.";
    publish();
}

void EngineClient::cancelJob()
{
    if (!state.connected || !state.jobActive || !isUsableJobId (state.jobId))
        return;

    const auto reply = httpPost (http, "POST", "/v1/jobs/" + state.jobId + "/cancel", object(), requestTimeoutMs);
    if (reply.succeeded())
    {
        state.status = "Cancelling";
        publish();
        pollJob();
        return;
    }

    state.notice = engineErrorText (reply);
    publish();
}

void EngineClient::runDueWork()
{
    if (state.connected && now() >= healthDue)
        checkHealth();

    if (state.connected && state.jobActive && now() >= pollDue)
        pollJob();

    if (state.connected && !state.jobActive && !unfetched.isEmpty() && now() >= retryDue)
        retryUnfetchedArtifacts();
}
} // namespace tonekiln
