// The LAB proof script's wave 3 checks: removing inserts from Channel Settings and from an effect window, the
// Alt-click split, the reverb's measured decay, the folded lower panel, the drag tile, the clip AI requests and
// replacements, the clip AI window's tempo, and TO LIBRARY.
#include "lab/model/ProjectFile.h"
#include "lab/workspace/LabWorkspace.h"
#include "lab/workspace/PromptWithTempo.h"
#include "proof/AppearanceProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace tonekiln
{
namespace
{
// Runs the LAB workspace through edits on a new two-WAV project and records the results as named
// checks. The stage function makes the project and runs the groups in order, passing track ids
// instead of pointers because edits can move the tracks. Inserts and edits carry over from group
// to group: the reverb stays on the second track, and the clip replacement counts on the first
// track still holding one clip. While requests to generate or to fill the Library are tested, the
// workspace's host callbacks are swapped for recorders and put back before those recorders go out
// of scope.
size_t insertCount (const lab::Project& project, const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    return track != nullptr ? track->inserts.size() : 0;
}

// A missing track counts as 0 clips, like an empty one. The checks compare the result with 1, so a
// lost track fails them.
size_t clipsOn (const lab::Project& project, const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    return track != nullptr ? track->clips.size() : 0;
}

// The tolerance itself is excluded, so a tolerance of 0 would reject even equal values.
bool near (double a, double b, double tolerance)
{
    return std::abs (a - b) < tolerance;
}

// Holds for 120 BPM only: a beat is 0.5 s and a quarter of it 0.125 s. 0.25 leaves no remainder
// and passes; 0.2 leaves 0.075 and fails. The small limit allows for rounding just above a
// multiple.
bool onSixteenths (double seconds)
{
    return std::fmod (seconds, 0.125) < 1.0e-9;
}

/** The frames and rate of a WAV as the basic audio formats read it; 0 frames when it cannot be read. */
std::pair<juce::int64, double> audioLength (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The caller owns the reader that createReaderFor returns. It is null for a missing file as
    // well as for an unknown format, and both end in the zero result below.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {0, 0.0};
    return {reader->lengthInSamples, reader->sampleRate};
}

/** The last request the start-generation callback was handed. */
struct GenerationRecorder
{
    // Overwritten by each request, so it has to be read before the next one is sent.
    LabGenerationRequest last;
    // Set by the first request and not cleared afterwards, so it shows that some request arrived,
    // not that the latest one did.
    bool called = false;
};

/** The four arguments of the last bounce-to-Library call. */
struct BounceRecorder
{
    // The order of these fields matters: the callback fills the struct from a braced list in the
    // order file, name, lineage, requestId.
    juce::File file;
    juce::String name;
    juce::var lineage;
    juce::String requestId;
};

/** Inserts removed by a row's x and by Delete in an effect window. */
void runInsertRemovalChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();
    const auto folder = host.runners().lab.labFolder;

    // The order of these adds is what the checks rest on: Delay is row 0 and Chorus row 1, so
    // removing row 0 must leave Chorus at the front.
    callbacks.addEffect (t0, "delay");
    callbacks.addEffect (t0, "chorus");
    workspace.openChannelSettingsFor (t0);
    auto& settings = workspace.getChannelSettings();
    // Lays out the rows for the new inserts before the picture is taken.
    settings.resized();
    snapshotComponentTo (folder, settings, "w3-insert-rows-with-remove");
    settings.getInserts().removeRow (0);
    const auto* track = project.findTrack (t0);
    checks.check (track != nullptr && track->inserts.size() == 1 && track->inserts.front().kind == "chorus",
                  "W3: the x on an insert row removes it");

    workspace.undo();
    // Looked up again because the undo may have replaced the track the old pointer referred to.
    track = project.findTrack (t0);
    checks.check (track != nullptr && track->inserts.size() == 2 && track->inserts.front().kind == "delay",
                  "W3: undo brings the removed insert back");

    // One text for three outcomes: too few inserts, no window, or the real result. Whichever path
    // is taken records this planned check once.
    const auto* deleteText = "W3: Delete in an effect window removes that effect and closes its window";
    if (insertCount (project, t0) < 2)
    {
        checks.check (false, deleteText, "the first track has no second insert");
        return;
    }
    // A copy of the id, because the insert it comes from is about to be deleted. The size test
    // above makes index 1 valid.
    const auto second = project.findTrack (t0)->inserts[1].instanceId;
    workspace.openEffectWindow (second);
    auto* window = workspace.findEffectWindow (second);
    if (window == nullptr)
    {
        checks.check (false, deleteText, "the second insert's effect window did not open");
        return;
    }
    // The key goes straight to the window, so the result does not depend on which window has the
    // keyboard focus.
    window->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    // Delete may destroy the window, so the earlier pointer is not used again. A window that is
    // gone and one that is only hidden both count as closed.
    const auto* left = workspace.findEffectWindow (second);
    checks.check (insertCount (project, t0) == 1 && (left == nullptr || !left->isVisible()), deleteText);
}

/** The Alt-click split and its undo. */
void runSplitChecks (ProofHost& host, ProofChecks& checks, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    // The insert checks leave Channel Settings open for the first track.
    workspace.closeChannelSettings();
    const auto* track = project.findTrack (t1);
    if (track == nullptr || track->clips.empty())
    {
        // Both planned checks are recorded as failures, since the undo has nothing to join without
        // a split.
        for (const auto* text : {"W3: Alt-click splits the clip at the pointer", "W3: undo joins it again"})
            checks.check (false, text, "the second track holds no clip");
        return;
    }
    // A copy of the whole clip, so its id and start stay readable after the split has changed the
    // track's list.
    const auto s = track->clips.front();
    // The split point is 11025 frames into the clip, so the clip has to be longer than that. A
    // clip starting at 22050 is cut at 33075.
    const auto at = s.timelineStartFrame + 11025;
    workspace.splitClipAt (s.clipId, at);
    track = project.findTrack (t1);
    // Expects the right-hand part directly after the left one in the track's list, starting
    // exactly at the split frame.
    checks.check (track != nullptr && track->clips.size() == 2 && track->clips[1].timelineStartFrame == at,
                  "W3: Alt-click splits the clip at the pointer");
    workspace.undo();
    checks.check (clipsOn (project, t1) == 1, "W3: undo joins it again");
}

/** A reverb on T1 and the decay its editor measures. */
void runReverbCheck (ProofHost& host, ProofChecks& checks, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    callbacks.addEffect (t1, "reverb");
    const auto* track = project.findTrack (t1);
    // back() is the insert just added. The id is empty when the track is missing or has no insert.
    const auto reverbId =
        track != nullptr && !track->inserts.empty() ? track->inserts.back().instanceId : juce::String();
    callbacks.effectParameterChanged (reverbId, "size", 0.8, true);
    workspace.openEffectWindow (reverbId);
    auto* editor = workspace.findEffectEditor (reverbId);
    std::vector<float> curve;
    if (editor != nullptr)
    {
        // The decay is rendered on the spot, because the curve is read in the next statement and
        // must already be there.
        editor->getPlot().renderDecayNow();
        curve = editor->getPlot().decayCurve();
        snapshotComponentTo (host.runners().lab.labFolder, *editor, "w3-reverb-editor");
    }
    // The curve must end more than 20 below its highest point: a peak of 0 ending at -60 passes,
    // one ending at -15 does not. The empty test comes first because max_element on an empty range
    // returns end(), which must not be dereferenced.
    const auto falls = !curve.empty() && *std::max_element (curve.begin(), curve.end()) - curve.back() > 20.0f;
    checks.check (editor != nullptr && curve.size() > 100 && falls && project.minimumReaderVersion() == 4,
                  "W3: Reverb adds; its editor draws the measured decay");
    // Closes the window only; the reverb stays on t1 and belongs to the stem that the drag tile
    // asks for later.
    workspace.closeEffectWindow (reverbId);
}

/** Folding and unfolding the lower panel. */
void runFoldChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& timeline = workspace.getTimeline();

    if (const auto* track = project.findTrack (t0); track != nullptr && !track->clips.empty())
        workspace.selectClip (track->clips.front().clipId);
    // Laid out at the same size before each measurement, so a difference in height can come only
    // from the fold.
    host.layOutAt (1920, 1080);
    const auto h0 = timeline.getHeight();
    workspace.setLowerPanelFolded (true);
    host.layOutAt (1920, 1080);
    // Reads the fold back from the project's JSON, so the check covers what would be saved and not
    // just the screen. The default values turn a missing key into an empty string, which fails the
    // comparison.
    const auto saved = lab::projectToJson (project).getProperty ("uiState", {}).getProperty ("lowerPanel", {});
    // The timeline must gain more than 100 pixels: from a height of 500 it has to reach at least
    // 601.
    checks.check (workspace.isLowerPanelFolded() && !workspace.isReviewShelfShown() &&
                      timeline.getHeight() > h0 + 100 && saved.toString() == "hidden",
                  "W3: folding the lower panel makes the editor taller (saved with the project)");

    proofSnapshot (host, "w3-lower-panel-folded", false, false);
    workspace.setLowerPanelFolded (false);
    host.layOutAt (1920, 1080);
    // The height must match exactly, so a layout that drifts by one pixel per fold is caught.
    checks.check (timeline.getHeight() == h0, "W3: unfolding restores the layout");
}

