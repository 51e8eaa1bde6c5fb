// The LAB proof script's tempo stage: no invented tempo, one undoable tempo revision that moves
// nothing, grid snapping on exact frames, and the loop range on the ruler.
#include "lab/model/TempoGrid.h"
#include "lab/workspace/LabWorkspace.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/timeline/TimelineDrop.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

#include <algorithm>

namespace tonekiln
{
namespace
{
// JUCE's flag for the left mouse button, with no modifier key.
constexpr int leftButton = 16;

// Asks with both the view's ruler choice and the project, since a request for bars is not enough
// while the project has no tempo.
bool barsRulerActive (lab::LabWorkspace& workspace)
{
    return lab::isBarsRulerActive (workspace.getTimeline().barsRuler, &workspace.getProject());
}

// Gives 0 without a tempo grid. This stage sets 4/4, where one bar is one whole note, so its
// callers pass bar numbers directly.
juce::int64 frameOfWholeNotes (const lab::Project& project, double wholeNotes)
{
    const auto grid = project.tempoGrid();
    return grid ? lab::framesForWholeNotes (*grid, project.projectSampleRate, wholeNotes) : 0;
}

// A line counts as clear when it is more than 16 px from the playhead and from every clip edge,
// and not too near the right border. Otherwise a snap at that line could come from one of those
// edges and prove nothing about the grid. At scale 1 and a width of 1600 px, lines from x = 1546
// on are rejected.
bool barLineIsClear (lab::LabWorkspace& workspace, int n)
{
    const auto& project = workspace.getProject();
    auto& timeline = workspace.getTimeline();
    const auto& view = timeline.view;
    const auto x = view.sampleToX (frameOfWholeNotes (project, n));
    if (x >= (float) timeline.getWidth() - 34.0f * view.scaleX - 20.0f ||
        std::abs (x - view.sampleToX (workspace.playheadFrame())) <= 16.0f)
        return false;
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            if (std::abs (x - view.sampleToX (clip.timelineStartFrame)) <= 16.0f ||
                std::abs (x - view.sampleToX (clip.endFrame())) <= 16.0f)
                return false;
    return true;
}

// Compares both ends to the frame; no stored range gives false.
bool hasRange (const lab::Project& project, juce::int64 start, juce::int64 end)
{
    return project.renderRange.has_value() && project.renderRange->startFrame == start &&
           project.renderRange->endFrame == end;
}

// An unset tempo gives false, so callers need no test of their own before it.
bool hasTempo (const lab::Project& project, double bpm)
{
    return project.tempoBpm.has_value() && std::abs (*project.tempoBpm - bpm) < 1.0e-9;
}

/** The first n in 1 to 7 whose bar lines n and n + 1 are both clear, with the two snap checks; 0 when none. */
int checkGridSnapping (ProofHost& host, ProofChecks& checks)
{
    // Besides its checks, this leaves the view zoomed, snapping on and the resolution at BAR, also
    // when it returns 0. The ruler drag in the calling stage builds on that state.
    auto& workspace = *host.labWorkspace();
    auto& timeline = workspace.getTimeline();
    auto& view = timeline.view;
    const auto& project = workspace.getProject();

    // Spreads 12 s over the usable width. A 4/4 bar at 128 BPM lasts 240 / 128 = 1.875 s, so about
    // 6.4 bars fit; with 1516 px usable, a bar is about 237 px wide.
    view.viewStartFrame = 0;
    view.pixelsPerSecond = ((double) timeline.getWidth() - 34.0 * view.scaleX - 370.0 * view.scaleX) / 12.0;
    timeline.repaint();
    timeline.snapping.snapEnabled = true;
    workspace.setGridResolution ("BAR");

    auto n = 0;
    for (int candidate = 1; candidate <= 7 && n == 0; ++candidate)
        if (barLineIsClear (workspace, candidate) && barLineIsClear (workspace, candidate + 1))
            n = candidate;
    checks.check (n > 0, "T1: two bar lines away from clip edges are visible");
    // The two snap checks need a clear line, so they are skipped by name with a reason. The 0
    // tells the caller to choose a bar itself.
    if (n == 0)
    {
        for (const auto* text :
             {"T1: snap to BAR places at the exact bar frame", "T1: snap to 1/16 places at the exact sixteenth frame"})
            checks.skip (text, "no two clear bar lines among bars 1 to 8");
        return 0;
    }

    const auto bottom = (float) timeline.getHeight() - 4.0f;
    const auto barFrame = frameOfWholeNotes (project, n);
    // The pointer is placed 5 px to the right of the line, so the exact bar frame can come from
    // snapping alone and not from the pointer position.
    const auto onBar = lab::dropTargetAt (view, timeline.snapping, {view.sampleToX (barFrame) + 5.0f, bottom}, 4410,
                                          workspace.playheadFrame());
    checks.check (onBar.startFrame == barFrame && onBar.snapLabel == "BAR",
                  "T1: snap to BAR places at the exact bar frame");

    workspace.setGridResolution ("1/16");
    // 0.1875 is 3/16, the third sixteenth after the bar line. It lies on no quarter or eighth
    // line, so a coarser grid could not give this frame. Sixteenths are only about 15 px apart at
    // this zoom, hence the smaller 1 px offset.
    const auto f16 = frameOfWholeNotes (project, n + 0.1875);
    const auto onSixteenth = lab::dropTargetAt (view, timeline.snapping, {view.sampleToX (f16) + 1.0f, bottom}, 4410,
                                                workspace.playheadFrame());
    checks.check (onSixteenth.startFrame == f16 && onSixteenth.snapLabel == "1/16",
                  "T1: snap to 1/16 places at the exact sixteenth frame");
    // Put back because the ruler drag that follows expects its ends on bar lines.
    workspace.setGridResolution ("BAR");
    return n;
}
} // namespace

// One long sequence on a project that must arrive without a tempo. It bounces first, sets 128 BPM,
// then tests undo and redo, snapping, the loop range and a reopen, each step using the state left
// by the one before. The first bounce is the reference for two later ones. At the end the tempo
// and the range stay in the project.
void runTempoStage (ProofHost& host, ProofChecks& checks)
{
    const PlannedChecks planned (
        checks, {"T1: an existing project shows tempo Not set and the time ruler (no 120 is invented)",
                 "T1: BARS without a tempo is refused with a reason",
                 "T1: setting 128 BPM is a revision and switches the ruler to bars and beats",
                 "T1: the tempo change moved no clip and the bounce is byte-identical",
                 "T1: ADD SOUND > CREATE tempo follows the project tempo",
                 "T1: the clock reads bars.beats.ticks",
                 "T1: undo restores tempo Not set",
                 "T1: redo re-applies the tempo",
                 "T1: two bar lines away from clip edges are visible",
                 "T1: snap to BAR places at the exact bar frame",
                 "T1: snap to 1/16 places at the exact sixteenth frame",
                 "T1: dragging the ruler's top strip sets the loop range on exact bar frames and turns loop on",
                 "T1: the footer says Render/Export render the loop",
                 "T1: Render with loop on renders exactly the loop range",
                 "T1: L turns loop off and keeps the range",
                 "T1: Render with loop off renders the whole project, byte-identical to before",
                 "T1: L turns loop back on",
                 "T1: P sets the loop range to the selection",
                 "T1: undo restores the previous loop range; loop on/off is view state and stays",
                 "T1: tempo, loop range, loop on and the bars ruler survive save and reopen"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    host.layOutAt (1920, 1080);
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
    host.layOutAt (1920, 1080);

    checks.check (!project.tempoBpm.has_value() && workspace.getTempoText() == "Not set" &&
                      !barsRulerActive (workspace),
                  "T1: an existing project shows tempo Not set and the time ruler (no 120 is invented)");
    // Asks for the bars ruler while no tempo is set. The ruler must stay on time, and the status
    // text must mention the tempo as the reason.
    workspace.setRulerMode (true);
    checks.check (!barsRulerActive (workspace) && workspace.getStatusText().contains ("tempo"),
                  "T1: BARS without a tempo is refused with a reason");

    // Bounce, track text and revision are all taken before the tempo edit; project is a live
    // reference, so reading it afterwards would compare the new state with itself.
    const auto a = renderProof (host, "t1-a.wav");
    const auto tracks = tracksText (project);
    const auto revision = project.revision;
    workspace.enterTempoAndMeter (128.0, 4, 4);
    checks.check (hasTempo (project, 128.0) && workspace.getTempoText() == "128 BPM" && project.revision > revision &&
                      barsRulerActive (workspace),
                  "T1: setting 128 BPM is a revision and switches the ruler to bars and beats");
    const auto b = renderProof (host, "t1-b.wav");
    // The track text shows that no clip data changed, and the equal bounces show that the sound
    // did not either.
    checks.check (tracksText (project) == tracks && sameRender (a, b),
                  "T1: the tempo change moved no clip and the bounce is byte-identical", renderErrors ({&a, &b}));
    checks.check (workspace.getSourcePanelTempoText() == "128",
                  "T1: ADD SOUND > CREATE tempo follows the project tempo");
    const auto clock = workspace.getClockText();
    checks.check (readsBarsBeatsTicks (clock), "T1: the clock reads bars.beats.ticks", "it reads " + clock.quoted());
    workspace.undo();
    checks.check (!project.tempoBpm.has_value(), "T1: undo restores tempo Not set");
    // The redo is also needed by what follows: without a tempo there is no grid, and bar positions
    // would all be frame 0.
    workspace.redo();
    checks.check (hasTempo (project, 128.0), "T1: redo re-applies the tempo");
    proofSnapshot (host, "lab-t1-bars", false, false);

    // Has to run after the redo, and before the drag that uses its zoom and BAR snapping.
    const auto n = checkGridSnapping (host, checks);

    auto& timeline = workspace.getTimeline();
    const auto& view = timeline.view;
    // With no clear pair found, bar 1 is used, so the loop checks still run.
    const auto bar = n >= 1 ? n : 1;
    const auto fa = frameOfWholeNotes (project, bar), fb = frameOfWholeNotes (project, bar + 1);
    const auto y = 34.0f * view.scaleY + 8.0f;
    const auto xa = view.sampleToX (fa), xb = view.sampleToX (fb);
    // Pressed 3 px and released 4 px to the right of their bar lines, so the exact frames fa and
    // fb can only result from snapping.
    proofGesture (host, {xa + 3.0f, y}, {{xa + 33.0f, y}, {xb + 4.0f, y}}, leftButton);
    checks.check (hasRange (project, fa, fb) && project.loopEnabled(),
                  "T1: dragging the ruler's top strip sets the loop range on exact bar frames and turns loop on");
    checks.check (workspace.getRenderScopeText().startsWith ("RENDERS LOOP"),
                  "T1: the footer says Render/Export render the loop");

    const auto loop = renderProof (host, "t1-loop.wav");
    // The bounce must be as long as the range: for bars 2 to 3 at 48000 Hz and 128 BPM, 270000 -
    // 180000 = 90000 frames.
    checks.check (loop.ok && loop.frames == fb - fa, "T1: Render with loop on renders exactly the loop range",
                  renderErrors ({&loop}));
    proofSnapshot (host, "lab-t1-loop", false, false);

    workspace.handleKey (plainProofKey ('L'));
    // The range has to outlive the switch, because the next L turns the loop on again without a
    // new drag.
    checks.check (!project.loopEnabled() && project.renderRange.has_value() &&
                      workspace.getRenderScopeText().contains ("WHOLE"),
                  "T1: L turns loop off and keeps the range");
    const auto whole = renderProof (host, "t1-whole.wav");
    // Compared with the bounce made before tempo and range existed, so neither may leave a trace
    // in the sound once the loop is off.
    checks.check (sameRender (a, whole) && whole.frames == project.endFrame(),
                  "T1: Render with loop off renders the whole project, byte-identical to before",
                  renderErrors ({&a, &whole}));
    // The undo and reopen checks below expect the loop to be on.
    workspace.handleKey (plainProofKey ('L'));
    checks.check (project.loopEnabled(), "T1: L turns loop back on");

    const auto withClips = std::find_if (project.tracks.begin(), project.tracks.end(),
                                         [] (const lab::Track& track) { return !track.clips.empty(); });
    if (withClips != project.tracks.end())
    {
        // Copied before the key press, so the new range is compared with the clip's frames as they
        // were.
        const auto clip = withClips->clips.front();
        workspace.selectClip (clip.clipId);
        workspace.handleKey (plainProofKey ('P'));
        checks.check (hasRange (project, clip.timelineStartFrame, clip.endFrame()),
                      "T1: P sets the loop range to the selection");
    }
    else
        checks.check (false, "T1: P sets the loop range to the selection", "no track holds a clip");
    workspace.undo();
    // Undo must bring back the start of the dragged range and leave the loop on, which shows that
    // the loop switch is not part of the undone edit.
    checks.check (project.renderRange.has_value() && project.renderRange->startFrame == fa && project.loopEnabled(),
                  "T1: undo restores the previous loop range; loop on/off is view state and stays");

    workspace.saveProject();
    const auto folder = workspace.getProjectFolder();
    // Opens the folder that was just saved, so the values checked next come from the stored
    // project.
    const auto reopened = workspace.openProjectAndVerifyMedia (folder);
    checks.check (reopened && hasTempo (project, 128.0) && project.renderRange.has_value() &&
                      project.renderRange->startFrame == fa && project.loopEnabled() && barsRulerActive (workspace),
                  "T1: tempo, loop range, loop on and the bars ruler survive save and reopen");
    // The loop is on at this point, so the toggle turns it off, and later bounces are not cut to
    // the range that remains stored.
    workspace.toggleLoop();
}
} // namespace tonekiln
