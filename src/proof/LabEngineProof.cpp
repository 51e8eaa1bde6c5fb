#include "proof/LabEngineProof.h"

#include "base/RuntimeConfig.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
constexpr double deadlineMs = 600000.0;

/** Step 1: waits for the engine, records what must stay untouched and prepares the LAB. */
void startEngineProof (ProofHost& host)
{
    auto& state = host.runners().engine;
    if (environmentValue ("TK_LAB_ROOT").isEmpty() || environmentValue ("TK_CLIENT_STATE_DIR").isEmpty() ||
        environmentValue ("TK_LAUNCHER_PATH").isEmpty())
    {
        state.folder.createDirectory();
        state.report = newProofObject();
        finishEngineProof (host, false,
                           "Set TK_LAB_ROOT, TK_CLIENT_STATE_DIR and TK_LAUNCHER_PATH to isolated test paths.");
        return;
    }

    const auto& session = host.session();
    if (!session.ready)
        return;

    state.folder.createDirectory();
    state.report = newProofObject();
    state.kilnCandidateIds.clear();
    for (const auto& sound : session.results)
        state.kilnCandidateIds.add (sound.artifactId);
    state.selectedId = session.selectedId;
    state.kilnPrompt = session.prompt;
    state.libraryCount = (int) session.library.size();

    host.switchMode (ProofMode::lab);
    host.layOutAt (1920, 1080);
    auto* workspace = host.labWorkspace();
    workspace->newProject ("Engine Create");
    workspace->getEngine().getClock().seek (44100);

    // CREATE, REVIEW and ADD AS TRACK are driven through the ADD SOUND panel and the REVIEW shelf of
    // the LAB; without them the round trip cannot be made as the user makes it.
    engineProofSnapshot (host, "lab-engine-create");
    finishEngineProof (host, false, "The LAB has no ADD SOUND panel to submit CREATE from.");
}
} // namespace

void engineProofSnapshot (ProofHost& host, const juce::String& prefix)
{
    sizedSnapshots (host, host.runners().engine.folder, prefix, {{1920, 1080}, {1280, 800}});
}

void finishEngineProof (ProofHost& host, bool passed, const juce::String& message)
{
    auto& state = host.runners().engine;
    if (!state.report.isObject())
        state.report = newProofObject();
    const auto allPassed = passed && state.failures.isEmpty();
    setProofKey (state.report, "passed", allPassed);
    setProofKey (state.report, "message", message);
    setProofKey (state.report, "failures", state.failures.joinIntoString ("; "));
    setProofKey (state.report, "engineStatus", host.session().status);
    setProofKey (state.report, "engineError", host.session().notice);
    setProofKey (state.report, "elapsedSec", (proofNowMs() - state.startMs) / 1000.0);
    state.folder.createDirectory();
    writeProofJson (state.folder.getChildFile ("lab-engine-proof.json"), state.report);

    state.step = 0;
    if (!allPassed)
        host.setExitCode (1);
    host.quit();
}

void runLabEngineProof (ProofHost& host)
{
    auto& state = host.runners().engine;
    if (proofNowMs() - state.startMs > deadlineMs)
    {
        finishEngineProof (host, false,
                           "Deadline exceeded at step " + juce::String (state.step) + ": " + host.session().status);
        return;
    }

    if (state.step == 1)
        startEngineProof (host);
}
} // namespace tonekiln
