// The LAB's controls: every toolbar, transport and lower-panel control with its text, face, tooltip
// and range, and the commands behind the controls and the timeline's callbacks. A control whose
// command is not there is built without a click or change handler and stays disabled (updateControls
// enables a control only when it has one).
#include "lab/workspace/LabWorkspace.h"

#include "lab/workspace/LabControlSetUp.h"
#include "lab/workspace/LabSelection.h"
#include "lab/workspace/ZoomSliderMapping.h"
#include "lab/workspace/menus/GridMenu.h"

namespace tonekiln::lab
{
// The parts are built first and wired last. Children added later lie in front in JUCE, so the
// timeline, added first, stays behind the controls.
void LabWorkspace::buildControls()
{
    addAndMakeVisible (timeline);
    buildToolbar();
    buildTransportAndPanel();
    pitchTime.build();
    // addChildComponent adds without showing, so the mixer and the process shelf stay hidden until
    // they are made visible.
    addChildComponent (mixerView);
    addChildComponent (processShelf);
    wireTimeline();
    wirePitchTimeControls();
}

// The toolbar gets a set of callbacks and needs no knowledge of the workspace's commands. They
// capture this, so they must not be called after the workspace has gone.
void LabWorkspace::buildToolbar()
{
    LabToolbar::Commands commands;
    commands.showMode = [this] (bool mix) { setMixerVisible (mix); };
    commands.split = [this] { splitSelectedAtPlayhead(); };
    commands.copy = [this] { copySelectedClips(); };
    commands.cut = [this] { cutSelectedClips(); };
    commands.undo = [this] { undo(); };
    commands.fadeToPlayhead = [this] (bool fadeIn) { fadeToPlayhead (fadeIn); };
    commands.showTrimMenu = [this] (juce::Rectangle<int> area) { showTrimMenu (area); };
    commands.toggleSnap = [this] { toggleSnap(); };
    commands.showGridMenu = [this] { showGridMenu(); };
    commands.showProjectMenu = [this] (juce::Rectangle<int> area) { showProjectMenu (area); };
    // The slider reports a position, not a zoom, so it is mapped first. The other direction runs
    // through timeline.onZoomChanged, which brings the slider into line when the timeline changes
    // its own zoom.
    commands.zoom = [this] (double position) { timeline.setZoom (zoomForSliderPosition (position), playheadFrame()); };
    toolbar.build (*this, std::move (commands));
}

void LabWorkspace::buildTransportAndPanel()
{
    setUpButton (*this, playButton, "transport", "Play / pause (Space)");
    playButton.onClick = [this]
    {
        togglePlay();
        updateControls();
    };
    setUpButton (*this, stopButton, "dark:stop", "Stop and return to zero");
    stopButton.setButtonText ({});
    stopButton.setTitle ("Stop");
    stopButton.onClick = [this]
    {
        engine.getClock().stop();
        updateControls();
    };
    setUpButton (*this, loopButton, "dark:loop",
                 "Loop (L): cycle playback inside the loop range. Draw the range on the ruler's top strip, or select "
                 "clips and press P. While loop is on, Render and Export render exactly the loop range.");
    loopButton.setTitle ("LOOP");
    loopButton.onClick = [this] { toggleLoop(); };

    addAndMakeVisible (seekBar);
    // The bar reports a fraction of the project's length. With the end at frame 480000, 0.25 seeks
    // to frame 120000. The length counts as at least one frame, so an empty project gives a usable
    // number too.
    seekBar.onSeek = [this] (double fraction)
    { seekTo ((juce::int64) ((double) juce::jmax ((juce::int64) 1, project.endFrame()) * fraction)); };
    setUpButton (*this, addSoundButton, {},
                 "Add sound: create from a prompt, or add from Library, files or this project's renders");

    setUpSlider (*this, speakerSlider, 0.0, 1.0, 0.01, "Speaker (monitor) volume");
    // Set without notification and before the handler is attached, so building the control doesn't
    // call the engine.
    speakerSlider.setValue (0.8, juce::dontSendNotification);
    speakerSlider.setTooltip ("Monitor volume only. Never changes the bounce.");
    // Clamped again here, so the engine gets a volume from 0 to 1 whatever range the slider is
    // later given.
    speakerSlider.onValueChange = [this]
    { engine.setMonitorVolume ((float) juce::jlimit (0.0, 1.0, speakerSlider.getValue())); };

    setUpBox (*this, tempoBox, "boxed", "Project tempo",
              "Project tempo in quarter notes per minute. Sets the bars/beats ruler and grid; it never moves or "
              "stretches audio. Type any value from 10 to 400.");
    tempoBox.addItem ("Not set", 1);
    addNumberItems (tempoBox, tempoValues, " BPM", 1);
    setUpBox (*this, timeSignatureBox, "boxed", "Time signature", "Time signature for the bars/beats ruler and grid");
    // Ids count up from 1, so "4/4" is 1 and "12/8" is 7. JUCE keeps 0 for "nothing selected".
    timeSignatureBox.addItemList ({"4/4", "3/4", "2/4", "5/4", "6/8", "7/8", "12/8"}, 1);

    // Lower panel
    setUpButton (*this, clipTabButton, "mode", {});
    // The panel starts on the clip tab. The state is set without notification, so no click is
    // reported while the controls are still being built.
    clipTabButton.setToggleState (true, juce::dontSendNotification);
    // The argument picks the page: false is the clip page and true is the pitch and time page,
    // which the clip menu's pitch item opens as well.
    clipTabButton.onClick = [this] { showClipPanel (false); };
    setUpButton (*this, pitchTimeTabButton, "mode",
                 "Independent pitch and length for the selected clip (quentara pitch/time)");
    pitchTimeTabButton.onClick = [this] { showClipPanel (true); };
    setUpButton (*this, processTabButton, "mode",
                 "The selected clip's track effects: open an editor, add an effect, Channel Settings");
    processTabButton.onClick = [this] { showProcessPanel(); };
    setUpButton (*this, analyzeTabButton, "mode", "Analysis is not available in this build");
    analyzeTabButton.setEnabled (false);
    setUpButton (*this, foldButton, "tool",
                 "Fold the lower panel away for a taller editor, or bring it back (saved with the project)");
    foldButton.onClick = [this] { setLowerPanelFolded (!lowerPanelFolded); };

    setUpSlider (*this, clipGainSlider, -48.0, 12.0, 0.1, "Clip gain in dB");
    setReset (clipGainSlider, 0.0);
    clipGainSlider.onValueChange = [this] { clipGainChanged(); };
    setUpSlider (*this, trackPanSlider, -1.0, 1.0, 0.01, "Track pan");
    setReset (trackPanSlider, 0.0);
    trackPanSlider.setTooltip ("Track pan (equal-power for mono, balance for stereo)");
    trackPanSlider.onValueChange = [this] { trackPanChanged(); };
    // A gesture shows its steps without recording; its release records one undo step.
    for (auto* slider : {&clipGainSlider, &trackPanSlider})
    {
        // Both sliders share these two flags. The first says that a drag is running, the second
        // whether it has changed anything yet, and every new drag starts with the second one
        // cleared.
        slider->onDragStart = [this]
        {
            sliderInGesture = true;
            sliderGestureChanged = false;
        };
        slider->onDragEnd = [this]
        {
            sliderInGesture = false;
            // The exchange reads the flag and clears it in one step. A press and release without a
            // change commits nothing, while a drag through twenty values ends in one recorded
            // commit.
            if (std::exchange (sliderGestureChanged, false))
                commitEdit (true);
        };
    }

    const std::initializer_list<int> fadeValues{0, 5, 10, 25, 56, 100, 250, 320, 500, 1000};
    setUpBox (*this, fadeInBox, {}, "Fade in duration", {});
    addNumberItems (fadeInBox, fadeValues, " ms", 1);
    setUpBox (*this, fadeOutBox, {}, "Fade out duration", {});
    addNumberItems (fadeOutBox, fadeValues, " ms", 1);
    // Either box applies both texts, because setClipFades takes the two lengths together.
    // applyFadeBoxes drops the call if neither length differs from the clip's.
    for (auto* box : {&fadeInBox, &fadeOutBox})
        box->onChange = [this] { applyFadeBoxes (fadeInBox.getText(), fadeOutBox.getText()); };

    // Render row
    setUpButton (*this, renderNewButton, "mode",
                 "Render the project offline to a new WAV inside the project (renders/), with provenance");
    setUpButton (*this, exportButton, "primary", "Render the project offline and save the WAV where you choose");
}

// The timeline reports gestures and asks its questions through these callbacks, so edits to the
// project are made on this side. A gesture the project refuses ends in a warning here and without
// a commit.
void LabWorkspace::wireTimeline()
{
    timeline.playheadFrame = [this] { return playheadFrame(); };
    // A new selection is stored without a commit. The first clip's track is remembered in
    // lastSelectedTrackId; clearing the selection leaves the last track remembered.
    timeline.onSelectionChanged = [this] (const juce::StringArray& clipIds)
    {
        project.setSelectedClips (clipIds);
        const Track* track = nullptr;
        if (!clipIds.isEmpty() && project.findClip (clipIds[0], &track) != nullptr && track != nullptr)
            lastSelectedTrackId = track->trackId;
        updateControls();
    };
    timeline.onSeek = [this] (juce::int64 frame) { seekTo (frame); };
    timeline.onMoveClip = [this] (const juce::String& clipId, const juce::String& trackId, juce::int64 start)
    { moveClipWithChoice (clipId, trackId, start); };
    timeline.onMoveClips = [this] (const juce::StringArray& clipIds, juce::int64 delta, int lanes, bool duplicate)
    { moveOrDuplicateClips (clipIds, delta, lanes, duplicate); };
    timeline.onTrimClip = [this] (const juce::String& clipId, bool atStart, juce::int64 frame)
    { trimClip (clipId, atStart, frame); };
    timeline.onSplitClip = [this] (const juce::String& clipId, juce::int64 frame) { splitClipAt (clipId, frame); };
    timeline.onTrackMenu = [this] (const juce::String& trackId, juce::Rectangle<int> screenArea)
    { showTrackMenu (trackId, screenArea); };
    // A range drawn on the ruler also switches the loop on, as setting it from the selection does.
    timeline.onLoopRange = [this] (std::pair<juce::int64, juce::int64> range) {
        setLoopRange ({range.first, range.second}, true, "Loop range");
    };
    timeline.onToggleLoop = [this] { toggleLoop(); };
    timeline.sourceLength = [this] (const juce::String& sourceKey) { return sourceLengthForKey (sourceKey); };
    // The message turns frames into milliseconds: a delta of 480 at 48000 Hz gives 480 * 1000 /
    // 48000 = 10.0 ms. A move to the left shows a negative number.
    timeline.onMoveCrossfade = [this] (const juce::String& outgoing, const juce::String& incoming, juce::int64 delta)
    {
        juce::String error;
        if (!project.moveCrossfade (outgoing, incoming, delta, error))
        {
            setStatus (error, true);
            // Nothing was committed, so the controls are refreshed here explicitly after the
            // refusal.
            updateControls();
            return;
        }
        commitEdit (true);
        setStatus ("Crossfade moved " + juce::String ((double) delta * 1000.0 / project.projectSampleRate, 1) +
                       " ms; its length is kept.",
                   false);
    };
    timeline.onSetFades = [this] (const juce::String& clipId, juce::int64 fadeIn, juce::int64 fadeOut)
    {
        juce::String error;
        commitOrWarn (project.setClipFades (clipId, fadeIn, fadeOut, error), error);
    };
    timeline.onToggleMuteSolo = [this] (const juce::String& trackId, bool solo)
    { channelCallbacks.toggleMuteSolo (trackId, solo); };
    // The last argument marks the end of the gesture and is passed on as it comes. A track that is
    // no longer in the project is ignored.
    timeline.onTrackGain = [this] (const juce::String& trackId, double gainDb, bool final)
    {
        if (project.findTrack (trackId) != nullptr)
            channelCallbacks.gainChanged (trackId, gainDb, final);
    };
    timeline.onDropSources = [this] (const juce::StringArray& keys, const juce::String& trackId, juce::int64 start)
    { addSourcesByKey (keys, trackId, start); };
    timeline.onZoomChanged = [this] { syncZoomSlider(); };
    timeline.onRulerMode = [this] (bool bars) { setRulerMode (bars); };
    timeline.onSelectTrack = [this] (const juce::String& trackId) { selectChannel (trackId); };
}

//==============================================================================
void LabWorkspace::seekTo (juce::int64 frame)
{
    engine.getClock().seek (frame);
    updateControls();
}

// The switch itself lives in timeline.snapping, and the toolbar only shows it. The message depends
// on whether the project has a tempo grid, and nothing is committed to the project here.
void LabWorkspace::toggleSnap()
{
    auto& snapping = timeline.snapping;
    snapping.snapEnabled = !snapping.snapEnabled;
    toolbar.showSnap (snapping.snapEnabled);
    setStatus (snapping.snapEnabled ? snapDescription (project.tempoGrid().has_value(), snapping.gridResolution)
                                    : snapOffDescription(),
               false);
    timeline.repaint();
}

void LabWorkspace::showGridMenu()
{
    // A picture of the current settings, from which the menu's items are built. The handler later
    // reads the live settings and not this copy.
    const GridMenuContext context{project.tempoGrid().has_value(), timeline.snapping.gridResolution, timeline.barsRuler,
                                  timeline.showGridLines};
    auto menu = toPopupMenu (gridMenuItems (context));
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toolbar.getGridButton()),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->onGridMenuResult (result);
                        });
}

