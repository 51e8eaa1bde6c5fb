/*
 * Drives the LAB workspace through two projects and collects the text of each expectation that
 * does not hold. The run writes the source WAVs first, then works through a two-clip project
 * (gestures, save, reopen, two bounces), then builds a five-lane project, bounces it and leaves it
 * playing. Order matters, because positions, selection and revision numbers expected by one check
 * are left behind by the steps before it. The results for later stages sit in host.runners().lab,
 * while a LabProofChecks object gathers failures in its own copy until they are written back. An
 * unrecoverable step calls failLabProof and returns before playback starts.
 */
#include "proof/LabProof.h"

#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "base/Sha256OfFile.h"
#include "lab/model/ProjectFile.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/FailLabProof.h"
#include "proof/ProofFiles.h"
#include "proof/ProofFixtures.h"
#include "proof/ProofHost.h"
#include "proof/ProofMouseEvent.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"
#include "proof/RenderProjectToFile.h"

namespace tonekiln
{
// Takes a copy of the failure texts, so what check adds stays invisible to the host until the list
// is written back.
LabProofChecks::LabProofChecks (ProofHost& h) : host (h), failures (h.runners().lab.failures) {}

// Only a failure leaves a trace. A passing check adds nothing, which is why the number of checks
// has to be kept separately by hand.
void LabProofChecks::check (bool passed, const juce::String& text)
{
    if (!passed)
        failures.add (text);
}

void LabProofChecks::store (int checksAdded)
{
    // Replaces the list instead of appending, since the copy already began with the earlier texts;
    // appending would repeat them. The count is added to, because it is not copied in.
    host.runners().lab.failures = failures;
    host.runners().lab.checkCount += checksAdded;
}

void proofTimelineGesture (ProofHost& host, juce::Point<float> from, juce::Point<float> to)
{
    auto& timeline = host.labWorkspace()->getTimeline();
    // An exact comparison: equal points make a click, which sends a press and a release with no
    // drag event between them.
    const auto moved = from != to;
    timeline.mouseDown (makeProofMouseEvent (timeline, from, from, false));
    if (moved)
    {
        // Two drag events, so the handlers see a movement in progress before the final position.
        // From (100, 50) to (200, 50) they get (150, 50) and then (200, 50), each with the press
        // point passed along.
        timeline.mouseDrag (makeProofMouseEvent (timeline, (from + to) / 2.0f, from, true));
        timeline.mouseDrag (makeProofMouseEvent (timeline, to, from, true));
    }
    timeline.mouseUp (makeProofMouseEvent (timeline, to, from, moved));
}

namespace
{
juce::File inputsFolder (ProofHost& host)
{
    return host.runners().lab.labFolder.getChildFile ("inputs");
}

bool importFixture (ProofHost& host, const juce::String& fileName, const juce::String& label, juce::int64 start,
                    juce::String& error)
{
    return host.labWorkspace()->addFileAsClip (inputsFolder (host).getChildFile (fileName), label, start, error, {});
}

/** The first clip of the track, copied; a clip start of -1 when there is none. */
lab::Clip firstClipOf (const lab::Project& project, int trackIndex)
{
    // Both tests must come before front(), which is undefined on an empty vector.
    if (trackIndex < (int) project.tracks.size() && !project.tracks[(size_t) trackIndex].clips.empty())
        return project.tracks[(size_t) trackIndex].clips.front();
    lab::Clip none;
    none.timelineStartFrame = -1;
    return none;
}

// Returns a copy, so the result keeps the clip as it was at the call while later edits change the
// project. An unknown id gives the same start of -1 as firstClipOf.
lab::Clip clipWithId (const lab::Project& project, const juce::String& clipId)
{
    if (const auto* clip = project.findClip (clipId))
        return *clip;
    lab::Clip none;
    none.timelineStartFrame = -1;
    return none;
}

// The provenance file takes the copy's name plus a suffix, which keeps the pair together:
// "two-clip-bounce.wav" and "two-clip-bounce.wav.provenance.json".
void copyRender (const lab::BounceResult& render, const juce::File& folder, const juce::String& name)
{
    render.file.copyFileTo (folder.getChildFile (name));
    render.provenance.copyFileTo (folder.getChildFile (name + ".provenance.json"));
}

/** The click, move, trim, ruler, cancel and fade checks on the two-clip project. */
void checkGestures (ProofHost& host, LabProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    auto& timeline = workspace.getTimeline();
    // A reference, so each read below sees the project as the last gesture left it. The clips a
    // and b are copies and keep the values from before the gestures, which is what the checks
    // compare against.
    const auto& project = workspace.getProject();
    const auto rate = project.projectSampleRate;
    const auto a = firstClipOf (project, 0);
    const auto b = firstClipOf (project, 1);

    // The size and zoom are set before any coordinate is worked out, because the lambdas below
    // turn frames and lanes into pixels through the current view.
    host.layOutAt (1920, 1080);
    timeline.zoomToFit();
    const auto& view = timeline.view;
    // Aims a little above the middle of the lane: with a lane 100 pixels high, 45 pixels below its
    // top.
    const auto laneY = [&] (int lane) { return view.laneTop (lane) + 0.45f * view.laneHeight(); };
    const auto x = [&] (juce::int64 frame) { return view.sampleToX (frame); };
    const auto revision = project.revision;
    const auto playhead = workspace.playheadFrame();

    const juce::Point<float> onA (x (a.timelineStartFrame + a.timelineDurationFrames / 2), laneY (0));
    proofTimelineGesture (host, onA, onA);
    checks.check (project.uiState.selectedClipIds == juce::StringArray (a.clipId) &&
                      !workspace.getEngine().getClock().isPlaying() && project.revision == revision &&
                      workspace.playheadFrame() == playhead,
                  "click on clip body selects only (no playback, seek or edit)");

    // The middle of the second clip before it moves. The cancel test further down reuses this
    // value, so it must not be recomputed after the drag.
    const auto xB = x (b.timelineStartFrame + b.timelineDurationFrames / 2);
    const auto beforeMove = project.revision;
    const auto pixelsPerSecond = view.pixelsPerSecond;
    proofTimelineGesture (host, {xB, laneY (1)}, {xB + 100.0f, laneY (1)});
    const auto movedB = clipWithId (project, b.clipId);
    // Turns the 100 pixel drag into frames. At 50 pixels per second and 44100 frames per second it
    // is 2 seconds, or 88200 frames; one frame of difference is allowed for rounding.
    const auto expectedStart = b.timelineStartFrame + std::llround (100.0 / pixelsPerSecond * rate);
    checks.check (std::abs (movedB.timelineStartFrame - expectedStart) <= 1 &&
                      movedB.sourceInFrame == b.sourceInFrame && movedB.sourceOutFrame == b.sourceOutFrame &&
                      project.revision == beforeMove + 1,
                  "dragging a clip body moves timeline start only, one revision");

    const auto beforeTrim = project.revision;
    // Two pixels inside the right edge, so the press lands on the end handle. The first clip has
    // only been clicked so far, so its copied start and length still give the true edge.
    const auto xEnd = x (a.timelineStartFrame + a.timelineDurationFrames) - 2.0f;
    proofTimelineGesture (host, {xEnd, laneY (0)}, {xEnd - 60.0f, laneY (0)});
    // Looked up again by id, since a is the copy from before the trim; the null test has to come
    // first in the check.
    const auto* trimmed = project.findClip (a.clipId);
    checks.check (trimmed != nullptr && trimmed->timelineStartFrame == a.timelineStartFrame &&
                      trimmed->sourceInFrame == a.sourceInFrame && trimmed->sourceOutFrame < a.sourceOutFrame &&
                      project.revision == beforeTrim + 1,
                  "dragging the end handle trims non-destructively, one revision");

    const auto selection = project.uiState.selectedClipIds;
    const auto beforeSeek = project.revision;
    // Aims at the two second mark. A pixel covers many frames, so the check accepts a hundredth of
    // a second either way, 441 frames at 44100.
    const juce::Point<float> onRuler (x (2 * (juce::int64) rate), 34.0f * view.scaleY + 12.0f);
    proofTimelineGesture (host, onRuler, onRuler);
    checks.check (std::abs (workspace.playheadFrame() - 2 * (juce::int64) rate) <= rate / 100 &&
                      project.uiState.selectedClipIds == selection && project.revision == beforeSeek,
                  "ruler click seeks without changing selection or the project");

    // The second clip now lies 100 pixels right of xB after the earlier drag, so the press is
    // offset by the same amount to hit its body again.
    const juce::Point<float> pressAt (xB + 100.0f, laneY (1)), dragTo (xB + 300.0f, laneY (1));
    // Sent by hand instead of through proofTimelineGesture, because the cancel must fall between
    // the drag and the release. The release still follows, to show that it does not commit the
    // cancelled move.
    timeline.mouseDown (makeProofMouseEvent (timeline, pressAt, pressAt, false));
    timeline.mouseDrag (makeProofMouseEvent (timeline, dragTo, pressAt, true));
    timeline.cancelDrag();
    timeline.mouseUp (makeProofMouseEvent (timeline, dragTo, pressAt, true));
    checks.check (clipWithId (project, b.clipId).timelineStartFrame == movedB.timelineStartFrame &&
                      project.revision == beforeSeek,
                  "Esc cancels a drag without editing");

    // These fades and the selection below have no check of their own here. They give the saved
    // project something to restore, and the comparison after reopening covers them.
    if (timeline.onSetFades)
        timeline.onSetFades (a.clipId, 0, rate / 4);
    workspace.selectClip (a.clipId);
}

// Adds one manifest entry for each file written, in fixture order, and stops at the first file
// that cannot be written.
bool writeFixtures (ProofHost& host, juce::Array<juce::var>& manifest)
{
    for (const auto& fixture : proofFixtures())
    {
        const auto file = inputsFolder (host).getChildFile (fixture.fileName);
        if (!writeFixtureWav (fixture, file))
            return false;
        auto entry = newProofObject();
        setProofKey (entry, "file", fixture.fileName);
        // Hashed straight after writing, so this is the reference that shows later whether an
        // import or edit touched the source.
        setProofKey (entry, "sha256", sha256OfFile (file));
        setProofKey (entry, "sampleRate", fixture.sampleRate);
        setProofKey (entry, "channels", fixture.channels);
        manifest.add (entry);
    }
    return true;
}

// Puts the saved file's time into the live project's document, because a different save time would
// make the two texts unequal even when all else matches.
juce::String projectJsonWithUpdatedAt (const lab::Project& project, const juce::var& updatedAt)
{
    auto document = lab::projectToJson (project);
    setProofKey (document, "updatedAt", updatedAt);
    return toJsonOneLine (document);
}

/** Steps 5 to 16: the two-clip project; false when the run ended. */
bool runTwoClipChecks (ProofHost& host, LabProofChecks& checks, const juce::Array<juce::var>& manifest)
{
    auto& workspace = *host.labWorkspace();
    const auto& labFolder = host.runners().lab.labFolder;

    workspace.newProject ("Untitled");
    proofSnapshot (host, "lab-empty", false, false);

    workspace.newProject ("Two Clip Check");
    juce::String importError;
    auto imported = importFixture (host, "metallic_hit.wav", "Metallic Hit", 0, importError);
    // Tried only after the first import worked, so importError still describes the first failure.
    if (imported)
        imported = importFixture (host, "sub_impact.wav", "Sub Impact", 33075, importError);
    checks.check (imported, "two WAVs import into separate tracks");
    // checkGestures takes its clips from tracks 0 and 1, so the run cannot go on with another
    // number of tracks.
    if (workspace.getProject().tracks.size() != 2)
    {
        failLabProof (host, "Two-clip import failed: " + importError);
        return false;
    }

    checkGestures (host, checks);
    proofSnapshot (host, "lab-two-clips", false, false);

    workspace.saveProject();
    // Kept before newProject below makes another project current, after which the workspace would
    // return that one's folder.
    const auto savedFolder = workspace.getProjectFolder();
    const auto savedJson = juce::JSON::parse (savedFolder.getChildFile ("project.json"));
    const auto renders = savedFolder.getChildFile ("renders");
    renders.createDirectory();
    const auto first = renderProjectToFile (workspace, renders.getChildFile ("proof-before-reopen.wav"));

    // Moves the workspace to a different project, so the reopen has to bring the first one back
    // from its folder.
    workspace.newProject ("Other");
    const auto reopened = workspace.openProjectAndVerifyMedia (savedFolder);
    checks.check (reopened, "saved project reopens from its package");
    const auto updatedAt = savedJson.getProperty ("updatedAt", {});
    checks.check (projectJsonWithUpdatedAt (workspace.getProject(), updatedAt) == toJsonOneLine (savedJson),
                  "reopen restores identical positions, trims, fades and selection");

    const auto second = renderProjectToFile (workspace, renders.getChildFile ("proof-after-reopen.wav"));
    // Equal hashes mean that reopening changed no byte of the render. The frame count is compared
    // as well, because two equal files could both have the wrong length.
    checks.check (first.ok && second.ok && first.sha256 == second.sha256 &&
                      first.frames == workspace.getProject().endFrame(),
                  "bounce after reopen is byte-identical with exact frame count");
    copyRender (first, labFolder, "two-clip-bounce.wav");

    auto unchanged = true;
    for (int i = 0; i < 2 && unchanged; ++i)
        unchanged = sha256OfFile (inputsFolder (host).getChildFile (manifest[i]["file"].toString())) ==
                    manifest[i]["sha256"].toString();
    checks.check (unchanged, "original source WAVs unchanged");
    return true;
}
} // namespace

void runLabProof (ProofHost& host)
{
    auto& state = host.runners().lab;
    state.labFolder.createDirectory();
    inputsFolder (host).createDirectory();

    // Stops before a fixture is written or a project is made, so a run without both variables
    // leaves no projects behind.
    if (environmentValue ("TK_LAB_ROOT").isEmpty() || environmentValue ("TK_CLIENT_STATE_DIR").isEmpty())
    {
        failLabProof (host, "Set TK_LAB_ROOT and TK_CLIENT_STATE_DIR to isolated folders.");
        return;
    }

    juce::Array<juce::var> manifest;
    if (!writeFixtures (host, manifest))
    {
        failLabProof (host, "Could not write synthetic source");
        return;
    }

    host.switchMode (ProofMode::lab);
    host.layOutAt (1920, 1080);
    LabProofChecks checks (host);
    // A false result means failLabProof has already been called, so there is nothing more to
    // report here.
    if (!runTwoClipChecks (host, checks, manifest))
        return;

    auto& workspace = *host.labWorkspace();
    workspace.newProject ("Impact Construction");
    juce::String importError;
    for (const auto& fixture : proofFixtures())
        checks.check (importFixture (host, fixture.fileName, fixture.label, fixture.startFrame, importError),
                      "five-lane import");
    if (workspace.getProject().tracks.size() != 5)
    {
        failLabProof (host, "Five-lane import failed: " + importError);
        return;
    }

    // The layout, playhead and selection are fixed before the snapshot, so the picture does not
    // depend on what the two-clip part left.
    host.layOutAt (1920, 1080);
    workspace.getEngine().getClock().seek (184338);
    workspace.selectClip (firstClipOf (workspace.getProject(), 0).clipId);
    proofSnapshot (host, "lab-five-tracks", true, false);

    auto renders = workspace.getProjectFolder().getChildFile ("renders");
    renders.createDirectory();
    const auto fiveLane = renderProjectToFile (workspace, renders.getChildFile ("five-lane.wav"));
    checks.check (fiveLane.ok && fiveLane.frames == workspace.getProject().endFrame(), "five-lane bounce");
    copyRender (fiveLane, state.labFolder, "five-lane-bounce.wav");

    workspace.saveProject();
    state.projectFolder = workspace.getProjectFolder();
    state.fiveLaneBounce = fiveLane;
    state.report = newProofObject();
    setProofKey (state.report, "sources", manifest);
    state.failures = checks.failures;
    // Set by hand: five gesture checks, five other two-clip checks, five imports and the five-lane
    // bounce make 16. Adding or removing a check above means changing this number.
    state.checkCount = 16;

    // The volume goes to zero before the transport starts, otherwise the playback would be heard.
    workspace.getEngine().setMonitorVolume (0.0f);
    auto& clock = workspace.getEngine().getClock();
    clock.seek (0);
    workspace.getEngine().resetCallbackCount();
    state.callbackBase = 0;
    // togglePlay would stop a transport that is already running, hence the test.
    if (!clock.isPlaying())
        workspace.togglePlay();
    // Taken last, because the next stage measures its wait from the start of playback.
    state.playbackStartMs = proofNowMs();
}
} // namespace tonekiln