/** The drag tile for a clip and for a stem that is still rendering. */
void runDragTileChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    if (const auto* track = project.findTrack (t0); track != nullptr && !track->clips.empty())
        workspace.offerClipOutside (track->clips.front().clipId, false);
    auto* tile = workspace.getDragTile();
    checks.check (tile != nullptr && tile->isVisible() && tile->isAlwaysOnTop() && tile->getFile().existsAsFile(),
                  "W3: Float for dragging puts the clip's WAV in an always-on-top tile");
    if (tile != nullptr)
    {
        snapshotComponentTo (host.runners().lab.labFolder, tile->getBody(), "w3-drag-tile");
        // Hidden so that the stem check below cannot pass on a tile still showing from the clip.
        tile->setVisible (false);
    }

    // No stem of t1 has been rendered in this project, so the tile appears before its file does.
    // The check accepts a tile with no file set, or with a path where nothing exists yet.
    workspace.offerStemOutside (t1, false);
    tile = workspace.getDragTile();
    checks.check (tile != nullptr && tile->isVisible() &&
                      (tile->getFile() == juce::File() || !tile->getFile().exists()),
                  "W3: floating a stem that is not rendered yet shows the tile waiting");
    // Cancels the stem render the tile started and waits for it, so that no render is still
    // running while the clip AI checks work.
    workspace.handleKey (plainProofKey (juce::KeyPress::escapeKey));
    workspace.waitForJobs (30000);
    if (tile != nullptr)
        tile->setVisible (false);
}

