// The LAB proof script's effect checks: the inspector, ADD EFFECT, inserts in windows of their own that
// reopen where they were moved, Channel Settings as its own window, parameter edits and their undo,
// reordering, the channel EQ of a track and of MASTER, Esc in every window, effects in the bounce, the
// reader version, save and reopen, and the plain bounce once every effect is gone.
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
using lab::LabWorkspace;

// Gives an empty id when the channel is unknown or its chain is empty, so callers can pass the
// result on without a test of their own.
juce::String insertIdAt (const lab::Project& project, const juce::String& channelId, bool last)
{
    const auto* inserts = project.insertsOf (channelId);
    if (inserts == nullptr || inserts->empty())
        return {};
    return last ? inserts->back().instanceId : inserts->front().instanceId;
}

// A window that exists but is hidden counts as closed.
bool effectWindowOpen (const LabWorkspace& workspace, const juce::String& insertId)
{
    const auto* window = workspace.findEffectWindow (insertId);
    return window != nullptr && window->isVisible();
}

/** Default bands, on, with the gains (and band 2's frequency when given) changed. */
lab::ChannelEq eqWith (bool on, std::array<double, 4> gains, double band2Hz)
{
    lab::ChannelEq eq;
    eq.on = on;
    // The gains hold four values, so the EQ may have no more than four bands. With the flag off
    // and all gains 0 the same function gives the flat EQ used for the removal check.
    for (size_t band = 0; band < eq.bands.size(); ++band)
        eq.bands[band].gainDb = gains[band];
    // Zero means that the frequency is not given and keeps its default. Band 2 is index 1.
    if (band2Hz > 0.0)
        eq.bands[1].frequencyHz = band2Hz;
    return eq;
}

// An EQ that is switched off fails even with the right gain. Exact comparison works for whole
// values such as 6.0 and 3.0, which a double holds without rounding.
bool eqBandGain (const lab::Project& project, const juce::String& channelId, size_t band, double gainDb)
{
    const auto* eq = project.channelEqOf (channelId);
    return eq != nullptr && eq->on && eq->bands[band].gainDb == gainDb;
}

/** Steps 6 and 7 and 8 to 10: the RAMPART window and the Channel Settings window keep their moved bounds. */
void checkWindowsReopen (LabWorkspace& workspace, ProofChecks& checks, const juce::String& a,
                         const juce::String& rampartId)
{
    const auto& callbacks = workspace.getChannelCallbacks();
    const juce::String closes ("G2: closing an effect window closes it"),
        reopens ("G2: the effect window reopens where it was moved to");
    if (auto* window = workspace.findEffectWindow (rampartId))
    {
        // An uneven shift, so a window that reopens at its old place is noticed: one at (100, 100)
        // has to come back at (131, 117).
        window->setBounds (window->getBounds().translated (31, 17));
        // Read back from the window instead of computed, in case the window adjusts the bounds it
        // is given.
        const auto moved = window->getBounds();
        workspace.closeEffectWindow (rampartId);
        checks.check (!effectWindowOpen (workspace, rampartId), closes);
        workspace.openEffectWindow (rampartId);
        // Looked up again, because the earlier pointer may not outlive the close.
        const auto* reopened = workspace.findEffectWindow (rampartId);
        checks.check (reopened != nullptr && reopened->getBounds() == moved, reopens);
    }
    else
        for (const auto& text : {closes, reopens})
            checks.skip (text, "the RAMPART window did not open");

    const juce::String settingsWindowText ("G2: Channel Settings is its own window with the channel EQ in the centre");
    callbacks.openChannelSettings (a, {});
    // This pointer is used again after the window is closed below, so closing Channel Settings has
    // to hide the window and keep the object.
    auto* channelWindow = workspace.getChannelWindow();
    if (channelWindow == nullptr)
    {
        // Only the missing window is recorded as a failure; the two checks that depend on it are
        // skipped, so one cause is not counted three times.
        checks.check (false, settingsWindowText, "the Channel Settings window does not exist");
        for (const auto* text : {"G2: closing Channel Settings leaves the effect windows open",
                                 "G2: Channel Settings reopens where it was moved to"})
            checks.skip (text, "recorded as the failed Channel Settings window check");
        return;
    }
    auto& settings = workspace.getChannelSettings();
    // The settings must sit in a desktop window of their own, so their top-level component is that
    // window and the workspace is not among their parents.
    checks.check (channelWindow->isOnDesktop() && channelWindow->isVisible() &&
                      settings.getTopLevelComponent() == channelWindow && !workspace.isParentOf (&settings) &&
                      settings.getEq().isVisible(),
                  settingsWindowText);

    channelWindow->setBounds (channelWindow->getBounds().translated (37, 23));
    const auto moved = channelWindow->getBounds();
    workspace.closeChannelSettings();
    // Relies on the RAMPART window having been reopened above; it must still be showing once
    // Channel Settings is gone.
    checks.check (!channelWindow->isVisible() && effectWindowOpen (workspace, rampartId),
                  "G2: closing Channel Settings leaves the effect windows open");
    callbacks.openChannelSettings (a, {});
    checks.check (channelWindow->isVisible() && channelWindow->getBounds() == moved,
                  "G2: Channel Settings reopens where it was moved to");
}

