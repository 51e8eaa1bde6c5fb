// The LAB proof script's mixer checks: the MIX view's strips, their gain, mute, pan, typed gain, key
// and drag edits, the MASTER gain in the render, the monitor volume outside it, the meter store, an
// empty track's strip and selection, meters lit by real playback and 22 strips with MASTER pinned;
// then the device benchmarks.
#include "lab/engine/MeterStore.h"
#include "lab/mixer/logic/MeterState.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofDeviceBenchmark.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofMouseEvent.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
// Compares decibel values that went through edits and undo. The tolerance of 1.0e-9 dB absorbs
// floating-point rounding, while -6.0 and -5.5 still count as different.
bool sameDb (double a, double b)
{
    return std::abs (a - b) < 1.0e-9;
}

// Runs the button's click handler directly, so its effect is complete when this returns and the
// next check can read it. Calling the handler does not flip the button's own toggle state, so a
// later check on getToggleState() tests what the workspace set.
void click (juce::Button& button)
{
    // An empty std::function throws when it is called, so a button without a handler is skipped.
    if (button.onClick)
        button.onClick();
}

/** Shown levels and holds at -120 dB, hold times 0, the clip latch off. */
void resetMeter (lab::MeterState& meter)
{
    for (int side = 0; side < 2; ++side)
    {
        meter.level[side] = lab::MeterState::floorDb;
        meter.hold[side] = lab::MeterState::floorDb;
        meter.holdTime[side] = 0.0;
    }
    meter.clipped = false;
}

/** Press at the fader's centre, twelve drag steps of 4 px upwards and the release 48 px above. */
void dragFaderUp (lab::LabFader& fader)
{
    const auto centre = fader.getLocalBounds().toFloat().getCentre();
    fader.mouseDown (makeProofMouseEvent (fader, centre, centre, false));
    // Twelve separate values pass through the fader between one press and one release, which gives
    // the single-revision check in runMixerStage something to tell apart from one jump. Step 12 is
    // at 12 * 4 = 48 px, the same point as the release, so the release adds no further movement.
    for (int step = 1; step <= 12; ++step)
        fader.mouseDrag (makeProofMouseEvent (fader, centre.translated (0.0f, -4.0f * (float) step), centre, true));
    fader.mouseUp (makeProofMouseEvent (fader, centre.translated (0.0f, -48.0f), centre, true));
}

/** A press on the density button, as a click on WIDE or NARROW gives it. */
void pressDensity (lab::LabMixerView& mixer, bool narrow)
{
    // The density buttons are areas in the mixer's layout, so the press goes to the mixer itself
    // at the centre of the wanted area.
    const auto point = mixer.getLayout().densityButton (narrow).getCentre();
    mixer.mouseDown (makeProofMouseEvent (mixer, point, point, false));
}

// Looks at the first side of each track strip and leaves MASTER out; the caller checks that one
// separately. The limit of -100 dB lies above the meters' resting level of -120 dB, so a strip at
// rest does not count as lit.
bool anyTrackStripLit (const lab::LabMixerView& mixer)
{
    for (int i = 0; i < mixer.getStripCount(); ++i)
        if (mixer.getStrip (i)->getMeter().level[0] > -100.0f)
            return true;
    return false;
}

/** The meter store and the shown meters: a peak over full scale latches, reading drains the store. */
void checkMeterStore (lab::LabWorkspace& workspace, ProofChecks& checks)
{
    auto& mixer = workspace.getMixerView();
    auto& store = workspace.getEngine().getClock().getMeters();
    // Takes out whatever earlier playback left in the store, so that the update after the two
    // raises shows these peaks alone.
    mixer.updateMeters (store, true);
    // 1.25 is 20 * log10 (1.25), about +1.94 dB: over full scale, so the clip latch must set, and
    // just above the 1.9 the check asks for.
    store.raise (0, 1.25f);
    store.raise (lab::MeterStore::masterLeft, 0.5f);
    mixer.updateMeters (store, true);
    const auto& first = mixer.getStrip (0)->getMeter();
    // 20 * log10 (0.5) is about -6.02 dB, so the lower bound of -100 has no effect for this peak.
    const auto halfDb = std::max (-100.0, 20.0 * std::log10 (0.5));
    const auto master = mixer.meterFor (lab::masterChannelId);
    // The closing take() must return 0, which shows that updateMeters emptied the slot and did not
    // merely look at it. It stands last because taking is itself a read that drains.
    checks.check (first.clipped && first.level[0] > 1.9f && master &&
                      std::abs ((double) master->first - halfDb) <= 0.01 &&
                      store.take (lab::MeterStore::masterLeft) == 0.0f,
                  "M1: meters show the peaks (a clip latches over 0 dBFS) and are drained after reading");
}

