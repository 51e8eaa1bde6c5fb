/*
 * Takes one sound through the LAB with the real engine: generate, review, add as a track, bounce.
 * It is a state machine that is called repeatedly; each call runs the current step once, and a
 * step that is still waiting returns without changing state.step. Everything carried between calls
 * lives in host.runners().engine, where startMs and step 1 must be set before the first call.
 * Failed expectations gather in state.failures without stopping the run, while fatal cases go
 * straight to finishEngineProof, which writes the report and quits.
 */
#include "proof/LabEngineProof.h"

#include "base/RuntimeConfig.h"
#include "engine/CachedWavCheck.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/AddSoundControls.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"
#include "proof/RenderProjectToFile.h"

namespace tonekiln
{
namespace
{
// Ten minutes for the whole proof, and 15 seconds for the track to appear after the press.
constexpr double deadlineMs = 600000.0;
constexpr double addWaitMs = 15000.0;

/** Step 1: waits for the engine, records what must stay untouched and prepares the LAB. */
void startEngineProof (ProofHost& host)
{
    auto& state = host.runners().engine;
    // All three variables must be set, otherwise the proof ends before it touches the session or a
    // project.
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
    // The step stays at 1, so the next call tries again until the deadline.
    if (!session.ready)
        return;

    state.folder.createDirectory();
    state.report = newProofObject();
    // The baseline for later: step 2 compares the KILN candidates, selection and prompt with it,
    // step 3 the Library count.
    state.kilnCandidateIds.clear();
    for (const auto& sound : session.results)
        state.kilnCandidateIds.add (sound.artifactId);
    state.selectedId = session.selectedId;
    state.kilnPrompt = session.prompt;
    state.libraryCount = (int) session.library.size();

    host.switchMode (ProofMode::lab);
    host.layOutAt (1920, 1080);
    auto& workspace = *host.labWorkspace();
    workspace.newProject ("Engine Create");
    // One second at 44.1 kHz. The added clip must start at this frame, even though the playhead is
    // moved again before the add.
    workspace.getEngine().getClock().seek (44100);

    workspace.showAddSound();
    auto& panel = workspace.getSourcePanel();
    putAddSoundPrompt (panel, "short metallic impact with a dark tail");
    // Step 2 waits for exactly two candidates, so this number and the test there must change
    // together.
    if (auto* candidates = titledChild<juce::ComboBox> (panel, "Candidates"))
        candidates->setSelectedId (2, juce::dontSendNotification);
    if (auto* duration = titledChild<juce::TextEditor> (panel, "Duration in seconds"))
        duration->setText ("2.0", juce::dontSendNotification);

    engineProofSnapshot (host, "lab-engine-create");
    panel.generateClicked();
    state.step = 2;
}

/** Step 2: waits for the two candidates, checks them and presses ADD AS TRACK on the first. */
void reviewEngineCandidates (ProofHost& host)
{
    auto& state = host.runners().engine;
    const auto& session = host.session();
    const auto labJob = session.jobSurface == "lab";
    // A job can succeed and still leave no audio here. That case is recognised by the wording of
    // the notice, so if the wording changes, this step waits until the deadline instead.
    const auto fetchGaveUp = labJob && !session.jobActive && session.jobState == "succeeded" &&
                             session.notice.contains ("could not be fetched");
    if (labJob && (session.jobState == "failed" || session.submissionUnknown || fetchGaveUp))
    {
        finishEngineProof (host, false, "LAB generation failed: " + session.notice);
        return;
    }
    if (!labJob || session.jobActive || session.jobState != "succeeded")
        return;
    auto& workspace = *host.labWorkspace();
    // The job may be done before both candidates have reached the workspace, so this too is a wait
    // and not a failure.
    if (workspace.getCandidateSources().size() != 2)
        return;

    workspace.hideAddSound();
    engineProofSnapshot (host, "lab-engine-review");

    juce::StringArray kilnIds;
    for (const auto& sound : session.results)
        kilnIds.add (sound.artifactId);
    // The ID lists are compared in order, so reordered KILN results count as a change as well.
    if (kilnIds != state.kilnCandidateIds || session.selectedId != state.selectedId ||
        session.prompt != state.kilnPrompt)
        state.failures.add ("LAB generation left KILN candidates, selection and prompt untouched");

    for (const auto& result : session.labResults)
    {
        juce::String error;
        if (!result.audioReady || result.kept || !verifyCachedWav (result.file, result.artifactId, error))
            state.failures.add ("LAB candidate is a verified, unkept engine WAV");
    }

    // Counted before the press, because step 3 recognises the new track by a higher count.
    state.trackCountBeforeAdd = (int) workspace.getProject().tracks.size();
    // Moves the playhead off frame 44100, so a clip placed at the current playhead instead of the
    // captured one would start at 0 and be noticed.
    workspace.getEngine().getClock().seek (0);
    pressReviewShelfAdd (workspace.getReviewShelf(), 0);
    state.addClickMs = proofNowMs();
    state.step = 3;
}

bool placedAtGeneratePlayhead (lab::LabWorkspace& workspace, const juce::String& artifactId)
{
    const auto& project = workspace.getProject();
    if (project.tracks.empty() || project.tracks.back().clips.empty())
        return false;
    // An added track is expected at the end of the list, so its first clip is the one examined.
    const auto& clip = project.tracks.back().clips.front();
    const auto* asset = project.findAsset (clip.assetSha256);
    if (clip.timelineStartFrame != 44100 || asset == nullptr)
        return false;
    const auto kept = asset->provenanceExtras.getProperty ("kept", {});
    // "kept" must be present and a real false: a missing property is not a bool and fails the
    // test.
    return workspace.getProjectFolder().getChildFile (asset->path).existsAsFile() &&
           asset->kind == "tonekiln-artifact" && asset->artifactId == artifactId && kept.isBool() && !(bool) kept;
}

/** Step 3: waits for the added track, then checks its clip, the bounce and the Library. */
void checkAddedTrack (ProofHost& host)
{
    auto& state = host.runners().engine;
    const auto& session = host.session();
    auto& workspace = *host.labWorkspace();
    const auto added = (int) workspace.getProject().tracks.size() > state.trackCountBeforeAdd;
    // Waits up to 15 s. After that the step goes on, records the missing track as a failure and
    // still makes the bounce and the report.
    if (!added && proofNowMs() - state.addClickMs < addWaitMs)
        return;

    const auto firstId = session.labResults.empty() ? juce::String() : session.labResults.front().artifactId;
    if (!added || !placedAtGeneratePlayhead (workspace, firstId))
        state.failures.add ("ADD AS TRACK placed candidate A at the playhead captured at Generate (1.000 s), with "
                            "its artifact ID, not kept");

    const auto renders = workspace.getProjectFolder().getChildFile ("renders");
    renders.createDirectory();
    const auto bounce = renderProjectToFile (workspace, renders.getChildFile ("engine-create.wav"));
    // Written as a negated comparison so that a NaN peak fails too. The threshold of 0.0001 is -80
    // dB relative to 1.0.
    if (!bounce.ok || !(bounce.peak > 1.0e-4))
        state.failures.add ("the generated clip plays in the mix and bounces with audible signal");
    if ((int) session.library.size() != state.libraryCount)
        state.failures.add ("no Library change (nothing kept)");

    juce::Array<juce::var> ids;
    for (const auto& result : session.labResults)
        ids.add (result.artifactId);
    setProofKey (state.report, "candidateIds", ids);
    setProofKey (state.report, "bounceSha256", bounce.sha256);
    setProofKey (state.report, "bouncePeak", bounce.peak);
    workspace.getTimeline().zoomToFit();
    engineProofSnapshot (host, "lab-engine-added");
    // The true says only that the sequence was completed; failures collected on the way still turn
    // the result into a fail.
    finishEngineProof (host, true, "CREATE -> REVIEW -> ADD AS TRACK through the GUI and the engine");
}
} // namespace

void engineProofSnapshot (ProofHost& host, const juce::String& prefix)
{
    sizedSnapshots (host, host.runners().engine.folder, prefix, {{1920, 1080}, {1280, 800}});
}

void finishEngineProof (ProofHost& host, bool passed, const juce::String& message)
{
    auto& state = host.runners().engine;
    // If the deadline passes while the session is not yet ready, step 1 has not created the
    // report.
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

    // No step has the number 0, so none runs again while the application is quitting.
    state.step = 0;
    if (!allPassed)
        host.setExitCode (1);
    host.quit();
}

void runLabEngineProof (ProofHost& host)
{
    auto& state = host.runners().engine;
    // Tested before the step is chosen, so it limits every wait above, whichever step is current.
    if (proofNowMs() - state.startMs > deadlineMs)
    {
        finishEngineProof (host, false,
                           "Deadline exceeded at step " + juce::String (state.step) + ": " + host.session().status);
        return;
    }

    if (state.step == 1)
        startEngineProof (host);
    else if (state.step == 2)
        reviewEngineCandidates (host);
    else if (state.step == 3)
        checkAddedTrack (host);
}
} // namespace tonekiln