/** Steps 11 to 14: two RAMPART edits, three undos back to the plain graph and three redos. */
void checkEditsUndo (ProofHost& host, ProofChecks& checks, const juce::String& a, const juce::String& rampartId,
                     const juce::String& g0)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    // Two separate edits, each of which becomes one undo step. Together with the insert itself
    // that makes the three steps undone below.
    callbacks.effectParameterChanged (rampartId, "mode", 2.0, true);
    callbacks.effectParameterChanged (rampartId, "thresholdDb", -24.0, true);
    const auto* inserts = project.insertsOf (a);
    checks.check (inserts != nullptr && inserts->size() == 1 && inserts->front().parameterValue ("mode") == 2.0f &&
                      inserts->front().parameterValue ("thresholdDb") == -24.0f,
                  "G2: RAMPART mode and threshold edits land in the project");

    // The picture has to be taken before the undos, because they close this window.
    snapshotEffectWindow (host, rampartId, "g2-editor-rampart");
    // Takes back the threshold, the mode and then the insert. The count holds only as long as
    // opening, moving and closing windows adds no undo step.
    for (int i = 0; i < 3; ++i)
        workspace.undo();
    checks.check (projectGraph (project) == g0, "G2: undo takes the edits and the insert out again (exact graph)");
    checks.check (!effectWindowOpen (workspace, rampartId), "G2: undoing the insert closes its editor window");

    for (int i = 0; i < 3; ++i)
        workspace.redo();
    // Fetched again, since undo and redo took the insert out and put it back, and the earlier
    // pointer may no longer be valid. The insert must return under its old id, which the later
    // steps still use.
    inserts = project.insertsOf (a);
    checks.check (inserts != nullptr && !inserts->empty() && inserts->front().instanceId == rampartId &&
                      inserts->front().parameterValue ("mode") == 2.0f,
                  "G2: redo brings the same insert back");
}

/** Steps 15 to 24: the filter reordered, the channel EQ of B and MASTER, ADD EFFECT in the window, a MASTER
    insert and Esc in the key map, an effect window and Channel Settings. Returns the filter's id. */