/** An empty track's strip and the selection between its strip, EDIT and a track header. */
void checkEmptyTrack (lab::LabWorkspace& workspace, ProofChecks& checks)
{
    const auto& project = workspace.getProject();
    auto& mixer = workspace.getMixerView();
    auto& timeline = workspace.getTimeline();

    // A copy, because project is a live reference: the later comparisons need the clip selection
    // as it was before the track was added and strips and headers were clicked.
    const auto selection = project.uiState.selectedClipIds;
    const auto emptyId = workspace.editProject().addTrack ("Empty Bus Test").trackId;
    workspace.commitEdit (true);
    checks.check (mixer.getStripCount() == (int) project.tracks.size(),
                  "M1: a new (empty) track gets a strip immediately");

    // The new track is the last one, so its strip is the last strip.
    mixer.getStrip (mixer.getStripCount() - 1)->onSelect();
    checks.check (workspace.getSelectedTrackId() == emptyId && project.uiState.selectedClipIds == selection,
                  "M1: selecting an empty track's strip selects the track; the clip selection stays");

    click (workspace.getEditButton());
    checks.check (timeline.getSelectedTrackId() == emptyId, "M1: EDIT shows the same selected track");

    // Lane 0 is scrolled into view first, because the click point below is worked out from where
    // that lane is at the moment.
    timeline.scrollToLane (0);
    // The point lies a fifth of the way down the lane: with a lane top of 50 and a height of 100,
    // y would be 70.
    const juce::Point<float> header (140.0f, timeline.view.laneTop (0) + 0.2f * timeline.view.laneHeight());
    timeline.mouseDown (makeProofMouseEvent (timeline, header, header, false));
    checks.check (workspace.getSelectedTrackId() == project.tracks.front().trackId &&
                      project.uiState.selectedClipIds == selection,
                  "M1: clicking a track header in EDIT selects that track only");

    // A single undo has to be enough. If selecting the strip, pressing EDIT or clicking the header
    // had added an undo step, the track would still be there and the check would fail.
    workspace.undo();
    checks.check (mixer.getStripCount() == (int) project.tracks.size() && project.findTrack (emptyId) == nullptr,
                  "M1: undo removes the empty track and its strip");
}

/** Real playback from frame 0 for 700 ms with the monitor muted lights the strips' meters. */
void checkPlaybackMeters (lab::LabWorkspace& workspace, ProofChecks& checks)
{
    auto& mixer = workspace.getMixerView();
    auto& engine = workspace.getEngine();
    auto& clock = engine.getClock();
    // checkEmptyTrack leaves the timeline showing, so the mixer has to be brought back first.
    click (workspace.getMixButton());
    engine.setMonitorVolume (0.0f);
    clock.seek (0);
    // Drains the store before playback starts, so that the peaks read after the wait come from
    // this playback.
    mixer.updateMeters (clock.getMeters(), true);
    clock.play();
    juce::Thread::sleep (700);
    mixer.updateMeters (clock.getMeters(), true);
    clock.stop();
    const auto master = mixer.meterFor (lab::masterChannelId);
    checks.check (anyTrackStripLit (mixer) && master && master->first > -100.0f,
                  "M1: playback on the real output device lights the track and master meters (real feed, monitor "
                  "muted)");
}

/** The first track soloed, rendered at 0 dB, at -6 dB and panned hard left, then undone back to where it
    started. Each channel is measured in the rendered file. */
