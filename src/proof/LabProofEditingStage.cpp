// The LAB proof script's editing checks: split, marquee, Ctrl-click, Alt-drag, paste, duplicate and
// delete, each exact and each undone exactly.
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
/** The first clip of the first single-clip track with no fades and no pitch/time settings. */
const lab::Clip* plainSingleClip (const lab::Project& project)
{
    // The result points into the project's own clip list, so a caller that goes on to edit the
    // project has to copy the clip first.
    for (const auto& track : project.tracks)
        if (track.clips.size() == 1)
        {
            const auto& clip = track.clips.front();
            if (clip.fadeInFrames == 0 && clip.fadeOutFrames == 0 && !lab::pitchTimeSettingsOf (clip).has_value())
                return &clip;
        }
    return nullptr;
}

// The index of the track in project order, or -1 when no track has the id.
int laneOfTrack (const lab::Project& project, const juce::String& trackId)
{
    for (int lane = 0; lane < (int) project.tracks.size(); ++lane)
        if (project.tracks[(size_t) lane].trackId == trackId)
            return lane;
    return -1;
}

// Raw JUCE modifier flags: the left button is 16, Ctrl adds 2 and Alt adds 4.
constexpr int leftButton = 16, ctrlClick = 18, altDrag = 20;
} // namespace