/** The clip AI requests, REPLACE and replace-first, with the recorder in place of the start-generation callback. */
void runClipAiChecks (ProofHost& host, ProofChecks& checks, const GenerationRecorder& recorder, const juce::String& t0,
                      const juce::File& resultFile)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto* track = project.findTrack (t0);
    if (track == nullptr || track->clips.empty())
        return;
    // A copy, because the clip is replaced further down and its old id, start and length are still
    // needed for comparison.
    const auto c = track->clips.front();
    // The cast keeps the fraction: 66150 frames at 44100 give 1.5 s, where whole-number division
    // would give 1.
    const auto clipSeconds = (double) c.timelineDurationFrames / project.projectSampleRate;
    const auto send = [&] (const lab::LabClipAi& settings)
    { return workspace.generateFromClip (c.clipId, settings, true); };
    // A reference to the recorder's one request, so after each send it shows the new values
    // without being fetched again.
    const auto& sent = recorder.last;

    lab::LabClipAi variation;
    variation.mode = "variation";
    variation.prompt = "darker metallic";
    variation.amount = 0.3;
    variation.variants = 2;
    variation.replaceWithFirst = true;
    const auto accepted = send (variation);
    // Opens the WAV named in the request. Its length must equal the clip's length on the timeline,
    // which shows that the clip as placed was written out and not its whole source file.
    const auto [frames, rate] = audioLength (juce::File (sent.options.sourcePath));
    checks.check (accepted && recorder.called && sent.options.operation == "variation" &&
                      near (sent.options.amount, 0.3, 1.0e-9) && sent.prompt == "darker metallic" &&
                      sent.variants == 2 && frames == c.timelineDurationFrames &&
                      rate == (double) project.projectSampleRate && workspace.isReviewShelfShown() &&
                      workspace.getReviewShelf().replaceMode,
                  "W3: AI Variation sends the clip as it sounds (amount, prompt, count) and REVIEW offers REPLACE");
    snapshotComponentTo (host.runners().lab.labFolder, workspace.getReviewShelf(), "w3-review-replace");

    lab::LabClipAi inpaint;
    inpaint.mode = "inpaint";
    inpaint.prompt = "a brighter hit";
    inpaint.regionStartSec = 0.2;
    inpaint.regionEndSec = 0.6;
    // The result is not needed: if the request were refused, the recorder would still hold the
    // variation and the check on the operation would fail.
    send (inpaint);
    checks.check (sent.options.operation == "inpaint" && near (sent.options.startSec, 0.2, 1.0e-9) &&
                      near (sent.options.endSec, 0.6, 1.0e-9),
                  "W3: AI Inpaint sends the region of the clip");

    lab::LabClipAi continuation;
    continuation.mode = "continue";
    continuation.prompt = "keep going";
    continuation.continueSec = 3.0;
    send (continuation);
    // endSec is the total length and not the added part: a clip of 1.5 s continued by 3 s must ask
    // for 4.5. The tolerance is wider here because the clip length comes from a division.
    checks.check (sent.options.operation == "continue" && near (sent.options.endSec, clipSeconds + 3.0, 1.0e-6),
                  "W3: AI Continue asks for the clip plus the added seconds");

    // A candidate built by hand from an existing WAV, so the replacement can be tested without any
    // generation. Its id is 64 repeated characters and is not computed from the file.
    lab::SourceItem result;
    result.kind = lab::SourceItem::generationResult;
    result.file = resultFile;
    result.id = juce::String::repeatedString ("a", 64);
    result.label = "Candidate A";

    // Sent again so that the latest request is once more a variation of this clip and not the
    // continuation before it.
    send (variation);
    workspace.replaceClipWithResult (result, true);
    // Once the clip has been replaced, the job's target id must name the new clip, so it is read
    // after the replacement.
    const auto* target = project.findClip (workspace.getGenerationJob().replaceTargetClipId);
    // The old clip must be gone and the count still 1; a result added beside the clip would give
    // 2.
    checks.check (project.findClip (c.clipId) == nullptr && target != nullptr &&
                      target->timelineStartFrame == c.timelineStartFrame && clipsOn (project, t0) == 1,
                  "W3: REPLACE puts the result in the clip's place");
    // Also needed by the next step, which sends a request for the original clip by its id.
    workspace.undo();
    checks.check (project.findClip (c.clipId) != nullptr, "W3: one undo restores the original clip");

    send (variation);
    // Passing the candidate in as a source plays the part of a result arriving. The variation has
    // replaceWithFirst set, so the replacement must start without a call to replaceClipWithResult.
    workspace.setSources ({}, {result});
    checks.check (!workspace.getReplacementTargets().empty(),
                  "W3: with replace-first on, the first result is put in the clip's place as it arrives");
}