void checkTrackRenderLevels (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    // The state to get back to. The undo loop below compares against it, so it has to be taken
    // before the first edit.
    const auto start = projectGraph (workspace.getProject());
    auto& strip = *workspace.getMixerView().getStrip (0);
    // True asks for solo; runMixerStage passes false to the same callback for mute. With the track
    // soloed, the peaks in the file belong to this track and not to the whole mix.
    strip.onMuteSolo (true);
    // The reference is set to 0 dB explicitly, so the expected ratio does not depend on the gain
    // the project came with.
    strip.onGainChanged (0.0, true);
    const auto unity = renderProof (host, "m1-track-0db.wav");
    strip.onGainChanged (-6.0, true);
    const auto down = renderProof (host, "m1-track-6db.wav");
    // The gain is still -6 dB here, so the panned render is judged by absolute limits and not
    // against the 0 dB one.
    strip.onPanChanged (-1.0, true);
    const auto left = renderProof (host, "m1-track-hard-left.wav");
    // Up to four edits were made: solo, two gains and pan. The loop stops as soon as the project
    // matches the start, so if one of them left no undo step, it does not go on to undo work from
    // before this check.
    for (int edit = 0; edit < 4 && projectGraph (workspace.getProject()) != start; ++edit)
        workspace.undo();

    const auto g = std::pow (10.0, -6.0 / 20.0);
    const auto unityPeaks = renderedChannelPeaks (unity.file);
    const auto downPeaks = renderedChannelPeaks (down.file);
    // A ratio of peaks says something only if both renders succeeded, are equally long and have
    // two channels each.
    auto scaled = unity.ok && down.ok && unity.frames == down.frames && unityPeaks.size() == 2 && downPeaks.size() == 2;
    juce::StringArray measured;
    for (int channel = 0; channel < juce::jmin (unityPeaks.size(), downPeaks.size()); ++channel)
    {
        const auto at0 = (double) unityPeaks[channel], at6 = (double) downPeaks[channel];
        // Both channels must pass. A peak of at most 1.0e-4 (-80 dB) is rejected, because a silent
        // track would otherwise match any ratio. The tolerance is relative: a 0 dB peak of 0.8
        // must become about 0.400950, within 0.0000008.
        scaled = scaled && at0 > 1.0e-4 && std::abs (at6 - g * at0) <= at0 * 1.0e-6;
        // The ratio is kept for the failure text; a silent reference is named as such instead of
        // dividing by zero.
        measured.add (at0 > 0.0 ? juce::String (at6 / at0, 6) : "silence");
    }
    const auto errors = renderErrors ({&unity, &down});
    checks.check (scaled, "M1: a track fader at -6 dB renders its track at exactly 0.5012 of its 0 dB level",
                  errors.isNotEmpty() ? errors
                                      : "the channels of the -6 dB render peak at " +
                                            measured.joinIntoString (" and ") + " of the 0 dB one");

    const auto leftPeaks = renderedChannelPeaks (left.file);
    // Silence on the right means at most 1.0e-6, or -120 dB. The left must exceed 1.0e-4, so that
    // a completely silent file does not pass as panned.
    const auto silentRight = left.ok && leftPeaks.size() == 2 && leftPeaks[0] > 1.0e-4f && leftPeaks[1] <= 1.0e-6f;
    checks.check (silentRight, "M1: a track panned hard left renders silence on the right",
                  left.ok
                      ? "the channels peak at " + juce::String (leftPeaks[0]) + " and " + juce::String (leftPeaks[1])
                      : renderErrors ({&left}));
}

/** "Layer" tracks up to 22 in one commit; the strips scroll while MASTER stays, and NARROW fits more. */
void checkManyStrips (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    auto& mixer = workspace.getMixerView();
    // Copied before any track is added, to compare with the bounds after the strips have been
    // scrolled.
    const auto masterBounds = mixer.getMasterStrip().getBounds();
    // Starts after the tracks already present: with 2 tracks it adds "Layer 3" to "Layer 22". The
    // single commit after the loop lets one undo take them all away again.
    for (auto k = (int) workspace.getProject().tracks.size() + 1; k <= 22; ++k)
        workspace.editProject().addTrack ("Layer " + juce::String (k));
    workspace.commitEdit (true);
    host.layOutAt (1920, 1080);

    auto& viewport = mixer.getStripViewport();
    // The content's full width is further than the view can scroll; the viewport limits it to the
    // right-hand end, where the last strip is.
    if (auto* content = viewport.getViewedComponent())
        viewport.setViewPosition (content->getWidth(), 0);
    const auto* last = mixer.getStrip (21);
    // isShowing() stays true for a strip that is scrolled out of sight, so the view area must also
    // intersect the strip's bounds. Unchanged master bounds show that MASTER did not scroll along.
    checks.check (mixer.getStripCount() == 22 && mixer.getMasterStrip().getBounds() == masterBounds &&
                      viewport.getViewPositionX() > 0 && last != nullptr && last->isShowing() &&
                      viewport.getViewArea().intersects (last->getBounds()),
                  "M1: 22 strips scroll horizontally with MASTER pinned");
    proofSnapshot (host, "lab-m1-mixer-22-tracks", false, false);

    pressDensity (mixer, true);
    host.layOutAt (1920, 1080);
    checks.check (mixer.visibleStripCount() > 8, "M1: NARROW density shows more strips");
    proofSnapshot (host, "lab-m1-mixer-narrow", false, false);
    // Back to WIDE, so the benchmarks that follow do not run with the narrow strips.
    pressDensity (mixer, false);
}
} // namespace