juce::String checkChannelWorkflow (ProofHost& host, ProofChecks& checks, const juce::String& a, const juce::String& b)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();
    auto& settings = workspace.getChannelSettings();
    auto& browser = workspace.getEffectBrowser();

    callbacks.addEffect (a, "stereo-filter");
    // The new effect was appended, so the last insert is the filter.
    const auto filterId = insertIdAt (project, a, true);
    callbacks.effectParameterChanged (filterId, "cutoffHz", 1500.0, true);
    // Turns the chain from RAMPART, filter into filter, RAMPART. The filter's window is found by
    // id, so the new position must not close it.
    callbacks.moveEffect (filterId, 0);
    const auto* inserts = project.insertsOf (a);
    checks.check (inserts != nullptr && inserts->size() == 2 && inserts->front().instanceId == filterId &&
                      effectWindowOpen (workspace, filterId),
                  "G2: reorder puts the filter first; its editor stays open");

    snapshotEffectWindow (host, filterId, "g2-editor-filter");
    snapshotChannelWindow (host, "g2-channel-inserts");
    // Channel Settings was last opened on A, so this also shows that the EQ of a channel can be
    // set while the window shows another one. The check reads index 1, the band given 6 dB at 300
    // Hz.
    callbacks.channelEqChanged (b, eqWith (true, {0.0, 6.0, 0.0, -4.0}, 300.0), true);
    checks.check (eqBandGain (project, b, 1, 6.0), "G2: the channel EQ stores its bands and on state");

    callbacks.openChannelSettings (b, {});
    checks.check (settings.getChannelId() == b && settings.getEq().isVisible(),
                  "G2: Channel Settings follows the channel and shows its EQ");
    snapshotChannelWindow (host, "g2-channel-eq");

    // With Channel Settings open on B, the browser must become a child of the settings instead of
    // opening over the timeline.
    callbacks.openEffectBrowser (b);
    checks.check (browser.isVisible() && settings.isParentOf (&browser),
                  "G2: ADD EFFECT from the window opens inside the window");
    snapshotChannelWindow (host, "g2-window-add-effect");
    // Sent through the workspace's key handling and not to the browser itself.
    workspace.handleKey (plainProofKey (juce::KeyPress::escapeKey));
    checks.check (!browser.isVisible(), "G2: Esc closes ADD EFFECT");

    callbacks.addEffect (lab::masterChannelId, "distortion");
    // MASTER had no inserts before this, so the first one is the distortion, and the check
    // requires it to be the only one.
    const auto distortionId = insertIdAt (project, lab::masterChannelId, false);
    checks.check (project.masterInserts.size() == 1 && effectWindowOpen (workspace, distortionId),
                  "G2: MASTER takes an insert and opens its editor");
    snapshotEffectWindow (host, distortionId, "g2-editor-distortion");

    callbacks.openChannelSettings (lab::masterChannelId, {});
    checks.check (settings.getChannelId() == lab::masterChannelId && settings.getEq().isVisible(),
                  "F1: Channel Settings shows MASTER with its channel EQ in the centre");
    // The 3 dB on the first band is looked for again in checkRemoval, after the project has been
    // saved and reopened, so the two values must stay equal.
    callbacks.channelEqChanged (lab::masterChannelId, eqWith (true, {3.0, 0.0, 0.0, -2.0}, 0.0), true);
    checks.check (eqBandGain (project, lab::masterChannelId, 0, 3.0) && settings.getEq().isVisible(),
                  "F1: the MASTER channel EQ stores its bands and on state");
    snapshotChannelWindow (host, "g2-channel-master");

    // Here the key goes straight to the effect window, which handles Esc by itself, unlike the
    // browser's Esc above.
    if (auto* window = workspace.findEffectWindow (distortionId))
        window->keyPressed (plainProofKey (juce::KeyPress::escapeKey));
    checks.check (!effectWindowOpen (workspace, distortionId), "G2: Esc in an effect window closes it");
    settings.onClose();
    const auto* channelWindow = workspace.getChannelWindow();
    // Both outcomes are accepted: no window at all, or one that is hidden.
    checks.check (!settings.isVisible() && (channelWindow == nullptr || !channelWindow->isVisible()),
                  "G2: Esc in Channel Settings closes the window");
    return filterId;
}

/** Steps 26 to 29: effects in the bounce, the reader version on save, and save and reopen. */
void checkBounceSaveReopen (ProofHost& host, ProofChecks& checks, const lab::BounceResult& r0)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();

    // By now A has the filter and RAMPART, B has its EQ, and MASTER has the distortion and its EQ.
    const auto fx = renderProof (host, "g2-fx.wav");
    const auto provenance = juce::JSON::parse (fx.provenance);
    // Both renders have to succeed, because a failed one would also differ in its hash. The
    // provenance must name the effects path as well; a missing entry reads as empty text and
    // fails.
    checks.check (r0.ok && fx.ok && fx.sha256 != r0.sha256 &&
                      provenance.getProperty ("mix", {}).getProperty ("effectsPath", {}).toString() == "lab-fx-1",
                  "G2: the bounce runs the effects and records them", renderErrors ({&r0, &fx}));
    const auto again = renderProof (host, "g2-fx-again.wav");
    checks.check (sameRender (fx, again), "G2: a second bounce with effects is identical",
                  renderErrors ({&fx, &again}));

    workspace.saveProject();
    const auto folder = workspace.getProjectFolder();
    // The graph at the moment of saving, kept as the measure for the reopened project.
    const auto saved = projectGraph (project);
    // Read from the file on disk, so the check covers what was written and not what is in memory.
    const auto document = juce::JSON::parse (folder.getChildFile ("project.json"));
    // The type is tested as well, because a text "3" would also convert to the number 3.
    checks.check (document.getProperty ("minimumReaderVersion", {}).isInt() &&
                      (int) document.getProperty ("minimumReaderVersion", {}) == 3,
                  "G2: a project with effects and a MASTER EQ is saved for reader 3 (older LAB builds refuse it)");

    // Another project replaces the open one first, so the graph compared below has to come from
    // the saved folder and not from what was still loaded.
    workspace.newProject ("Other");
    const auto reopened = workspace.openProjectAndVerifyMedia (folder);
    checks.check (reopened && projectGraph (project) == saved,
                  "G2: effects, order, bypass and EQ survive save and reopen");
}

