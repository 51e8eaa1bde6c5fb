// The LAB proof script's crossfade stage: an overlap made by dragging, its undo and redo, the
// diamond, the curve and its removal.
#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
// The same value as juce::ModifierKeys::leftButtonModifier.
constexpr int leftButton = 16;

// A lane past the last track gives an empty list, so callers test the size before using front().
std::vector<lab::Crossfade> crossfadesOfLane (const lab::Project& project, int lane)
{
    return lane < (int) project.tracks.size() ? lab::crossfadesOf (project.tracks[(size_t) lane])
                                              : std::vector<lab::Crossfade>();
}

// Returns a copy of the clip as it is now, so each call after an edit sees the new values. An
// unknown id gives a default clip, not an error.
lab::Clip clipOrNone (const lab::Project& project, const juce::String& clipId)
{
    const auto* found = project.findClip (clipId);
    return found != nullptr ? *found : lab::Clip();
}
} // namespace

void runCrossfadeStage (ProofHost& host, ProofChecks& checks)
{
    // Lists the same eleven texts that the checks below use. Where the stage has to stop early it
    // calls skipRest with the reason, so the remaining ones are accounted for.
    const PlannedChecks planned (
        checks,
        {"X1: a plain clip alone on its track exists", "X1: a pasted copy sits on the same lane with a gap",
         "X1: dragging a clip over another's tail on the same lane makes a crossfade of the overlap, announced",
         "X1: the crossfaded project renders", "X1: undo separates the clips exactly (fades gone)",
         "X1: redo restores the crossfade", "X1: dragging the crossfade's diamond moves it and keeps its length",
         "X1: the crossfade curve changes on both sides",
         "X1: removing the crossfade makes the clips meet at its centre", "X1: undo brings the crossfade back",
         "X1: the project validates after every crossfade edit"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    auto& timeline = workspace.getTimeline();
    auto& view = timeline.view;
    const auto rate = project.projectSampleRate;

    host.layOutAt (1920, 1080);
    workspace.showClipPanel (false);
    workspace.renderPendingPitchTimeNow();

    juce::String a;
    auto lane = -1;
    // Looks for a lane whose only clip is plain and longer than half a second. Being alone leaves
    // room for the copy, and the length matters because the trim below keeps three quarters: more
    // than 0.375 seconds, still longer than the 0.3 second overlap.
    for (int i = 0; i < (int) project.tracks.size() && lane < 0; ++i)
        if (const auto& clips = project.tracks[(size_t) i].clips;
            clips.size() == 1 && !lab::pitchTimeSettingsOf (clips.front()).has_value() &&
            clips.front().timelineDurationFrames > rate / 2)
        {
            a = clips.front().clipId;
            lane = i;
        }
    checks.check (lane >= 0, "X1: a plain clip alone on its track exists");
    if (lane < 0)
    {
        checks.skipRest ("no track holds exactly one plain clip longer than half a second");
        return;
    }

    const auto before = clipOrNone (project, a);
    // Moves the end back by a quarter of the length. A clip from frame 0 with 88200 frames then
    // ends at 66150.
    workspace.trimClip (a, false,
                        before.timelineStartFrame + before.timelineDurationFrames - before.timelineDurationFrames / 4);
    workspace.selectClip (a);
    workspace.copySelectedClips();
    // The end is read again after the trim. With an end of 66150 at 44100 frames per second the
    // copy starts at 88200, half a second later.
    workspace.pasteClips (lane, clipOrNone (project, a).endFrame() + rate / 2);

    juce::String b;
    // The lane held only the first clip, so any other id on it belongs to the copy.
    for (const auto& clip : project.tracks[(size_t) lane].clips)
        if (clip.clipId != a)
            b = clip.clipId;
    checks.check (b.isNotEmpty() && crossfadesOfLane (project, lane).empty(),
                  "X1: a pasted copy sits on the same lane with a gap");
    if (b.isEmpty())
    {
        checks.skipRest ("the paste left no copy on the lane");
        return;
    }

    // Rendered while the clips are still apart, as the reference that the crossfaded render must
    // differ from.
    const auto apart = renderProof (host, "x1-apart.wav");
    const auto d = (juce::int64) rate * 3 / 10;
    view.viewStartFrame = 0;
    // Fits 1.3 times the time up to the copy's end into the width that remains. With 1000 pixels
    // left and an end at 4 seconds this gives 1000 / 5.2, about 192 pixels per second, so both
    // clips are in reach of the drag.
    view.pixelsPerSecond = ((double) timeline.getWidth() - 34.0 * view.scaleX - 370.0 * view.scaleX) /
                           ((double) clipOrNone (project, b).endFrame() / rate * 1.3);
    timeline.scrollToLane (lane);
    // Snapping could pull the dropped clip to another position and change the length of the
    // overlap.
    timeline.snapping.snapEnabled = false;

    const auto p = clipBodyPoint (workspace, b);
    // The way left is the gap plus the wanted overlap. A gap of 22050 frames and an overlap of
    // 13230 make 35280, or 0.8 seconds at 44100; at 200 pixels per second that is 160 pixels. It
    // uses the zoom set above, so it has to come after it.
    const auto shift =
        (float) ((double) (clipOrNone (project, b).timelineStartFrame + d - clipOrNone (project, a).endFrame()) / rate *
                 view.pixelsPerSecond);
    proofGesture (host, p, {p.translated (-20.0f, 0.0f), p.translated (-shift, 0.0f)}, leftButton);

    auto fades = crossfadesOfLane (project, lane);
    // The overlap must equal both fades exactly, but may miss the wanted length by less than a
    // fiftieth of a second, 882 frames at 44100, because the drag works in pixels.
    const auto made = fades.size() == 1 && fades.front().outgoingClipId == a && fades.front().incomingClipId == b &&
                      fades.front().lengthFrames == clipOrNone (project, a).fadeOutFrames &&
                      fades.front().lengthFrames == clipOrNone (project, b).fadeInFrames &&
                      std::abs (fades.front().lengthFrames - d) < rate / 50 &&
                      workspace.getStatusText().startsWith ("Crossfaded");
    checks.check (made, "X1: dragging a clip over another's tail on the same lane makes a crossfade of the overlap, "
                        "announced");
    const auto crossfaded = renderProof (host, "x1-crossfade.wav");
    checks.check (apart.ok && crossfaded.ok && crossfaded.sha256 != apart.sha256, "X1: the crossfaded project renders",
                  renderErrors ({&apart, &crossfaded}));
    if (!made)
    {
        checks.skipRest ("the drag made no crossfade of the overlap");
        return;
    }

    // Copied out because fades is read again after the diamond has been dragged.
    const auto lx = fades.front().lengthFrames, sx = fades.front().startFrame;
    workspace.undo();
    checks.check (crossfadesOfLane (project, lane).empty() && clipOrNone (project, a).fadeOutFrames == 0 &&
                      clipOrNone (project, b).fadeInFrames == 0,
                  "X1: undo separates the clips exactly (fades gone)");
    workspace.redo();
    checks.check (crossfadesOfLane (project, lane).size() == 1, "X1: redo restores the crossfade");

    // The press goes to the centre of the overlap, 15 pixels above the lane's bottom edge. The
    // drag runs 20 pixels to the right, so the crossfade must start later with its length
    // unchanged.
    const juce::Point<float> diamond (view.sampleToX (sx + lx / 2), view.laneTop (lane) + view.laneHeight() - 15.0f);
    proofGesture (host, diamond, {diamond.translated (10.0f, 0.0f), diamond.translated (20.0f, 0.0f)}, leftButton);
    fades = crossfadesOfLane (project, lane);
    checks.check (fades.size() == 1 && fades.front().lengthFrames == lx && fades.front().startFrame > sx,
                  "X1: dragging the crossfade's diamond moves it and keeps its length");

    const auto curved = workspace.setCrossfadeCurve (a, b, "linear");
    checks.check (curved && clipOrNone (project, a).fadeCurve == "linear" &&
                      clipOrNone (project, b).fadeCurve == "linear",
                  "X1: the crossfade curve changes on both sides");

    // Read again, since the diamond drag moved the start that the picture below is framed around.
    fades = crossfadesOfLane (project, lane);
    const auto start = fades.empty() ? (juce::int64) 0 : fades.front().startFrame;
    // Six overlap lengths now fill the width and the view starts two lengths early, so the
    // crossfade lies between one third and one half of the way across. The start is held at 0 for
    // a crossfade near the beginning.
    view.pixelsPerSecond =
        ((double) timeline.getWidth() - 34.0 * view.scaleX - 370.0 * view.scaleX) / ((double) lx / rate * 6.0);
    view.viewStartFrame = std::max ((juce::int64) 0, start - 2 * lx);
    timeline.repaint();
    proofSnapshot (host, "lab-x1-crossfade", false, false);

    const auto removed = workspace.removeCrossfade (a, b);
    // Both ends must be the same frame: one frame apart would leave a gap or an overlap.
    checks.check (removed && crossfadesOfLane (project, lane).empty() &&
                      clipOrNone (project, a).endFrame() == clipOrNone (project, b).timelineStartFrame,
                  "X1: removing the crossfade makes the clips meet at its centre");
    // Takes back the removal only, so the project that is validated next contains the crossfade
    // again.
    workspace.undo();
    checks.check (crossfadesOfLane (project, lane).size() == 1, "X1: undo brings the crossfade back");
    juce::String error;
    checks.check (project.validate (error), "X1: the project validates after every crossfade edit");
}
} // namespace tonekiln