void runEditingStage (ProofHost& host, ProofChecks& checks)
{
    const PlannedChecks planned (
        checks,
        {"E1: a plain clip exists for editing checks", "split (S) adds one clip and the bounce is identical",
         "undo restores the exact pre-split graph", "redo re-applies the split", "Ctrl+Z undoes through the keyboard",
         "marquee selects every clip in the dragged rectangle", "Ctrl-click toggles a clip out of the selection",
         "Alt-drag duplicates the whole selection (originals stay)", "undo removes the duplicates exactly",
         "paste adds the copied clip", "undo removes the paste exactly", "Ctrl+D duplicates right after the selection",
         "delete removes the clip", "after every undo the graph and the bounce equal the starting point"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    auto& timeline = workspace.getTimeline();

    host.layOutAt (1920, 1080);
    timeline.zoomToFit();
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
    // Laid out a second time because closing the shelf can change the timeline's size, and the
    // gestures below are worked out from its coordinates.
    host.layOutAt (1920, 1080);

    const auto* plain = plainSingleClip (project);
    checks.check (plain != nullptr, "E1: a plain clip exists for editing checks");
    if (plain == nullptr)
    {
        checks.skipRest ("no single-clip track holds a clip without fades and pitch/time");
        return;
    }
    // Copied before the first edit, since the pointer leads into clip storage that splitting,
    // pasting and undoing can change.
    const auto p = *plain;

    // The starting graph, clip count and bounce. Each edit below is undone before the next one,
    // and the last check compares against these same values.
    const auto g0 = projectGraph (project);
    const auto n0 = clipCount (project);
    const auto h0 = renderProof (host, "e1-a.wav");

    workspace.selectClip (p.clipId);
    // A third of the way in, so the split falls inside the clip and makes unequal parts: a clip at
    // 1000 lasting 900 frames is cut at 1300.
    workspace.getEngine().getClock().seek (p.timelineStartFrame + p.timelineDurationFrames / 3);
    workspace.splitSelectedAtPlayhead();
    const auto split = renderProof (host, "e1-b.wav");
    checks.check (clipCount (project) == n0 + 1 && sameRender (h0, split),
                  "split (S) adds one clip and the bounce is identical", renderErrors ({&h0, &split}));
    workspace.undo();
    const auto undone = renderProof (host, "e1-c.wav");
    checks.check (projectGraph (project) == g0 && clipCount (project) == n0 && sameRender (h0, undone),
                  "undo restores the exact pre-split graph", renderErrors ({&h0, &undone}));
    // Puts the split back so that the key press below has something to undo.
    workspace.redo();
    checks.check (clipCount (project) == n0 + 1, "redo re-applies the split");
    workspace.handleKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    checks.check (projectGraph (project) == g0, "Ctrl+Z undoes through the keyboard");

    const auto& view = timeline.view;
    const auto s = view.scaleX;
    // The rectangle runs from 2 pixels inside the top of lane 0 to 2 pixels inside the bottom of
    // lane 1, so it reaches the clips of the first two tracks. The fixed side distances grow with
    // the view's scale.
    proofGesture (host, {370.0f * s + 2.0f, view.laneTop (0) + 2.0f},
                  {{(float) timeline.getWidth() - 34.0f * s - 2.0f, view.laneTop (1) + view.laneHeight() - 2.0f}},
                  leftButton);
    // With fewer than two tracks this is 0, and the check fails because it also needs more than
    // one selected clip.
    const auto firstTwo =
        project.tracks.size() >= 2 ? (int) (project.tracks[0].clips.size() + project.tracks[1].clips.size()) : 0;
    const auto marqueed = project.uiState.selectedClipIds.size();
    checks.check (marqueed == firstTwo && marqueed > 1, "marquee selects every clip in the dragged rectangle");

    if (!project.tracks.empty() && !project.tracks.front().clips.empty())
    {
        const auto firstId = project.tracks.front().clips.front().clipId;
        proofGesture (host, clipBodyPoint (workspace, firstId), {}, ctrlClick);
        // A live reference that shows the selection after the click, whereas marqueed is the
        // number from before it: 5 selected clips must become 4.
        const auto& selected = project.uiState.selectedClipIds;
        checks.check (selected.size() == marqueed - 1 && !selected.contains (firstId),
                      "Ctrl-click toggles a clip out of the selection");
    }
    else
        checks.check (false, "Ctrl-click toggles a clip out of the selection", "the first track holds no clip");

    // Copies, because the drag moves the selection to the duplicates and the originals' ids are
    // needed afterwards.
    const auto s0 = project.uiState.selectedClipIds;
    const auto g1 = projectGraph (project);
    const auto n1 = clipCount (project);
    if (!s0.isEmpty())
    {
        const auto at = clipBodyPoint (workspace, s0[0]);
        // Two moves of 20 pixels each to the right. With 3 of 10 clips selected the project must
        // then hold 13, with 3 selected and the first original not among them.
        proofGesture (host, at, {at.translated (20.0f, 0.0f), at.translated (40.0f, 0.0f)}, altDrag);
        const auto& selected = project.uiState.selectedClipIds;
        checks.check (clipCount (project) == n1 + s0.size() && selected.size() == s0.size() &&
                          !selected.contains (s0[0]),
                      "Alt-drag duplicates the whole selection (originals stay)");
        workspace.undo();
        checks.check (projectGraph (project) == g1, "undo removes the duplicates exactly");
    }
    else
    {
        checks.check (false, "Alt-drag duplicates the whole selection (originals stay)", "nothing is selected");
        checks.check (false, "undo removes the duplicates exactly", "nothing was duplicated");
    }

    workspace.selectClip (p.clipId);
    workspace.copySelectedClips();
    // Taken after selecting and copying, so the comparison after the undo covers the paste alone.
    const auto g2 = projectGraph (project);
    // Pasted on the clip's own lane, well past the end of the project, so it lands clear of the
    // existing clips.
    workspace.pasteClips (laneOfTrack (project, trackOfClip (project, p.clipId)), project.endFrame() + 44100);
    checks.check (clipCount (project) == n1 + 1, "paste adds the copied clip");
    workspace.undo();
    checks.check (projectGraph (project) == g2, "undo removes the paste exactly");

    workspace.selectClip (p.clipId);
    workspace.duplicateSelectedClips();
    checks.check (clipCount (project) == n1 + 1, "Ctrl+D duplicates right after the selection");
    // Brings the count back to n1, which the delete check counts down from.
    workspace.undo();

    workspace.selectClip (p.clipId);
    workspace.removeClips ("Removed");
    // The count alone would also fit the loss of another clip, so the id must be gone too.
    checks.check (clipCount (project) == n1 - 1 && project.findClip (p.clipId) == nullptr, "delete removes the clip");
    workspace.undo();

    const auto last = renderProof (host, "e1-d.wav");
    checks.check (projectGraph (project) == g0 && sameRender (h0, last),
                  "after every undo the graph and the bounce equal the starting point", renderErrors ({&h0, &last}));
    proofSnapshot (host, "lab-e1-edit", false, false);
}
} // namespace tonekiln
