// The LAB proof script's wave 2 checks: Channel Settings reached from the mixer, Delay and Chorus from the
// catalogue, which effect controls are dimmed, the filter handle drag as one edit, track stems for drag-out
// (render, cancel, cache, invalidation), bounce in place, the PROCESS shelf and SEND TO KILN.
#include "lab/engine/StemPlan.h"
#include "lab/engine/StemRender.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/AppearanceProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofMouseEvent.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln
{
namespace
{
/** The id of the track's last insert once the track holds count inserts; empty otherwise. */
juce::String lastInsertOf (const lab::Project& project, const juce::String& trackId, size_t count)
{
    const auto* track = project.findTrack (trackId);
    // The exact count makes an add that did nothing, or added twice, come back as an empty id.
    // count must be at least 1, because back() needs a non-empty list.
    if (track == nullptr || track->inserts.size() != count)
        return {};
    return track->inserts.back().instanceId;
}

/** The control exists in the open editor and is dimmed (dimmed true) or live (dimmed false). */
bool controlIs (const lab::LabEffectEditor* editor, const juce::String& key, bool dimmed)
{
    // A missing editor or control gives false for either value of dimmed, so an absent control
    // cannot pass as a live one.
    const auto* control = editor != nullptr ? editor->controlFor (key) : nullptr;
    return control != nullptr && control->isDimmed() == dimmed;
}

// An insert that is not found reads as 0. A caller whose condition 0 would satisfy has to test for
// the insert itself, as the filter handle check does.
float parameterOf (const lab::Project& project, const juce::String& insertId, const juce::String& key)
{
    const auto* insert = project.locateEffect (insertId);
    return insert != nullptr ? insert->parameterValue (key) : 0.0f;
}

// An unknown track counts as not muted, so the callers that expect an unmuted track also test the
// number of tracks or the new track.
bool isMuted (const lab::Project& project, const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    return track != nullptr && track->mute;
}

juce::String firstClipOf (const lab::Project& project, const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    return track != nullptr && !track->clips.empty() ? track->clips.front().clipId : juce::String();
}

// Builds a new plan from the project as it stands at the call. Its cached flag describes that
// moment only, so the stem checks ask again after each edit instead of keeping a plan.
lab::StemPlan stemPlanOf (lab::LabWorkspace& workspace, const juce::String& trackId)
{
    return lab::prepareStemPlan (workspace.getProject(), trackId, workspace.getDecodedMedia(), workspace.stemCache());
}

// A null editor writes no picture and records nothing; the checks around the call report the
// missing editor.
void snapshotEditor (ProofHost& host, lab::LabEffectEditor* editor, const juce::String& name)
{
    if (editor != nullptr)
        snapshotComponentTo (host.runners().lab.labFolder, *editor, name);
}

/** Two clicks without modifiers at the point, the second a double-click, as the strip gets them. */
void doubleClick (juce::Component& target, juce::Point<float> at)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    target.mouseDown (makeProofMouseEvent (target, at, at, false, left, 1));
    target.mouseUp (makeProofMouseEvent (target, at, at, false, left, 1));
    target.mouseDown (makeProofMouseEvent (target, at, at, false, left, 2));
    target.mouseUp (makeProofMouseEvent (target, at, at, false, left, 2));
    // JUCE sends mouseDoubleClick itself after the second mouseUp, but only for events it
    // dispatches. The handlers are called directly here, so this call has to be made by hand.
    target.mouseDoubleClick (makeProofMouseEvent (target, at, at, false, left, 2));
}

// The window can exist while hidden, or be visible for another channel, so existence, visibility
// and channel id are tested together.
bool channelSettingsShow (lab::LabWorkspace& workspace, const juce::String& channelId)
{
    const auto* window = workspace.getChannelWindow();
    return window != nullptr && window->isVisible() && workspace.getChannelSettings().getChannelId() == channelId;
}

// t0 must still be without inserts, which is why this group runs before the effects are added. It
// leaves the second track's settings open for the stage to close.
void runChannelSettingsChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    auto& mixer = workspace.getMixerView();

    // The mixer is shown and laid out first because the double-click below takes its position from
    // a strip's bounds.
    workspace.setMixerVisible (true);
    host.layOutAt (1920, 1080);
    workspace.openChannelSettingsFor (t0);
    checks.check (channelSettingsShow (workspace, t0) && !workspace.getEffectBrowser().isVisible(),
                  "W2: + FX on a channel without inserts opens its Channel Settings (not ADD EFFECT)");

    // The window is still open for t0 here, so this also shows that the settings switch to another
    // channel.
    workspace.openChannelSettingsFor (lab::masterChannelId);
    checks.check (workspace.getChannelSettings().getChannelId() == lab::masterChannelId &&
                      !workspace.getEffectBrowser().isVisible(),
                  "W2: MASTER's FX badge opens MASTER's Channel Settings");
    // Closed so that the double-click has to open the window itself and cannot pass on one left
    // open.
    workspace.closeChannelSettings();

    // Stays false when the mixer has fewer than two strips, which records a failure and keeps
    // getStrip (1) from being reached.
    auto opened = false;
    if (mixer.getStripCount() >= 2)
    {
        auto& strip = *mixer.getStrip (1);
        doubleClick (strip, strip.trackCircleBounds().getCentre());
        opened = channelSettingsShow (workspace, t1);
    }
    checks.check (opened, "W2: double-clicking a strip name opens that channel's Channel Settings");
}