// Each section edits the shared project, checks it and undoes the edit before the next one relies
// on the starting values. The order therefore matters: a missing or extra undo shifts the results
// of later checks. The host must already have a lab workspace, since the pointer is used without a
// test.
void runMixerStage (ProofHost& host, ProofChecks& checks)
{
    // These titles repeat word for word the ones given to the checks, so a title changed in one
    // place has to be changed in the other. The object lives until the function returns, including
    // the early return below.
    const PlannedChecks planned (
        checks, {"M1: MIXER replaces the timeline with one strip per track",
                 "M1: a strip fader sets its track's gain",
                 "M1: undo restores the track gain",
                 "M1: a track fader at -6 dB renders its track at exactly 0.5012 of its 0 dB level",
                 "M1: a track panned hard left renders silence on the right",
                 "M1: a strip's M mutes its track",
                 "M1: undo unmutes",
                 "M1: the master fader scales the render exactly (-6 dB) and is part of the project",
                 "M1: SPEAKER at 25 % leaves the render byte-identical (monitor only)",
                 "M1: meters show the peaks (a clip latches over 0 dBFS) and are drained after reading",
                 "M1: undo restores the master gain",
                 "M1: EDIT in the mode group shows the timeline",
                 "M1: MIX in the mode group (EDIT | MIX | PROCESS) shows the console",
                 "M1: typing -4.8 in the dB readout sets the gain",
                 "M1: the up arrow raises the fader by 0.5 dB",
                 "M1: the rotary pan sets L 12",
                 "M1: a fader drag over many values is exactly one revision",
                 "M1: one undo restores the whole drag",
                 "M1: a new (empty) track gets a strip immediately",
                 "M1: selecting an empty track's strip selects the track; the clip selection stays",
                 "M1: EDIT shows the same selected track",
                 "M1: clicking a track header in EDIT selects that track only",
                 "M1: undo removes the empty track and its strip",
                 "M1: playback on the real output device lights the track and master meters (real feed, monitor muted)",
                 "M1: 22 strips scroll horizontally with MASTER pinned",
                 "M1: NARROW density shows more strips",
                 mixerBenchmarkCheck,
                 effectsBenchmarkCheck,
                 "M1: F3 / EDIT brings the timeline back"});
    auto& workspace = *host.labWorkspace();
    // A live reference: the checks below see each edit and each undo through it without fetching
    // the project again.
    const auto& project = workspace.getProject();
    auto& mixer = workspace.getMixerView();
    auto& timeline = workspace.getTimeline();
    auto& engine = workspace.getEngine();

    host.layOutAt (1920, 1080);
    workspace.renderPendingPitchTimeNow();
    workspace.setMixerVisible (true);

    checks.check (workspace.isMixerVisible() && mixer.isVisible() && !timeline.isVisible() &&
                      mixer.getStripCount() == (int) project.tracks.size(),
                  "M1: MIXER replaces the timeline with one strip per track");
    // Strip 0 takes the gain, pan and drag edits and strip 1 the mute, so with fewer than two
    // nothing below could run. The remaining checks are failed with the counts as the reason.
    if (project.tracks.size() < 2 || mixer.getStripCount() < 2)
    {
        checks.failRest ("the stage needs two tracks with their strips, and has " +
                         juce::String ((int) project.tracks.size()) + " tracks with " +
                         juce::String (mixer.getStripCount()) + " strips");
        return;
    }

    // The reference for the master gain check further down. The track edits in between must be
    // completely undone, or the two renders would differ by more than the master gain.
    const auto r0 = renderProof (host, "m1-before.wav");
    const auto g0 = project.tracks[0].gainDb;
    mixer.getStrip (0)->onGainChanged (-6.0, true);
    checks.check (sameDb (project.tracks[0].gainDb, -6.0), "M1: a strip fader sets its track's gain");
    workspace.undo();
    checks.check (sameDb (project.tracks[0].gainDb, g0), "M1: undo restores the track gain");
    checkTrackRenderLevels (host, checks);

    mixer.getStrip (1)->onMuteSolo (false);
    checks.check (project.tracks[1].mute, "M1: a strip's M mutes its track");
    workspace.undo();
    checks.check (!project.tracks[1].mute, "M1: undo unmutes");

    mixer.getMasterStrip().onGainChanged (-6.0, true);
    const auto r6 = renderProof (host, "m1-master-6.wav");
    const auto g = std::pow (10.0, -6.0 / 20.0);
    // The whole file's peak must shrink by 10^(-6/20), about 0.501187, within one millionth of the
    // reference peak. Frame counts are compared first, so that a shortened render cannot pass.
    checks.check (sameDb (project.masterGainDb, -6.0) && r0.ok && r6.ok && r0.frames == r6.frames &&
                      std::abs ((double) r6.peak - g * (double) r0.peak) <= (double) r0.peak * 1.0e-6,
                  "M1: the master fader scales the render exactly (-6 dB) and is part of the project",
                  renderErrors ({&r0, &r6}));
    // The master gain stays at -6 dB until after this render, because the result is compared with
    // r6, which was made at that gain.
    engine.setMonitorVolume (0.25f);
    const auto quarter = renderProof (host, "m1-speaker-quarter.wav");
    checks.check (sameRender (r6, quarter), "M1: SPEAKER at 25 % leaves the render byte-identical (monitor only)",
                  renderErrors ({&r6, &quarter}));

    checkMeterStore (workspace, checks);
    // checkMeterStore raised made-up peaks on exactly these two strips. Clearing them keeps the
    // latched clip and the levels out of the later playback check and snapshots.
    resetMeter (mixer.getStrip (0)->getMeter());
    resetMeter (mixer.getMasterStrip().getMeter());
    // Takes back the master gain edit from before the monitor and meter checks. One undo reaches
    // it only if neither of those added an undo step.
    workspace.undo();
    checks.check (sameDb (project.masterGainDb, 0.0), "M1: undo restores the master gain");

    click (workspace.getEditButton());
    checks.check (!mixer.isVisible() && timeline.isVisible() && !workspace.getMixButton().getToggleState(),
                  "M1: EDIT in the mode group shows the timeline");
    click (workspace.getMixButton());
    checks.check (mixer.isVisible() && workspace.getMixButton().getToggleState(),
                  "M1: MIX in the mode group (EDIT | MIX | PROCESS) shows the console");

    auto& first = *mixer.getStrip (0);
    // The synchronous notification delivers the text before setText() returns, so the gain can be
    // read on the next line.
    first.getGainField().setText ("-4.8", juce::sendNotificationSync);
    checks.check (sameDb (project.tracks[0].gainDb, -4.8), "M1: typing -4.8 in the dB readout sets the gain");
    workspace.undo();

    mixer.getStrip (0)->getFader().keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // The typed gain was undone just before, so the step counts from g0: a track at -3 dB must end
    // at -2.5 dB.
    checks.check (std::abs (project.tracks[0].gainDb - (g0 + 0.5)) < 1.0e-9,
                  "M1: the up arrow raises the fader by 0.5 dB");
    workspace.undo();

    // Pan runs to -1.0 at hard left, so L 12 is 12 % of the way, or -0.12.
    mixer.getStrip (0)->onPanChanged (-0.12, true);
    checks.check (std::abs (project.tracks[0].pan + 0.12) < 1.0e-9, "M1: the rotary pan sets L 12");
    workspace.undo();

    const auto r0Revision = project.revision;
    dragFaderUp (mixer.getStrip (0)->getFader());
    // Exactly one more revision means that the twelve values on the way were not committed one by
    // one. The gain must also differ from g0, so that a drag that moved nothing does not pass.
    checks.check (project.revision == r0Revision + 1 && !sameDb (project.tracks[0].gainDb, g0),
                  "M1: a fader drag over many values is exactly one revision");
    workspace.undo();
    checks.check (sameDb (project.tracks[0].gainDb, g0), "M1: one undo restores the whole drag");

    checkEmptyTrack (workspace, checks);
    checkPlaybackMeters (workspace, checks);

    proofSnapshot (host, "lab-m1-mixer", false, false);
    click (workspace.getEditButton());
    host.layOutAt (1920, 1080);
    proofSnapshot (host, "lab-m1-quickmix", false, false);
    click (workspace.getMixButton());

    // The added tracks stay in the project when this returns, so the device benchmarks run with 22
    // strips; the undo steps come after them.
    checkManyStrips (host, checks);
    runMixerDeviceBenchmarks (host, checks);

    workspace.undo();
    workspace.undo();
    workspace.setMixerVisible (false);
    checks.check (timeline.isVisible() && !mixer.isVisible(), "M1: F3 / EDIT brings the timeline back");
}
} // namespace tonekiln
