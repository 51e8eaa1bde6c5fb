#pragma once

// The engine client's generation jobs: submitting a generate command, polling the job and taking its
// verified results into the KILN/PLAY or the LAB results, cancelling, and the bounded retries of
// results a finished job could not hand over. Blocks the session worker on its requests.

#include "engine/ArtifactCache.h"
#include "engine/GenerateCommand.h"

#include <atomic>

namespace tonekiln
{
class EngineJobs
{
public:
    /** `jobArtifacts` collects the ids taken from the current job; `generateInFlight` is cleared when a
        generate ends; `autoSelect` makes the first result the selection. */
    EngineJobs (EngineClientState& state, const EngineClientSignals& signals, EngineConnection& connection,
                ArtifactCache& artifacts, juce::StringArray& jobArtifacts, std::atomic<bool>& generateInFlight,
                const std::atomic<bool>& autoSelect);

    void generate (const GenerateCommand& command);
    void pollJob();
    void cancelJob();

    /** The job poll and the retries of unfetched results, when they are due. */
    void runDueWork();

    /** The engine was lost: an active job is lost with it and no result is awaited any more. */
    void forgetAfterLoss();

    const juce::StringArray& unfetchedArtifacts() const noexcept { return unfetched; }
    double pollDueTime() const noexcept { return pollDue; }

private:
    void endJobWithoutResult (const juce::String& jobState);
    bool takeJobArtifact (const juce::String& artifactId);
    void retryUnfetchedArtifacts();

    EngineClientState& state;
    const EngineClientSignals& signals;
    EngineConnection& connection;
    ArtifactCache& artifacts;
    juce::StringArray& jobArtifacts;
    std::atomic<bool>& generateInFlight;
    const std::atomic<bool>& autoSelect;

    double pollDue = 0, retryDue = 0;
    bool firstResultArrived = false;
    juce::StringArray unfetched;
    int fetchRetriesLeft = 0;
};
} // namespace tonekiln