// Adds Delay and Chorus to t0, Distortion and the stereo filter to t1, and leaves them there. The
// later groups build on this: the stem of t0 is rendered with the Delay on it, and the PROCESS
// shelf expects exactly the two inserts of t1.
void runEffectEditorChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    callbacks.addEffect (t0, "delay");
    // Each id is taken straight after its own add, with the count expected by then, because the
    // helper returns only the last insert.
    const auto d = lastInsertOf (project, t0, 1);
    callbacks.addEffect (t0, "chorus");
    const auto c = lastInsertOf (project, t0, 2);
    callbacks.addEffect (t1, "distortion");
    const auto x = lastInsertOf (project, t1, 1);
    callbacks.addEffect (t1, "stereo-filter");
    const auto l = lastInsertOf (project, t1, 2);
    checks.check (d.isNotEmpty() && c.isNotEmpty() && x.isNotEmpty() && l.isNotEmpty() &&
                      project.minimumReaderVersion() == 4,
                  "W2: Delay and Chorus add from the catalog (project needs reader 4)");

    // Sync is not set here, so the first dimming check passes only if the new Delay is already
    // synced at this point.
    callbacks.effectParameterChanged (d, "division", 5.0, true);
    callbacks.effectParameterChanged (d, "pingPong", 1.0, true);
    callbacks.effectParameterChanged (d, "feedback", 0.45, true);
    callbacks.openEffect (d);
    auto* delay = workspace.findEffectEditor (d);
    checks.check (delay != nullptr && controlIs (delay, "timeMs", true) && controlIs (delay, "division", false),
                  "W2: a synced Delay greys out Time (it shows the synced time) and uses the division");

    proofSnapshot (host, "w2-lab-with-layer-b", false, false);
    snapshotEditor (host, workspace.findEffectEditor (d), "w2-delay-editor-synced");
    callbacks.effectParameterChanged (d, "sync", 0.0, true);
    // The editor is looked up again after the parameter change, so the check holds even if the
    // change rebuilt the editor and left the old pointer stale.
    delay = workspace.findEffectEditor (d);
    checks.check (delay != nullptr && controlIs (delay, "timeMs", false) && controlIs (delay, "division", true),
                  "W2: Tempo Sync off makes Time live and greys out the division");

    // Sync is put back on because this Delay stays on t0 and is heard in the stem rendered later.
    callbacks.effectParameterChanged (d, "sync", 1.0, true);
    callbacks.openEffect (c);
    snapshotEditor (host, workspace.findEffectEditor (c), "w2-chorus-editor");
    callbacks.openEffect (x);
    auto* distortion = workspace.findEffectEditor (x);
    checks.check (distortion != nullptr && controlIs (distortion, "bitDepth", true) &&
                      controlIs (distortion, "rateReduce", true),
                  "W2: Distortion TAPE greys out the crush and rate cards");

    // The value 4 selects BIT CRUSH. Rate Reduce has to stay dimmed in the check below, which
    // catches a change that makes both cards live together.
    callbacks.effectParameterChanged (x, "algorithm", 4.0, true);
    distortion = workspace.findEffectEditor (x);
    checks.check (controlIs (distortion, "bitDepth", false) && controlIs (distortion, "rateReduce", true),
                  "W2: Distortion BIT CRUSH makes Bit Depth live");
    snapshotEditor (host, distortion, "w2-distortion-editor");

    callbacks.openEffect (l);
    if (auto* filter = workspace.findEffectEditor (l))
    {
        // Kept to count edits: the whole gesture may raise the revision by exactly one.
        const auto r0 = project.revision;
        auto& plot = filter->getPlot();
        const auto area = plot.plotArea();
        // Placed by fractions of the plot, so it works at any editor size. In a 400 x 200 area at
        // the origin the point is (140, 40); y grows downwards, so this is near the top.
        const juce::Point<float> handle (area.getX() + 0.35f * area.getWidth(), area.getY() + 0.2f * area.getHeight());
        // Press and release share one point with no mouseDrag between them, so those two events
        // alone must move the handle and commit the change.
        plot.mouseDown (makeProofMouseEvent (plot, handle, handle, false));
        plot.mouseUp (makeProofMouseEvent (plot, handle, handle, false));
        // The insert is tested first because a missing one would read as cutoff 0, which is also
        // more than 50 away from 2000. A cutoff of 2040 fails the test and 2100 passes.
        checks.check (project.locateEffect (l) != nullptr &&
                          std::abs (parameterOf (project, l, "cutoffHz") - 2000.0f) > 50.0f &&
                          parameterOf (project, l, "resonance") > 0.05f && project.revision == r0 + 1,
                      "W2: dragging the filter handle sets cutoff and resonance in one edit");
        snapshotEditor (host, workspace.findEffectEditor (l), "w2-filter-editor-handle");

        workspace.undo();
        // The cutoff is compared exactly because undo should bring back the stored value, not
        // compute a new one. The resonance limits, above 0.05 before and below 0.02 now, leave no
        // value that passes both checks.
        checks.check (parameterOf (project, l, "cutoffHz") == 2000.0f && parameterOf (project, l, "resonance") < 0.02f,
                      "W2: one undo restores both");
    }
    else
    {
        // This text is not among the planned ones, so the two planned handle checks are also
        // recorded, as skipped, to leave neither without a result.
        checks.check (false, "W2: the filter editor opens");
        for (const auto* text :
             {"W2: dragging the filter handle sets cutoff and resonance in one edit", "W2: one undo restores both"})
            checks.skip (text, "recorded as the failed filter editor check");
    }
    // Closes the windows only; the inserts stay in the project. The shelf check later depends on
    // the window of t1's second insert being closed.
    for (const auto& id : {d, c, x, l})
        workspace.closeEffectWindow (id);
}

