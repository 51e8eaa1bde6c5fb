#pragma once

// The session worker's side of the sound engine: connect, lease and health (EngineConnection),
// artifacts and the audio cache (ArtifactCache), keep, Library, retrieve and bounce (EngineLibrary),
// and generation jobs (EngineJobs). Every call blocks the calling thread (the session worker) on its
// requests. What it knows lives in `state`, the session's own state when the session hands it one;
// the worker publishes through the hooks.

#include "base/HexIds.h"
#include "engine/BounceRequest.h"
#include "engine/EngineClientHooks.h"
#include "engine/EngineClientState.h"
#include "engine/EngineJobs.h"
#include "engine/EngineLibrary.h"
#include "engine/HttpEndpoint.h"

#include <atomic>
#include <map>
#include <optional>

namespace tonekiln
{
class EngineClient
{
    EngineClientState ownState; // used when no state is handed in

public:
    /** The client id is this run's 32 lower-case hex digits; the audio cache lives in the state folder's
        "cache" folder. The client keeps its own state. */
    EngineClient (const juce::File& stateFolder, const juce::String& clientId, EngineClientHooks hooks);

    /** As above, writing into the caller's state, which must outlive the client. */
    EngineClient (const juce::File& stateFolder, const juce::String& clientId, EngineClientHooks hooks,
                  EngineClientState& sharedState);

    EngineClient (const EngineClient&) = delete;
    EngineClient& operator= (const EngineClient&) = delete;

    EngineClientState& state;
    std::map<juce::String, juce::var> keptRecords; // artifact id -> record exactly as last received
    juce::StringArray jobArtifacts;                // ids already taken from the current job
    std::atomic<bool> generateInFlight{false};     // set by the posting side, cleared here
    std::atomic<bool> autoSelect{false};

    void connect();
    bool ensureLease() { return connection.ensureLease(); }
    void checkHealth() { connection.checkHealth(); }
    void engineLost (const juce::String& reason) { connection.engineLost (reason); }
    /** The exit path's last request: releases the lease when connected. */
    void releaseLease() { connection.releaseLease(); }

    bool fetchArtifact (const juce::String& artifactId, LibrarySound& sound, bool downloadAudio)
    {
        return artifacts.fetchArtifact (artifactId, sound, downloadAudio);
    }
    bool ensureLocalAudio (LibrarySound& sound) { return artifacts.ensureLocalAudio (sound); }
    void updateSoundCopies (const LibrarySound& sound) { tonekiln::updateSoundCopies (state, sound); }
    /** The first sound with the id in the results, the Library, the LAB results, then the selection. */
    std::optional<LibrarySound> findSound (const juce::String& artifactId) const
    {
        return tonekiln::findSound (state, artifactId);
    }
    /** The sound its kept record describes, with local audio; none when that fails. */
    std::optional<LibrarySound> soundFromRecord (const juce::String& artifactId)
    {
        return artifacts.soundFromRecord (artifactId);
    }
    juce::File cacheFileFor (const juce::String& artifactId) const { return artifacts.cacheFileFor (artifactId); }

    void keepSound (const juce::String& artifactId) { library.keepSound (artifactId); }
    void refreshLibrary() { library.refreshLibrary(); }
    void retrieveSound (const juce::String& artifactId) { library.retrieveSound (artifactId); }
    void bounceToLibrary (const BounceCommand& command) { library.bounceToLibrary (command); }

    void generate (const GenerateCommand& command) { jobs.generate (command); }
    void pollJob() { jobs.pollJob(); }
    void cancelJob() { jobs.cancelJob(); }

    /** The listed ids of the last finished job that could not be fetched yet; retried a few times. */
    const juce::StringArray& unfetchedArtifacts() const noexcept { return jobs.unfetchedArtifacts(); }

    /** Runs the health check, the job poll and the retries of unfetched results when they are due. */
    void runDueWork();

    /** Every request of this client obeys the switch (the worker's shutdown throws it). */
    void setAbort (HttpAbort* abort) noexcept { connection.endpoint().setAbort (abort); }

    const HttpEndpoint& endpoint() const noexcept { return connection.endpoint(); }
    const juce::String& engineInstanceId() const noexcept { return connection.engineInstanceId(); }
    const juce::String& currentLeaseId() const noexcept { return connection.currentLeaseId(); }
    double healthDueTime() const noexcept { return connection.healthDueTime(); }
    double pollDueTime() const noexcept { return jobs.pollDueTime(); }

private:
    EngineClientHooks hooks;
    EngineClientSignals signals{hooks};
    EngineConnection connection;
    ArtifactCache artifacts;
    EngineLibrary library;
    EngineJobs jobs;
};
} // namespace tonekiln