/** The clip AI window's tempo: whole bars, sixteenths, the BPM in the prompt, and a blank TEMPO. */
void runClipAiTempoChecks (ProofChecks& checks)
{
    // The panel is built on its own, so these checks need neither the workspace nor a project. At
    // 120 BPM a bar of four beats lasts 2 s, so the 4 s continuation is already two whole bars and
    // must come back unchanged.
    lab::LabClipAi last;
    last.prompt = "drum loop";
    last.continueSec = 4.0;
    last.tempoBpm = 120.0;
    lab::LabClipAiPanel panel ("Drums", 4.0, last, 4);
    const auto shown = panel.getSettings();
    // The second prompt already names a tempo, in lower case, and must be left alone instead of
    // gaining a second one.
    checks.check (near (shown.continueSec, 4.0, 1.0e-9) && onSixteenths (shown.regionStartSec) &&
                      onSixteenths (shown.regionEndSec) &&
                      lab::promptWithTempo ("drum loop", 120.0) == "drum loop, 120 BPM" &&
                      lab::promptWithTempo ("at 90 bpm", 120.0) == "at 90 bpm",
                  "W3: with a tempo, Continue adds whole bars, the region snaps to 16ths and the prompt carries the "
                  "BPM");

    auto& tempo = panel.getTempoEditor();
    tempo.setText ("60", false);
    // setText with false sends no change notice, so the handler is called by hand as typing would
    // do.
    tempo.onTextChange();
    // At 60 BPM a beat lasts 1 s and a bar of four beats 4 s, so the same 4 s is now one bar. The
    // settings are copied here, before the field is blanked.
    const auto a = panel.getSettings();
    tempo.setText ({}, false);
    tempo.onTextChange();
    const auto b = panel.getSettings();
    // A blank field reads as tempo 0, and a prompt given tempo 0 must come back without a BPM.
    checks.check (a.tempoBpm == 60.0 && near (a.continueSec, 4.0, 1.0e-9) && b.tempoBpm == 0.0 &&
                      lab::promptWithTempo ("drum loop", b.tempoBpm) == "drum loop",
                  "W3: the AI window's TEMPO can be changed (the chosen length stays: 4 s = 1 bar at 60) or left "
                  "blank (no tempo sent, seconds)");
}