// The steps run in a fixed order: no stem yet, a render started and cancelled, a finished stem,
// then one edit that must keep it and one that must not. t0 must have no cached stem on entry.
void runStemChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    // Taken before the drag request, which starts a render and could change the answer.
    const auto before = stemPlanOf (workspace, t0);
    juce::String message;
    auto warning = false;
    const auto early = workspace.stemForDragOut (t0, message, warning);
    checks.check (!before.cached && early == juce::File() && workspace.isStemRendering() &&
                      message.contains ("drag the track circle out again"),
                  "W2 stems: dragging out before the stem exists starts its render and says so");

    workspace.handleKey (plainProofKey (juce::KeyPress::escapeKey));
    checks.check (!workspace.isStemRendering(), "W2 stems: Esc cancels the stem render");
    // The cancelled job has to wind down before the same stem is rendered directly below, or the
    // two could overlap.
    workspace.waitForJobs (30000);

    // Rendered by a direct call with a fresh plan instead of through the background job, so the
    // outcome is known before the second drag asks for the file.
    const auto rendered = lab::renderStem (stemPlanOf (workspace, t0), nullptr);
    const auto stem = workspace.stemForDragOut (t0, message, warning);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership of the reader, hence the unique_ptr. It returns null
    // for a file that none of the registered formats can read.
    const std::unique_ptr<juce::AudioFormatReader> reader (stem.existsAsFile() ? formats.createReaderFor (stem)
                                                                               : nullptr);
    const auto stemFrames = reader != nullptr ? (juce::int64) reader->lengthInSamples : (juce::int64) 0;
    const auto projectFrames = project.endFrame();
    // The length may exceed the project's, because the Delay rings on after the last clip: 100000
    // project frames with a stem of 130000 passes, 99999 does not. The null test on reader must
    // stay ahead of the read of its sampleRate.
    checks.check (rendered.ok && stem.existsAsFile() && stem.getFileName().contains ("First stem") &&
                      stemFrames >= projectFrames && reader != nullptr &&
                      juce::roundToInt (reader->sampleRate) == project.projectSampleRate,
                  "W2 stems: the next drag drops a readable copy (whole project length from 0:00, plus the Delay "
                  "tail)");
    auto& report = host.runners().lab.report;
    // A var that is not an object can hold no named values, so one is made here; an existing
    // report keeps its keys.
    if (!report.isObject())
        report = newProofObject();
    setProofKey (report, "stemFrames", stemFrames);
    setProofKey (report, "projectFrames", projectFrames);

    // The stem of t1 has not been rendered, so its plan must stay uncached; a cache shared between
    // tracks would fail here.
    checks.check (stemPlanOf (workspace, t0).cached && !stemPlanOf (workspace, t1).cached,
                  "W2 stems: each track has its own stem; the rendered one is cached");

    // Commits with nothing changed in between. A cache dropped at every commit would fail the next
    // check.
    workspace.commitEdit (true);
    checks.check (stemPlanOf (workspace, t0).cached, "W2 stems: an edit that changes no audio keeps the cached stem");

    // This change is not undone, so t0 keeps the new gain for the rest of the stage.
    workspace.getChannelCallbacks().gainChanged (t0, -3.0, true);
    checks.check (!stemPlanOf (workspace, t0).cached, "W2 stems: changing the track's sound makes a new stem");
}

