/*
 * Wires the connection, artifact cache, Library and jobs to one shared state, and sets the order
 * in which they run on connecting and on each round of due work.
 */
#include "engine/EngineClient.h"

namespace tonekiln
{
EngineClient::EngineClient (const juce::File& stateFolder, const juce::String& id, EngineClientHooks h)
    : EngineClient (stateFolder, id, std::move (h), ownState)
{
}

// The loss callback reaches jobs, which is constructed after the connection, so it must not run
// before this constructor has finished.
EngineClient::EngineClient (const juce::File& stateFolder, const juce::String& id, EngineClientHooks h,
                            EngineClientState& shared)
    : state (shared), hooks (std::move (h)), connection (state, signals, id, [this] { jobs.forgetAfterLoss(); }),
      artifacts (state, connection, stateFolder.getChildFile ("cache"), keptRecords),
      library (state, signals, connection, artifacts, jobArtifacts),
      jobs (state, signals, connection, artifacts, jobArtifacts, generateInFlight, autoSelect)
{
}

void EngineClient::connect()
{
    if (!connection.connect())
        return;

    library.refreshLibrary();
    if (state.selectedId.isNotEmpty())
        library.retrieveSound (state.selectedId, false);
    signals.markDirty();
    signals.publish();
}

void EngineClient::runDueWork()
{
    // Health goes first, so the jobs run with the connection state it leaves behind.
    if (state.connected && signals.now() >= connection.healthDueTime())
        connection.checkHealth();

    jobs.runDueWork();
}
} // namespace tonekiln
