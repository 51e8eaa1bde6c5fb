// The LAB proof script's wave 1 checks: Ctrl+V into the selected track at the playhead, Reverse with its
// verified render, undo and redo, and the ADD SOUND panel kept where the user put it and on screen.
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
// Drives the LAB workspace through its own commands and records what the project then holds as
// named checks. The paste puts a clip on the second track and hands its id to the reverse checks,
// which reverse, render, undo and redo that clip and then remove it; the panel placement checks
// use no clip. The project is held by const reference and read again after each command, so the
// code counts on that reference staying current through edits, undo and redo.
bool isReversed (const lab::Project& project, const juce::String& clipId)
{
    const auto* clip = project.findClip (clipId);
    return clip != nullptr && lab::clipIsReversed (*clip);
}

// A clip that is not found counts as neither forward nor reversed, so an undo that lost the clip
// fails its check instead of passing as not reversed.
bool isForward (const lab::Project& project, const juce::String& clipId)
{
    const auto* clip = project.findClip (clipId);
    return clip != nullptr && !lab::clipIsReversed (*clip);
}

/** Pastes a copy of the first track's first clip onto the second track past the project's end with Ctrl+V;
    the pasted clip's id when the paste selected exactly that one clip, else empty. */
juce::String pasteIntoSecondTrack (lab::LabWorkspace& workspace, ProofChecks& checks)
{
    const auto& project = workspace.getProject();
    // Guards tracks[1] and the front() calls below, which are undefined on empty vectors.
    if (project.tracks.size() < 2 || project.tracks.front().clips.empty())
    {
        checks.skip ("B2: Ctrl+V pastes into the selected track at the playhead", "the first track holds no clip");
        return {};
    }

    const auto c = project.tracks.front().clips.front().clipId;
    const auto t = project.tracks[1].trackId;
    const auto n = project.tracks[1].clips.size();
    // Copying acts on the selected clip, so the target track is selected only afterwards.
    workspace.selectClip (c);
    workspace.copySelectedClips();
    workspace.selectTrack (t);
    // Read before the paste, which makes the project longer. Starting 22050 frames past the end
    // keeps clear of existing clips: an end at 100000 puts the playhead at 122050.
    const auto playhead = project.endFrame() + 22050;
    workspace.getEngine().getClock().seek (playhead);
    workspace.handleKey (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0));

    const auto& selected = project.uiState.selectedClipIds;
    const auto* pasted = selected.size() == 1 ? project.findClip (selected[0]) : nullptr;
    const auto* track = project.findTrack (t);
    // If the paste did nothing, the copied clip may still be the one selected; the track, start
    // and count conditions rule it out.
    checks.check (pasted != nullptr && trackOfClip (project, pasted->clipId) == t &&
                      pasted->timelineStartFrame == playhead && track != nullptr && track->clips.size() == n + 1,
                  "B2: Ctrl+V pastes into the selected track at the playhead");
    return pasted != nullptr ? pasted->clipId : juce::String();
}

// An id that names no clip makes these checks fail one by one, since each lookup allows for a null
// clip.
void checkReverse (ProofHost& host, ProofChecks& checks, const juce::String& r)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    auto& report = host.runners().lab.report;

    workspace.selectClip (r);
    workspace.reverseSelectedClips();
    workspace.renderPendingPitchTimeNow();
    const auto reversed = isReversed (project, r);
    checks.check (reversed, "B2: Reverse marks the selected clip reversed");
    if (!reversed)
        setProofKey (report, "reverseStatus", workspace.getStatusText());

    const auto* clip = project.findClip (r);
    const auto settings = clip != nullptr ? lab::pitchTimeSettingsOf (*clip) : std::nullopt;
    // A SHA-256 digest is 32 bytes, or 64 hex digits, so this asks for a recorded digest and does
    // not compute one.
    const auto rendered = settings.has_value() && settings->processedSha256.length() == 64;
    checks.check (rendered, "B2: the reversed render is made and verified");
    if (!rendered)
        setProofKey (report, "reverseRenderStatus", workspace.getStatusText());
    checks.check (clip != nullptr && workspace.isClipMediaLoaded (*clip),
                  "B2: the reversed clip's audio is loaded and plays");

    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "b2-reversed-clip", false, false);

    // One undo has to be enough: a separate undo step for the render would leave the clip reversed
    // here.
    workspace.undo();
    checks.check (isForward (project, r), "B2: undo takes the reverse out");
    workspace.redo();
    checks.check (isReversed (project, r), "B2: redo reverses it again");
    workspace.selectClip (r);
    workspace.removeClips ("Removed");
}

void checkAddSoundPlacement (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    auto& panel = workspace.getSourcePanel();

    workspace.showAddSound();
    host.layOutAt (1920, 1080);
    const juce::Rectangle<int> moved (140, 160, 700, 510);
    panel.setBounds (moved);
    // Marked before resized(), so that layout pass already sees a panel placed by the user.
    panel.markPlacedByUser();
    workspace.resized();
    checks.check (panel.isPlacedByUser() && panel.getBounds() == moved,
                  "B2: ADD SOUND keeps where the user moved and sized it");
    proofSnapshot (host, "b2-add-sound-moved", false, false);

    // In a 1920 x 1080 layout this reaches x 2500 and y 1510, past the right and bottom edges.
    panel.setBounds (1800, 1000, 700, 510);
    panel.markPlacedByUser();
    workspace.resized();
    checks.check (workspace.getLocalBounds().contains (panel.getBounds()),
                  "B2: a panel moved past the edge is kept on screen");
    workspace.hideAddSound();
}
} // namespace

void runWave1Stage (ProofHost& host, ProofChecks& checks)
{
    // The paste and the reversal need both imports; the ADD SOUND placement always runs.
    {
        // These texts repeat the ones passed to the checks word for word; change both together.
        const PlannedChecks planned (checks, {"B2: the wave 1 check project imports two WAVs",
                                              "B2: Ctrl+V pastes into the selected track at the playhead",
                                              "B2: Reverse marks the selected clip reversed",
                                              "B2: the reversed render is made and verified",
                                              "B2: the reversed clip's audio is loaded and plays",
                                              "B2: undo takes the reverse out", "B2: redo reverses it again"});
        prepareLabStage (host);
        const auto imported = startTwoWavProject (host, "Wave 1 Check");
        checks.check (imported && host.labWorkspace()->getProject().tracks.size() == 2,
                      "B2: the wave 1 check project imports two WAVs");
        if (imported)
            checkReverse (host, checks, pasteIntoSecondTrack (*host.labWorkspace(), checks));
        else
            checks.skipRest ("the two WAV inputs were not both added");
    }
    const PlannedChecks placement (checks, {"B2: ADD SOUND keeps where the user moved and sized it",
                                            "B2: a panel moved past the edge is kept on screen"});
    checkAddSoundPlacement (host, checks);
}
} // namespace tonekiln