// Both bounces are undone again, so the project leaves this group with the tracks it came with.
void runBounceChecks (ProofHost& host, ProofChecks& checks, const juce::String& t0, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    const auto s = firstClipOf (project, t1);
    workspace.selectClip (s);
    const auto n = project.tracks.size();
    workspace.bounceInPlace (true, true);
    // These pointers reach into the project's track list and hold only until the next edit. They
    // are not used after the undo below.
    const auto* bounce = project.tracks.size() == n + 1 ? &project.tracks.back() : nullptr;
    const auto* clip = bounce != nullptr && !bounce->clips.empty() ? &bounce->clips.front() : nullptr;
    // Frame 22050 is where the source clip on t1 is expected to start, so a bounce placed at 0
    // fails. t0 has no selected clip and must stay unmuted.
    checks.check (bounce != nullptr && bounce->name == "Second bounce" && clip != nullptr &&
                      clip->timelineStartFrame == 22050 && isMuted (project, t1) && !isMuted (project, t0),
                  "W2: bounce in place, mute source tracks: new track at the clip's start, its source muted");
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    checks.check (asset != nullptr && asset->kind == "render", "W2: the bounce carries render provenance");
    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "w2-bounce-in-place", false, false);

    // The new track and the muting have to be one undo step: with two, either the extra track or
    // the mute would remain.
    workspace.undo();
    checks.check (project.tracks.size() == n && !isMuted (project, t1),
                  "W2: one undo takes the bounce and the muting back");

    // Selected again because the bounce works on the selection, which the bounce and its undo may
    // have changed.
    workspace.selectClip (s);
    workspace.bounceInPlace (false, true);
    checks.check (project.tracks.size() == n + 1 && !isMuted (project, t1), "W2: bounce in place keeps the sources "
                                                                            "playing");
    workspace.undo();
}

void runProcessShelfChecks (ProofHost& host, ProofChecks& checks, const juce::String& t1)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    auto& shelf = workspace.getProcessShelf();

    workspace.selectClip (firstClipOf (project, t1));
    workspace.showProcessPanel();
    host.layOutAt (1920, 1080);
    checks.check (workspace.isProcessTabShown() && shelf.isVisible() && shelf.getTrackId() == t1 &&
                      shelf.getCardCount() == 2,
                  "W2: PROCESS shows the selected clip's track inserts");
    proofSnapshot (host, "w2-process-shelf", false, false);

    // Held once so that the check and the skip record the same planned text.
    const auto* chipText = "W2: a PROCESS chip opens that insert's editor";
    if (shelf.getCardCount() > 1)
    {
        const auto second = lastInsertOf (project, t1, 2);
        // Cards count from 0, so card 1 must belong to the second insert. Looking up the window by
        // that insert's id also shows that cards and inserts are in the same order.
        shelf.openCard (1);
        const auto* window = workspace.findEffectWindow (second);
        checks.check (second.isNotEmpty() && window != nullptr && window->isVisible(), chipText);
        workspace.closeEffectWindow (second);
    }
    else
        checks.skip (chipText, "the PROCESS shelf holds fewer than two chips");

    workspace.showClipPanel (false);
    // Passes when the tab is no longer the one shown or the shelf is hidden; either is enough.
    checks.check (!(workspace.isProcessTabShown() && shelf.isVisible()), "W2: CLIP leaves the PROCESS shelf");
}