// Three kinds of item share one menu. gridResolutionForItem returns an empty text for an id that
// is no resolution, which lets the ruler and grid-line items through to the later tests.
void LabWorkspace::onGridMenuResult (int itemId)
{
    if (const auto resolution = gridResolutionForItem (itemId); resolution.isNotEmpty())
        setGridResolution (resolution);
    else if (itemId == gridMenuTimeRuler || itemId == gridMenuBarsRuler)
        setRulerMode (itemId == gridMenuBarsRuler);
    else if (itemId == gridMenuGridLines)
    {
        // Grid lines only affect drawing, so the flag is flipped on the timeline and a repaint is
        // enough.
        timeline.showGridLines = !timeline.showGridLines;
        timeline.repaint();
    }
}

// Changes the first selected clip only. During a drag each step is committed with false, which
// shows it without an undo step, and the release commits once with true. A change outside a drag
// is recorded at once.
void LabWorkspace::clipGainChanged()
{
    const auto& selection = project.uiState.selectedClipIds;
    if (selection.isEmpty() || project.findClip (selection[0]) == nullptr)
        return;
    juce::String error;
    if (!project.setClipGain (selection[0], clipGainSlider.getValue(), error))
    {
        setStatus (error, true);
        return;
    }
    // Set only after the project has accepted the gain, so a drag whose every step was refused
    // leaves nothing to record. Once true, it stays true until the release.
    sliderGestureChanged = sliderGestureChanged || sliderInGesture;
    commitEdit (!sliderInGesture);
}

// The slider pans the track that holds the first selected clip, so the other clips on that track
// are affected too.
void LabWorkspace::trackPanChanged()
{
    const auto& selection = project.uiState.selectedClipIds;
    const Track* track = nullptr;
    if (selection.isEmpty() || project.findClip (selection[0], &track) == nullptr || track == nullptr)
        return;
    sliderGestureChanged = sliderGestureChanged || sliderInGesture;
    // The last argument is the opposite of "in a drag": false for each step while dragging, true
    // for a single change. The release is recorded by the slider's onDragEnd.
    setTrackPan (track->trackId, trackPanSlider.getValue(), !sliderInGesture);
}
} // namespace tonekiln::lab