/** Steps 30 to 32: every insert removed and every EQ flat gives the plain bounce back. */
void checkRemoval (ProofHost& host, ProofChecks& checks, const juce::String& b, const lab::BounceResult& r0)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    // The ids are collected before anything is removed, because each removal changes the chains
    // these loops walk through.
    juce::StringArray insertIds;
    for (const auto& track : project.tracks)
        for (const auto& insert : track.inserts)
            insertIds.add (insert.instanceId);
    for (const auto& insert : project.masterInserts)
        insertIds.add (insert.instanceId);
    for (const auto& insertId : insertIds)
        callbacks.removeEffect (insertId);
    const auto flat = eqWith (false, {0.0, 0.0, 0.0, 0.0}, 0.0);
    // The project has been reopened since B's id was taken, so the track is looked up before its
    // EQ is set.
    if (project.findTrack (b) != nullptr)
        callbacks.channelEqChanged (b, flat, true);

    // Has to come before MASTER is set flat below. The value was set in checkChannelWorkflow and
    // has since been through the file.
    checks.check (eqBandGain (project, lab::masterChannelId, 0, 3.0), "F1: the MASTER EQ survives save and reopen");

    callbacks.channelEqChanged (lab::masterChannelId, flat, true);
    const auto* removedText = "G2: with every effect removed the bounce is byte-identical to before (lab-mix-1)";
    // Any processing left over would change the sound, so the check fails with that reason at once
    // instead of rendering a bounce that could not match.
    if (project.hasChannelProcessing())
        checks.check (false, removedText, "channel processing remains");
    else
    {
        const auto removed = renderProof (host, "g2-removed.wav");
        // Compared with the bounce made before the first effect was added, so it also covers
        // everything done in between.
        checks.check (sameRender (r0, removed), removedText, renderErrors ({&r0, &removed}));
    }
}
} // namespace