void runSendToKilnChecks (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();

    const auto render = renderProofToCard (host, "w2-kiln.wav");
    host.layOutAt (1920, 1080);
    proofSnapshot (host, "w2-render-card-kiln", false, false);

    juce::File received;
    // The lambda below refers to the local variable received, so the former callback must be back
    // in place before this function returns.
    const auto previous = workspace.host.sendToKiln;
    workspace.host.sendToKiln = [&received] (const juce::File& wav) { received = wav; };
    workspace.getRenderCard().getKilnButton().onClick();
    workspace.host.sendToKiln = previous;
    // render.ok is needed because two empty files also compare equal, and a failed render with no
    // hand-over could then pass.
    checks.check (render.ok && received == render.file, "W2: SEND TO KILN hands the render to KILN as its source",
                  renderErrors ({&render}));
}
} // namespace

void runWave2Stage (ProofHost& host, ProofChecks& checks)
{
    // The plan repeats the text of the checks word for word, though some literals are split at
    // other places. A text changed in one place has to change in the other.
    const PlannedChecks planned (
        checks, {"W2: the wave 2 check project imports two WAVs",
                 "W2: + FX on a channel without inserts opens its Channel Settings (not ADD EFFECT)",
                 "W2: MASTER's FX badge opens MASTER's Channel Settings",
                 "W2: double-clicking a strip name opens that channel's Channel Settings",
                 "W2: Delay and Chorus add from the catalog (project needs reader 4)",
                 "W2: a synced Delay greys out Time (it shows the synced time) and uses the division",
                 "W2: Tempo Sync off makes Time live and greys out the division",
                 "W2: Distortion TAPE greys out the crush and rate cards",
                 "W2: Distortion BIT CRUSH makes Bit Depth live",
                 "W2: dragging the filter handle sets cutoff and resonance in one edit",
                 "W2: one undo restores both",
                 "W2 stems: dragging out before the stem exists starts its render and says so",
                 "W2 stems: Esc cancels the stem render",
                 "W2 stems: the next drag drops a readable copy (whole project length from 0:00, plus the Delay tail)",
                 "W2 stems: each track has its own stem; the rendered one is cached",
                 "W2 stems: an edit that changes no audio keeps the cached stem",
                 "W2 stems: changing the track's sound makes a new stem",
                 "W2: bounce in place, mute source tracks: new track at the clip's start, its source muted",
                 "W2: the bounce carries render provenance",
                 "W2: one undo takes the bounce and the muting back",
                 "W2: bounce in place keeps the sources playing",
                 "W2: PROCESS shows the selected clip's track inserts",
                 "W2: a PROCESS chip opens that insert's editor",
                 "W2: CLIP leaves the PROCESS shelf",
                 "W2: SEND TO KILN hands the render to KILN as its source"});
    auto& workspace = *host.labWorkspace();
    // Taken before the new project is started and used after it, so the workspace must keep its
    // project in the same object.
    const auto& project = workspace.getProject();

    prepareLabStage (host);
    const auto imported = startTwoWavProject (host, "Wave 2 Check");
    checks.check (imported && project.tracks.size() == 2, "W2: the wave 2 check project imports two WAVs");
    // Stops here because the ids below index both tracks. The ids are copied and stay usable
    // through edits that would leave pointers to tracks stale.
    if (project.tracks.size() != 2)
    {
        checks.skipRest ("the wave 2 check project does not have two tracks");
        return;
    }
    const auto t0 = project.tracks[0].trackId;
    const auto t1 = project.tracks[1].trackId;

    runChannelSettingsChecks (host, checks, t0, t1);

    workspace.closeChannelSettings();
    workspace.setMixerVisible (false);
    host.layOutAt (1920, 1080);
    // A fixed tempo gives the synced Delay a known length for its division: at 120 BPM a beat
    // lasts 0.5 s.
    workspace.enterTempoAndMeter (120.0, 4, 4);

    runEffectEditorChecks (host, checks, t0, t1);
    runStemChecks (host, checks, t0, t1);
    runBounceChecks (host, checks, t0, t1);
    runProcessShelfChecks (host, checks, t1);
    runSendToKilnChecks (host, checks);
}
} // namespace tonekiln