/** TO LIBRARY from the render card, with the recorder in place of the bounce-to-Library callback. */
void runToLibraryChecks (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto render = renderProofToCard (host, "w3-library.wav");
    // The picture is taken in a smaller window; the size used by the other checks is restored
    // right after it.
    host.layOutAt (1280, 800);
    proofSnapshot (host, "w3-render-card-library", false, false);
    host.layOutAt (1920, 1080);

    // Kept because the lambda below writes to a local variable, and the workspace must not hold
    // that lambda once this function has returned.
    const auto previousBounce = workspace.host.bounceToLibrary;
    BounceRecorder bounce;
    workspace.host.bounceToLibrary = [&bounce] (const juce::File& file, const juce::String& name,
                                                const juce::var& lineage, const juce::String& requestId) {
        bounce = {file, name, lineage, requestId};
    };
    workspace.getRenderCard().getLibraryButton().onClick();
    // getArray gives null when the value is no array, so the check tests the pointer before asking
    // for its size. It points into bounce.lineage, which must not be reassigned before then.
    const auto* sources = bounce.lineage.getProperty ("sources", {}).getArray();
    // containsOnly is true for an empty string, so the name is also tested for being non-empty.
    checks.check (render.ok && bounce.file.existsAsFile() && bounce.name.isNotEmpty() &&
                      bounce.name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") &&
                      bounce.lineage.getProperty ("kind", {}).toString() == "lab_bounce" && sources != nullptr &&
                      !sources->isEmpty() && bounce.requestId.isNotEmpty(),
                  "W3: TO LIBRARY sends the render, a valid name and its lineage", renderErrors ({&render}));

    // Reports success by hand in place of the Library, with the id the workspace itself sent, so
    // the answer belongs to the request just made.
    workspace.onLibraryBounceResult (bounce.requestId, true, bounce.name, {});
    checks.check (workspace.getStatusText().startsWith ("In the Library as"),
                  "W3: a finished bounce says where it went");
    workspace.host.bounceToLibrary = previousBounce;
}
} // namespace