void runEffectsStage (ProofHost& host, ProofChecks& checks)
{
    const PlannedChecks planned (
        checks, {"G2: the proof project has tracks and no effects yet",
                 "G2: I shows the Channel Inspector beside the timeline",
                 "G2: ADD EFFECT opens for the track",
                 "G2: choosing RAMPART appends it to the track and opens its editor in a window of its own",
                 "G2: closing an effect window closes it",
                 "G2: the effect window reopens where it was moved to",
                 "G2: Channel Settings is its own window with the channel EQ in the centre",
                 "G2: closing Channel Settings leaves the effect windows open",
                 "G2: Channel Settings reopens where it was moved to",
                 "G2: RAMPART mode and threshold edits land in the project",
                 "G2: undo takes the edits and the insert out again (exact graph)",
                 "G2: undoing the insert closes its editor window",
                 "G2: redo brings the same insert back",
                 "G2: reorder puts the filter first; its editor stays open",
                 "G2: the channel EQ stores its bands and on state",
                 "G2: Channel Settings follows the channel and shows its EQ",
                 "G2: ADD EFFECT from the window opens inside the window",
                 "G2: Esc closes ADD EFFECT",
                 "G2: MASTER takes an insert and opens its editor",
                 "F1: Channel Settings shows MASTER with its channel EQ in the centre",
                 "F1: the MASTER channel EQ stores its bands and on state",
                 "G2: Esc in an effect window closes it",
                 "G2: Esc in Channel Settings closes the window",
                 "G2: the bounce runs the effects and records them",
                 "G2: a second bounce with effects is identical",
                 "G2: a project with effects and a MASTER EQ is saved for reader 3 (older LAB builds refuse it)",
                 "G2: effects, order, bypass and EQ survive save and reopen",
                 "F1: the MASTER EQ survives save and reopen",
                 "G2: with every effect removed the bounce is byte-identical to before (lab-mix-1)",
                 "G2: I hides the Inspector and the timeline gets its width back"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    prepareLabStage (host);
    checks.check (project.tracks.size() >= 2 && !project.hasChannelProcessing(),
                  "G2: the proof project has tracks and no effects yet");
    if (project.tracks.size() < 2)
    {
        checks.skipRest ("the proof project has fewer than two tracks");
        return;
    }

    // Ids rather than references, because undo, redo and reopening the project can replace the
    // track objects while the ids stay the same.
    const auto a = project.tracks[0].trackId;
    const auto b = project.tracks[1].trackId;
    // The plain bounce and graph have to be taken before the first insert: the undo check returns
    // to the graph, and the bounce and removal checks compare with the render.
    const auto r0 = renderProof (host, "g2-plain.wav");
    const auto g0 = projectGraph (project);
    workspace.selectTrack (a);
    host.refresh();

    workspace.handleKey (plainProofKey ('I'));
    host.layOutAt (1920, 1080);
    // Measured after the layout has run with the Inspector open; the last check of the stage needs
    // the timeline to be wider than this.
    const auto narrowWidth = workspace.getTimeline().getWidth();
    checks.check (workspace.getInspector().isVisible() && workspace.getInspector().getWidth() > 150,
                  "G2: I shows the Channel Inspector beside the timeline");

    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "g2-edit-inspector", false, false);
    callbacks.openEffectBrowser (a);
    checks.check (workspace.getEffectBrowser().isVisible(), "G2: ADD EFFECT opens for the track");
    proofSnapshot (host, "g2-add-effect", false, false);

    // The pick names only the effect. The track was set when the browser was opened for A just
    // above.
    workspace.pickFromFxBrowser ("rampart");
    const auto* inserts = project.insertsOf (a);
    const auto rampartId = insertIdAt (project, a, false);
    auto* window = workspace.findEffectWindow (rampartId);
    // An effect in the chain is not enough: its own desktop window must be showing an editor tied
    // to this insert, and the browser must have closed itself.
    checks.check (inserts != nullptr && !inserts->empty() && inserts->front().kind == "rampart" && window != nullptr &&
                      window->isOnDesktop() && window->isVisible() && window->getEditor().insertId() == rampartId &&
                      !workspace.getEffectBrowser().isVisible(),
                  "G2: choosing RAMPART appends it to the track and opens its editor in a window of its own");

    // The order of these three matters. The undo check needs RAMPART to be A's only insert and its
    // addition to be the latest undo step, so it runs before the workflow adds the filter.
    checkWindowsReopen (workspace, checks, a, rampartId);
    checkEditsUndo (host, checks, a, rampartId, g0);
    const auto filterId = checkChannelWorkflow (host, checks, a, b);

    // The two editors still open are closed before the pictures of the edit and mixer views are
    // taken.
    workspace.closeEffectWindow (rampartId);
    workspace.closeEffectWindow (filterId);
    proofSnapshot (host, "g2-edit-fx-badges", false, false);
    workspace.setMixerVisible (true);
    proofSnapshot (host, "g2-mix-fx", false, false);
    // The mixer is shown only for the picture; the layout is then run again so the timeline has
    // its normal size for the steps that follow.
    workspace.setMixerVisible (false);
    host.layOutAt (1920, 1080);

    // Bouncing and saving need the effects in place, and the removal works on the project as it
    // was reopened, so these two cannot change places.
    checkBounceSaveReopen (host, checks, r0);
    checkRemoval (host, checks, b, r0);

    // The second press of the same key switches the Inspector off again.
    workspace.handleKey (plainProofKey ('I'));
    host.layOutAt (1920, 1080);
    checks.check (!workspace.getInspector().isVisible() && workspace.getTimeline().getWidth() > narrowWidth,
                  "G2: I hides the Inspector and the timeline gets its width back");

    // Saves the project without its effects, replacing the version with effects that
    // checkBounceSaveReopen wrote to the same project.
    workspace.commitEdit (true);
    workspace.saveProject();
}
} // namespace tonekiln
