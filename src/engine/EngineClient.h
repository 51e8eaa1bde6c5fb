#pragma once

// The session worker's side of the sound engine: connect, lease and health, artifacts and the audio
// cache, keep, Library, retrieve and bounce, and generation jobs. Every call blocks the calling thread
// (the session worker) on its requests. What it knows lives in `state`, whose fields carry the names
// of the session snapshot; the worker publishes through the hooks.

#include "base/HexIds.h"
#include "engine/BounceRequest.h"
#include "engine/GenerationOptions.h"
#include "engine/GenerationSource.h"
#include "engine/HttpEndpoint.h"
#include "engine/HttpResponse.h"
#include "engine/LibraryBounceOutcome.h"
#include "engine/LibrarySound.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>

namespace tonekiln
{
/** The engine-facing part of the session snapshot. */
struct EngineClientState
{
    bool connected = false;
    bool ready = false;
    bool jobActive = false;
    bool submissionUnknown = false;
    bool keeping = false;
    bool reviewPending = false;
    bool fixedLoopLength = false;
    bool musicAvailable = false;
    LibrarySound selected;
    juce::String jobSurface{"kiln"};
    juce::String status;
    juce::String notice;
    juce::String jobId;
    juce::String jobState;
    juce::String selectedId;
    juce::Array<LibrarySound> results;
    juce::Array<LibrarySound> library;
    juce::Array<LibrarySound> labResults;
    LibraryBounceOutcome bounceOutcome;
    GenerationOptions jobOptions;
    GenerationSource jobSource;
    juce::StringArray profiles;
};

/** One generate command as the facade posts it; neither screen flag means KILN. */
struct GenerateCommand
{
    juce::String prompt;
    double durationSec = 4.0;
    int variants = 4;
    GenerationOptions options;
    bool useOptions = false;
    bool fromPlay = false;
    bool fromLab = false;
};

/** What the client asks of the session around it. Every hook may be left empty. */
struct EngineClientHooks
{
    std::function<void()> publish;
    std::function<void()> markSessionDirty; // write the session file 500 ms later
    std::function<void()> writeSessionNow;
    std::function<bool()> shouldExit; // the worker thread was asked to stop
    std::function<double()> clock;    // milliseconds; the high-resolution counter when empty

    /** A KILN command with options: they become the KILN draft at once. */
    std::function<void (const GenerateCommand&, const GenerationOptions&)> adoptDraft;
    /** Source operations: prepares the LAB clip or the KILN source, may fill the options' source
        fields; returns the notice of a failure, or empty. Without the hook the options' source is used. */
    std::function<juce::String (const GenerateCommand&, GenerationOptions&, GenerationSource&)> prepareSource;
    /** Stores the PLAY recipe or the KILN prompt, length and count. */
    std::function<void (const GenerateCommand&, const GenerationOptions&)> rememberRecipe;
    /** A KILN command with options, at the commit: the source goes into the draft, the draft is stored. */
    std::function<void (const GenerateCommand&)> commitDraft;
    /** Source operations, right before sending: the source file still passes inspection with the
        options' SHA-256. On false the hook marks a KILN source invalid. */
    std::function<bool (const GenerateCommand&, const GenerationOptions&)> sourceUnchanged;
};

class EngineClient
{
public:
    /** The client id is this run's 32 lower-case hex digits; the audio cache lives in the state folder's
        "cache" folder. */
    EngineClient (const juce::File& stateFolder, const juce::String& clientId, EngineClientHooks hooks);

    EngineClientState state;
    std::map<juce::String, juce::var> keptRecords; // artifact id -> record exactly as last received
    juce::StringArray jobArtifacts;                // ids already taken from the current job
    std::atomic<bool> generateInFlight{false};     // set by the posting side, cleared here
    std::atomic<bool> autoSelect{false};

    void connect();
    bool ensureLease();
    void checkHealth();
    void engineLost (const juce::String& reason);
    /** The exit path's last request: releases the lease when connected. */
    void releaseLease();

    bool fetchArtifact (const juce::String& artifactId, LibrarySound& sound, bool downloadAudio);
    bool ensureLocalAudio (LibrarySound& sound);
    void updateSoundCopies (const LibrarySound& sound);
    /** The first sound with the id in the results, the Library, the LAB results, then the selection. */
    std::optional<LibrarySound> findSound (const juce::String& artifactId) const;
    juce::File cacheFileFor (const juce::String& artifactId) const;

    void keepSound (const juce::String& artifactId);
    void refreshLibrary();
    void retrieveSound (const juce::String& artifactId);
    void bounceToLibrary (const BounceCommand& command);

    void generate (const GenerateCommand& command);
    void pollJob();
    void cancelJob();

    /** The listed ids of the last finished job that could not be fetched yet; retried a few times. */
    const juce::StringArray& unfetchedArtifacts() const noexcept { return unfetched; }

    /** Runs the health check, the job poll and the retries of unfetched results when they are due. */
    void runDueWork();

    /** Every request of this client obeys the switch (the worker's shutdown throws it). */
    void setAbort (HttpAbort* abort) noexcept { http.setAbort (abort); }

    const HttpEndpoint& endpoint() const noexcept { return http; }
    const juce::String& engineInstanceId() const noexcept { return instanceId; }
    const juce::String& currentLeaseId() const noexcept { return leaseId; }
    double healthDueTime() const noexcept { return healthDue; }
    double pollDueTime() const noexcept { return pollDue; }

private:
    void publish();
    void markDirty();
    void writeNow();
    bool exitRequested() const;
    double now() const;
    void dropLease();
    bool leaseStep (bool mayRetry);
    void endJobWithoutResult (const juce::String& jobState);
    bool takeJobArtifact (const juce::String& artifactId);
    void retryUnfetchedArtifacts();

    juce::File cacheFolder;
    juce::String clientId;
    EngineClientHooks hooks;
    HttpEndpoint http;
    juce::String engineBase, engineToken, instanceId;
    juce::String leaseId, sessionToken;
    double leaseDue = 0, healthDue = 0, pollDue = 0, retryDue = 0;
    bool firstResultArrived = false;
    juce::StringArray unfetched;
    int fetchRetriesLeft = 0;
};
} // namespace tonekiln