void runWave3Stage (ProofHost& host, ProofChecks& checks)
{
    // Each text has to match the one given to its check, including those split over two lines. A
    // check that is renamed needs the same change here.
    const PlannedChecks planned (
        checks,
        {"W3: the wave 3 check project imports two WAVs",
         "W3: the x on an insert row removes it",
         "W3: undo brings the removed insert back",
         "W3: Delete in an effect window removes that effect and closes its window",
         "W3: Alt-click splits the clip at the pointer",
         "W3: undo joins it again",
         "W3: Reverb adds; its editor draws the measured decay",
         "W3: folding the lower panel makes the editor taller (saved with the project)",
         "W3: unfolding restores the layout",
         "W3: Float for dragging puts the clip's WAV in an always-on-top tile",
         "W3: floating a stem that is not rendered yet shows the tile waiting",
         "W3: AI Variation sends the clip as it sounds (amount, prompt, count) and REVIEW offers REPLACE",
         "W3: AI Inpaint sends the region of the clip",
         "W3: AI Continue asks for the clip plus the added seconds",
         "W3: REPLACE puts the result in the clip's place",
         "W3: one undo restores the original clip",
         "W3: with replace-first on, the first result is put in the clip's place as it arrives",
         "W3: with a tempo, Continue adds whole bars, the region snaps to 16ths and the prompt carries the BPM",
         "W3: the AI window's TEMPO can be changed (the chosen length stays: 4 s = 1 bar at 60) or left blank (no "
         "tempo sent, seconds)",
         "W3: TO LIBRARY sends the render, a valid name and its lineage",
         "W3: a finished bounce says where it went"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    prepareLabStage (host);
    const auto wavs = proofWavInputs (host);
    const auto imported = startTwoWavProject (host, "Wave 3 Check");
    checks.check (imported && project.tracks.size() == 2, "W3: the wave 3 check project imports two WAVs");
    // Both conditions matter: the groups index two tracks, and the second WAV input is used later
    // as the generated result.
    if (!imported || project.tracks.size() != 2)
    {
        checks.skipRest ("the wave 3 check project does not hold the two WAVs");
        return;
    }
    const auto t0 = project.tracks[0].trackId, t1 = project.tracks[1].trackId;

    runInsertRemovalChecks (host, checks, t0);
    runSplitChecks (host, checks, t1);
    runReverbCheck (host, checks, t1);
    runFoldChecks (host, checks, t0);
    runDragTileChecks (host, checks, t0, t1);

    const auto previousGeneration = workspace.host.startGeneration;
    GenerationRecorder recorder;
    // With this in place a clip AI request is only stored and starts no generation. The lambda
    // holds a reference to the local recorder, so it must be taken out before the function ends.
    workspace.host.startGeneration = [&recorder] (const LabGenerationRequest& request)
    {
        recorder.last = request;
        recorder.called = true;
    };
    runClipAiChecks (host, checks, recorder, t0, wavs[1]);
    runClipAiTempoChecks (checks);
    runToLibraryChecks (host, checks);

    workspace.host.startGeneration = previousGeneration;
    // The clip AI checks can leave the shelf open, so it is dismissed through its own handler.
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
    // Lets jobs started by the checks finish, so that they do not run on after the stage has
    // returned.
    workspace.waitForJobs (30000);
}
} // namespace tonekiln
