#pragma once

// The LAB mode of the main window: owns the open project with its undo history, the LAB engine on
// the shared audio device, the decoded media, the one-thread job pool, the timeline, the channel views
// with their floating windows, and turns LAB commands into project edits. The Workbench creates one,
// fills its host record and feeds it every session snapshot.

#include "engine/LibrarySound.h"
#include "lab/effects/EffectNodeRegistry.h"
#include "lab/engine/BounceResult.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/LiveMixStaging.h"
#include "lab/engine/MixSnapshot.h"
#include "lab/engine/StemCommands.h"
#include "lab/mixer/views/LabChannelSettings.h"
#include "lab/mixer/views/LabEffectEditor.h"
#include "lab/mixer/views/LabFxBrowser.h"
#include "lab/mixer/views/LabInspector.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabMixerView.h"
#include "lab/mixer/views/LabProcessShelf.h"
#include "lab/model/ClipboardClip.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/model/Project.h"
#include "lab/model/RecoveryJournal.h"
#include "lab/workspace/LabAddButton.h"
#include "lab/workspace/LabDragTile.h"
#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/LabKeyMap.h"
#include "lab/workspace/LabLayout.h"
#include "lab/workspace/LabRenderCard.h"
#include "lab/workspace/LabSeek.h"
#include "lab/workspace/LabVisibility.h"
#include "lab/workspace/LabWorkspaceHost.h"
#include "lab/workspace/generation/LabGeneration.h"
#include "lab/workspace/history/LabEditHistory.h"
#include "lab/workspace/menus/ClipMenu.h"
#include "lab/workspace/pitchtime/LabPitchTimePanel.h"
#include "lab/workspace/pitchtime/PitchTimeRequest.h"
#include "lab/workspace/render/LabRenderExport.h"
#include "lab/workspace/sources/LabSoundIntake.h"
#include "lab/workspace/sources/LabSourcePanel.h"
#include "lab/workspace/sources/SourceItem.h"
#include "lab/workspace/timeline/LabTimeline.h"
#include "lab/workspace/toolbar/LabToolbar.h"
#include "visual/FocusKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tonekiln::lab
{
class AuthoringStage;
struct BounceInPlaceRequest;

/** One SourceItem per sound, named by its display name; kind 1 for the Library, 3 for LAB results. */
std::vector<SourceItem> makeSourceItems (const std::vector<LibrarySound>& sounds, int kind);

class LabWorkspace : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public juce::DragAndDropContainer,
                     private LabPitchTimeHost,
                     private LabRenderHost,
                     private LabGenerationHost,
                     private LabSoundIntakeHost,
                     private juce::Timer
{
public:
    /** What the LAB's floating windows share: a resizable document window beside the LAB in the
        workspace's look-and-feel, the native title bar in the appearance, and a place in the stack
        changed without a new native window: kept above the LAB while the program is in front,
        and raised to the front. */
    class FloatingWindow : public juce::DocumentWindow
    {
    public:
        FloatingWindow (LabWorkspace& owner, const juce::String& title, int minimumWidth, int minimumHeight);
        ~FloatingWindow() override;

        void visibilityChanged() override;

        /** Asks the window manager to keep the window above the others, or no longer; a hidden window
            takes the state when it is shown again. */
        void keepAbove (bool above);
        bool isKeptAbove() const noexcept { return keptAbove; }

        /** Shows the window where it stood when it was hidden. */
        void showInPlace();

        /** Shows the window where it stood, at the top of the stack with the keyboard focus. */
        void bringToFront();

    protected:
        LabWorkspace& owner;

    private:
        bool keptAbove = true; // the state the native window is made with
        bool aboveDue = false;
    };

    /** The Channel Settings window: shows the workspace's Channel Settings content without owning it. */
    class ChannelWindow : public FloatingWindow
    {
    public:
        explicit ChannelWindow (LabWorkspace& owner);
        ~ChannelWindow() override;

        void closeButtonPressed() override;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    /** The window of one insert effect; it owns the editor it shows. */
    class EffectWindow : public FloatingWindow
    {
    public:
        EffectWindow (LabWorkspace& owner, const juce::String& insertId);
        ~EffectWindow() override;

        void closeButtonPressed() override;
        bool keyPressed (const juce::KeyPress& key) override;

        LabEffectEditor& getEditor() noexcept { return *editor; }
        const juce::String& getInsertId() const noexcept { return insertId; }

    private:
        std::unique_ptr<LabEffectEditor> editor;
        const juce::String insertId;
    };

    /** The dimming layer behind the effect browser when it opens over the LAB. */
    class Shade : public juce::Component
    {
    public:
        std::function<void()> onClick;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
    };

    /** Registers the LAB engine on the device manager and reopens the last project. */
    explicit LabWorkspace (juce::AudioDeviceManager& deviceManager);
    ~LabWorkspace() override;

    /** Filled by the host right after construction; each member may stay empty. */
    LabWorkspaceHost host;

    //==============================================================================
    // Called by the host
    bool handleKey (const juce::KeyPress& key);
    void addSourcesByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame)
    {
        intake.addByKey (keys, trackId, startFrame);
    }
    void setEngineStatus (const LabEngineStatus& status) { generation.setEngineStatus (status); }
    void setSources (std::vector<SourceItem> library, std::vector<SourceItem> results)
    {
        generation.setSources (std::move (library), std::move (results));
    }
    void onLibraryBounceResult (const juce::String& requestId, bool succeeded, const juce::String& name,
                                const juce::String& error)
    {
        renders.onLibraryBounceResult (requestId, succeeded, name, error);
    }
    void bounceRenderToLibrary (const juce::File& render) { renders.bounceToLibrary (render); }
    /** The clip is staged on the job pool and the request goes out when its copy is on disk; runNow stages it and
        sends the request in the calling thread. */
    bool generateFromClip (const juce::String& clipId, const LabClipAi& settings, bool runNow = false)
    {
        return generation.generateFromClip (clipId, settings, runNow);
    }
    bool startGeneration (const LabGenerationRequest& request) { return generation.startGeneration (request); }
    void chooseProjectToOpen();
    bool openProject (const juce::File& folder, bool decodeMedia);
    void newProject (const juce::String& title);
    void saveProject();

    //==============================================================================
    // Projects: the PROJECT menu and its commands, for the screen and the self-check scenarios

    /** The PROJECT button's menu, shown under the button's screen area. */
    void showProjectMenu (juce::Rectangle<int> buttonScreenArea);
    void onProjectMenuResult (int itemId);
    /** Opens the folder and verifies and decodes every media file in the calling thread; false only when the
        project could not be loaded. */
    bool openProjectAndVerifyMedia (const juce::File& folder);
    /** The recovery prompt's Restore: the journal's project in its own folder, unsaved, with its journal due at
        once; a warning and nothing else when that folder is gone. */
    void restoreRecoveryEntry (const RecoveryEntry& entry);
    /** The live project as Render and Export render it: without its loop range unless the loop is on. */
    Project projectForRender() const;
    /** The name dialog of project and track renaming; onAccept gets the trimmed name (at most 160 characters) when
        it is not empty. */
    void showNameDialog (const juce::String& title, const juce::String& currentName,
                         std::function<void (const juce::String& name)> onAccept);

    //==============================================================================
    // Sounds entering the project: the source lists, the FILES chooser, drops and renders

    /** A new track when trackId is empty; a Library sound or result that is not local yet is fetched first. */
    void addSource (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame)
    {
        intake.add (item, trackId, startFrame);
    }
    /** The import done at once in the calling thread; false with the error on failure. */
    bool addFileAsClip (const juce::File& file, const juce::String& label, juce::int64 startFrame, juce::String& error,
                        const juce::String& trackId)
    {
        return intake.addFileNow (file, label, startFrame, error, trackId);
    }
    /** The FILES chooser: the chosen WAV files go on new tracks at the playhead. */
    void chooseFilesToAdd() override;
    /** A render of this project on a new track at the start its provenance records (0 without one). */
    void addRenderToTimeline (const juce::File& render) { intake.addRender (render); }
    /** A droppable source's length in project frames; 0 when it is unknown. */
    juce::int64 sourceLengthForKey (const juce::String& sourceKey) const { return intake.lengthForKey (sourceKey); }

    //==============================================================================
    // Clip, loop and transport commands: each changes the project by one operation and one recorded commit, and
    // shows the operation's own sentence as a warning when it refuses

    void copySelectedClips();
    void cutSelectedClips();
    /** Removes the selected clips; the verb ("Removed", "Cut") begins the status line. */
    void removeClips (const juce::String& verb);
    void duplicateSelectedClips();
    void pasteClips (int lane, juce::int64 startFrame);
    /** The timeline's group move and duplicate drag. */
    void moveOrDuplicateClips (const juce::StringArray& clipIds, juce::int64 frameDelta, int laneDelta, bool duplicate);
    /** The timeline's single-clip move; a taken spot offers a choice at the mouse position. */
    void moveClipWithChoice (const juce::String& clipId, const juce::String& trackId, juce::int64 startFrame);
    /** The timeline's edge drag. */
    void trimClip (const juce::String& clipId, bool fromStart, juce::int64 frame);
    /** The TRIM button's menu, shown under the button's screen area, and its answer (1 start, 2 end). */
    void showTrimMenu (juce::Rectangle<int> buttonScreenArea);
    void onTrimMenuResult (int itemId);
    /** FADE IN (true) and FADE OUT (false): the selected clip's fade to the playhead. */
    void fadeToPlayhead (bool fadeIn);
    /** A change in either fade box of the toolbar, with both boxes' texts (milliseconds). */
    void applyFadeBoxes (const juce::String& fadeInText, const juce::String& fadeOutText);
    /** The timeline's Alt-click. */
    void splitClipAt (const juce::String& clipId, juce::int64 frame);
    void splitSelectedAtPlayhead();
    bool removeCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId);
    bool setCrossfadeCurve (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                            const juce::String& curve);
    void setLoopToSelection();
    /** The ruler's loop strip (prefix "Loop range") and P (through setLoopToSelection). */
    void setLoopRange (RenderRange range, bool enable, const juce::String& prefix);
    /** The loop switch is view state: no revision and no undo step. */
    void toggleLoop();
    void togglePlay();

    //==============================================================================
    // Track commands: the track menu of the timeline's headers and the mixer's strips, and the typed pan

    void showTrackMenu (const juce::String& trackId, juce::Rectangle<int> screenArea);
    /** The track menu's answer; nothing when the track is gone by then. */
    void onTrackMenuResult (const juce::String& trackId, int itemId);
    void typePan (const juce::String& trackId);

    //==============================================================================
    // The edit cycle

    /** Marks the start of an edit; keeps no state and always lets the edit go ahead. */
    bool beginEdit (bool takeSnapshot);

    /** Closes an edit of the live project: with recordUndo one undo step (revision, history, journal),
        then the mix and the controls. */
    void commitEdit (bool recordUndo);

    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    //==============================================================================
    // Selection and waiting, for the self-check scenarios

    /** Selects that one clip (none for an empty id) and its track; not an edit. */
    void selectClip (const juce::String& clipId);
    void selectTrack (const juce::String& trackId);
    /** The last selected track when it exists, else the track of the first selected clip, else empty. */
    juce::String getSelectedTrackId() const;
    /** Blocks the calling thread until the job pool is idle or the time is up. */
    void waitForJobs (int timeoutMs);

    //==============================================================================
    // Channel views and their windows

    /** The record the channel views call; filled once during construction. */
    const LabMixerHost& getChannelCallbacks() const noexcept { return channelCallbacks; }

    /** Opens Channel Settings on the channel when the project has it. */
    void openChannelSettingsFor (const juce::String& channelId);
    void closeChannelSettings();
    void updateChannelWindowTitle();

    void openEffectWindow (const juce::String& insertId);
    void closeEffectWindow (const juce::String& insertId);
    /** Brings every open effect window in line with the project; windows of vanished inserts close. */
    void syncEffectWindows();
    EffectWindow* findEffectWindow (const juce::String& insertId) const;
    LabEffectEditor* findEffectEditor (const juce::String& insertId) const;

    /** The effect browser's close and pick actions. */
    void closeFxBrowser();
    void pickFromFxBrowser (const juce::String& kind);

    /** Keys from the floating windows: only the few the LAB takes from them reach handleKey. */
    bool forwardWindowKey (const juce::KeyPress& key);

    /** The floating windows the appearance switch repaints: the channel window once made, then every
        open effect window. */
    juce::Array<juce::DocumentWindow*> floatingWindows() const;

    //==============================================================================
    // The screen's switches and view settings. The fold, tab, ruler and grid travel with the project (its
    // view state); EDIT/MIX and the inspector stay as the user left them when another project opens.
    void setMixerVisible (bool mix);
    void setInspectorVisible (bool show);
    void setLowerPanelFolded (bool folded);
    /** The CLIP tab, or the PITCH / TIME tab with pitchTime. */
    void showClipPanel (bool pitchTime);
    void showProcessPanel();
    /** "BAR", "BEAT", "1/8", "1/16" or "1/32". */
    void setGridResolution (const juce::String& resolution);
    /** The bars ruler needs a project tempo; without one the warning and nothing changes. */
    void setRulerMode (bool bars);

    bool isMixerVisible() const noexcept { return mixerVisible; }
    bool isLowerPanelFolded() const noexcept { return lowerPanelFolded; }
    bool isPitchTimeTabShown() const noexcept { return pitchTimeTabShown; }
    bool isProcessTabShown() const noexcept { return processTabShown; }

    /** The display card's transport read-out: bar.beat.ticks and the time on the bars ruler with a tempo, else
        the time and the project's length. */
    juce::String getClockText();

    //==============================================================================
    // Read by the host and the self-check scenarios
    const std::vector<Project>& getUndoHistory() const noexcept { return history.entries(); }
    int getUndoIndex() const noexcept { return history.index(); }
    /** The edit history, whose clock a test may set. */
    LabEditHistory& getEditHistory() noexcept { return history; }
    juce::int64 playheadFrame() noexcept { return engine.getClock().getPosition(); }
    LabEngine& getEngine() noexcept { return engine; }
    /** The running effect nodes of the device mix, for tests that listen to them. */
    const EffectNodeRegistry& getEffectNodes() const noexcept { return effectNodes; }
    juce::ThreadPool& getJobPool() noexcept { return jobPool; }
    const Project& getProject() const noexcept { return project; }
    const juce::File& getProjectFolder() const noexcept { return projectFolder; }
    const MediaMap& getDecodedMedia() const noexcept { return decodedMedia; }
    const std::map<juce::String, int>& getMediaStatus() const noexcept { return mediaStatus; }
    bool isProjectDirty() const noexcept { return projectDirty; }
    double getJournalDueMs() const noexcept { return history.journalDueMs(); }
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isStatusWarning() const noexcept { return statusIsWarning; }
    /** The clip's media (its processed media under active pitch/time) is decoded. */
    bool isClipMediaLoaded (const Clip& clip) const;
    const std::vector<SourceItem>& getLibrarySources() const noexcept { return generation.getLibrarySources(); }
    const std::vector<SourceItem>& getCandidateSources() const noexcept { return generation.getCandidateSources(); }
    const std::vector<ClipboardClip>& getClipClipboard() const noexcept { return clipClipboard; }
    const LabEngineStatus& getEngineStatus() const noexcept { return generation.getEngineStatus(); }
    const LabTimeline& getTimeline() const noexcept { return timeline; }
    ChannelWindow* getChannelWindow() const noexcept { return channelWindow.get(); }
    LabChannelSettings& getChannelSettings() noexcept { return channelSettings; }
    LabInspector& getInspector() noexcept { return inspector; }
    LabFxBrowser& getEffectBrowser() noexcept { return fxBrowser; }
    LabProcessShelf& getProcessShelf() noexcept { return processShelf; }
    const juce::String& getEffectBrowserChannel() const noexcept { return fxBrowserChannel; }
    const Shade& getShade() const noexcept { return shade; }
    bool isInspectorVisible() const noexcept { return inspectorVisible; }

    //==============================================================================
    // Proof: the self-check runners drive the timeline's own gestures and view fields
    LabTimeline& getTimeline() noexcept { return timeline; }

    //==============================================================================
    // Proof: the mixer checks click the mode buttons and edit the live project through its own operations
    juce::TextButton& getEditButton() noexcept { return toolbar.getEditButton(); }
    juce::TextButton& getMixButton() noexcept { return toolbar.getMixButton(); }
    /** The live project for a Project operation; commitEdit closes the edit. */
    Project& editProject() noexcept { return project; }

    //==============================================================================
    // Renders out: renders and the render card, exports, bounce in place, stems, drags out of the window, the
    // drag tile and the clipboard, and the clip and crossfade menus

    /** One offline render at a time into the project's "renders" folder, copied to the export target when one is
        given; a selection copy renders only its clips. */
    void startRender (const juce::File& exportTarget, std::optional<Project> selection = std::nullopt)
    {
        renders.start (exportTarget, std::move (selection));
    }
    void showRenderResult (const BounceResult& result, const std::vector<float>& peaks);
    void sendRenderToKiln (const juce::File& render) { renders.sendToKiln (render); }
    /** EXPORT and Ctrl+E: the save chooser, answered by exportBounceTo. */
    void exportBounce();
    void exportBounceTo (const juce::File& chosen) { renders.exportTo (chosen); }
    /** The selected clips, else the selected track; runNow renders in the calling thread. */
    void bounceInPlace (bool muteSourceTracks, bool runNow);
    void bounceTrackInPlace (const juce::String& trackId, bool muteSourceTracks, bool runNow);
    void startBounceInPlace (const Project& renderProject, const juce::String& label,
                             const juce::StringArray& tracksToMute, bool runNow);
    /** The track's stem in the background; with a target it is copied there when done. */
    void startStemRender (const juce::String& trackId, const juce::File& target);
    /** The track menu's "Export stem...": the save chooser, answered by exportStemTo. */
    void exportStem (const juce::String& trackId);
    void exportStemTo (const juce::String& trackId, const juce::File& chosen);
    /** The drag of a track's circle, from the timeline or a mixer strip. */
    void dragStemOut (const juce::String& trackId, juce::Component* source);
    /** The Drag Out copy of the track's cached stem for a "lab-stem:" drop; otherwise starts its render and returns
        the empty File. The message says why there is no file; warning is set for a failure, else untouched. */
    juce::File stemForDragOut (const juce::String& trackId, juce::String& message, bool& warning);
    /** ".stem-cache" in the Drag Out folder: where the stems of every project are kept. */
    juce::File stemCache() const;
    /** The clip rendered alone, as it sounds, into the Drag Out folder; empty with the error on failure. */
    juce::File dragOutClip (const juce::String& clipId, juce::String& error);
    void offerFileOutside (const juce::File& file, const juce::String& label, juce::Colour colour, bool toClipboard);
    void offerClipOutside (const juce::String& clipId, bool toClipboard);
    void offerStemOutside (const juce::String& trackId, bool toClipboard);
    void showDragTile();
    void showClipMenu (const juce::String& clipId, juce::Point<int> screenPosition);
    void onClipMenuResult (int itemId, PasteTarget pasteTarget);
    void showCrossfadeMenu (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                            juce::Point<int> screenPosition);
    void showRenderCardMenu (juce::Point<int> screenPosition);
    void onRenderCardMenuResult (int itemId, const juce::File& render);
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;

    /** The footer's read-out of what RENDER and EXPORT render: the loop while loop playback is on, else the
        whole project. */
    juce::String getRenderScopeText() const;
    bool isRenderBusy() const noexcept { return renders.isBusy(); }
    bool isStemRendering() const noexcept { return stems.isRunning(); }
    const BounceResult& getLastRender() const noexcept { return renders.getLastRender(); }
    LabRenderCard& getRenderCard() noexcept { return renderCard; }
    LabDragTile* getDragTile() const noexcept { return dragTile.get(); }
    /** The selected clip's drag handle in the clip inspector, in workspace coordinates. */
    juce::Rectangle<int> clipHandleArea() const;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    // Pitch/time, tempo and fit: the PITCH / TIME panel is its own part (pitchtime/); the workspace hosts it
    // (pitchtime/LabWorkspacePitchTime.cpp) and runs the tempo and fit commands (LabWorkspaceTempo.cpp)
public:
    void startPitchTimeJob (int kind, const PitchTimeSettings& settings,
                            std::optional<PitchTimeRequest> request = std::nullopt)
    {
        pitchTime.startJob (kind, settings, std::move (request));
    }
    void applyPanelPitchTime() { pitchTime.applyPanelSettings(); }
    void togglePitchTimeBypass() { pitchTime.toggleBypass(); }
    void revertPitchTime() { pitchTime.revert(); }
    void queuePitchTimeRenders() { pitchTime.queueBackgroundRenders(); }
    void renderPendingPitchTimeNow() { pitchTime.renderPendingNow(); }
    bool applyPitchTimeNow (const juce::String& clipId, const PitchTimeSettings& settings)
    {
        return pitchTime.applyNow (clipId, settings);
    }
    void updatePitchTimeControls() { pitchTime.updateControls(); }
    /** Runs updateControls; true when the clip holds the panel's settings and APPLY is disabled. */
    bool isPitchTimeApplied();
    const juce::String& getPitchTimeStatus() const noexcept { return pitchTime.getStatus(); }
    bool isPitchTimeWarning() const noexcept { return pitchTime.isWarning(); }
    bool isPitchTimeRendering() const noexcept { return pitchTime.isRendering(); }
    const PitchTimeSettings& getPitchTimeSettings() const noexcept { return pitchTime.getSettings(); }
    const std::set<juce::String>& getPendingPitchTimeJobs() const noexcept { return pitchTime.getPendingJobs(); }

    /** The tempo and time-signature boxes into the project. */
    void applyTempoFromBoxes();
    void enterTempoAndMeter (std::optional<double> bpm, int numerator, int denominator);
    juce::String getTempoText() const { return tempoBox.getText(); }
    // The clip commands take the id by value: a caller's may live in the project they replace.
    void setFollowTempo (juce::String clipId, bool follow);
    void onSourceTempoChanged();
    std::optional<double> typedSourceTempo() const;
    void showFitToBarsMenu (const juce::String& clipId, juce::Rectangle<int> screenArea);
    /** choice 0 the nearest length, 1 to 7 the fixed lengths. */
    void fitClipToBars (juce::String clipId, int choice);
    void stretchClip (juce::String clipId, juce::int64 newLength);
    void reverseSelectedClips();

private:
    void wirePitchTimeControls();
    void syncPitchTimePanel (bool force) { pitchTime.sync (force); }
    void refreshAbLabel() { pitchTime.refreshAbLabel(); }
    void resetPitchTime() { pitchTime.reset(); }
    /** A clip length or tempo edit's outcome: on success the panel reloaded and a recorded commit, else its
        sentence as a warning and the controls back to the project. */
    bool commitLengthEdit (bool succeeded, const juce::String& error);

    // LabPitchTimeHost
    Project& pitchTimeProject() override { return project; }
    const Clip* pitchTimeSelectedClip() const override { return selectedClip(); }
    juce::File pitchTimeFolder() override;
    juce::File currentPitchTimeFolder() const override { return projectFolder; }
    void queuePitchTimeJob (PitchTimeJobInput input,
                            std::function<void (const PitchTimeJobOutcome&, bool projectChanged)> completion) override;
    bool isMediaDecoded (const juce::String& sha256) const override { return decodedMedia.count (sha256) > 0; }
    void takeDecodedMedia (const juce::String& sha256, std::shared_ptr<const DecodedAsset> asset) override;
    void commitPitchTimeEdit() override { commitEdit (true); }
    void refreshAfterPitchTimeMedia (bool dirty) override;
    void showPitchTimeStatus (const juce::String& text, bool warning) override { setStatus (text, warning); }
    bool auditionPitchTimeFile (const juce::File& file) override;
    bool isAuditioning() const override { return host.isAuditioning && host.isAuditioning(); }

private:
    void timerCallback() override;
    void setStatus (const juce::String& text, bool warning);

    // History and refresh
    void resetUndoHistory();
    /** After an undo or redo put an entry in the project: dirty, the mix and the controls, the status line. */
    void showRestoredEntry (const juce::String& verb);
    /** The timer's step: the recovery journal once the history says it is due. */
    void writeDueJournal();
    void pushMixSnapshot();
    void applyViewSettings();
    void updateControls();
    /** Writes the recovery journal of a dirty project that has a folder; false with the error on failure. */
    bool writeJournal (juce::String& error);
    void followTransport();
    /** The seek bar's position from the playhead; repaints it only when it moved by more than 0.0001. */
    void updateSeekBar();

    // Controls (LabWorkspaceControls.cpp)
    void buildControls();
    void buildToolbar();
    void buildTransportAndPanel();
    void wireTimeline();
    void seekTo (juce::int64 frame);
    void toggleSnap();
    void showGridMenu();
    void onGridMenuResult (int itemId);
    /** A clip gain or track pan slider moved: applied at once, recorded when the mouse is not on the slider. */
    void clipGainChanged();
    void trackPanChanged();

    // Layout and view settings (LabWorkspaceLayout.cpp, LabWorkspaceViewSettings.cpp)
    LabViewState viewState() const;
    void applyVisibility (const LabVisibility& shown);
    void restoreViewOnFirstLayout();
    /** A newly installed project (a new project epoch) brings its own tab and, at its first layout, its view. */
    void takeViewOfInstalledProject();
    void syncZoomSlider();

    // Painting and keys (LabWorkspacePainting.cpp, LabWorkspaceKeys.cpp)
    void paintHeaderMasterMeter (juce::Graphics& g, juce::Rectangle<int> area) const;
    LabKeyContext keyContext() const;
    /** Runs the key map's command; false for a key the LAB does not use. */
    bool runKeyCommand (LabKeyCommand command);

    // Projects
    void reopenLastProject();
    void setProject (Project replacement, const juce::File& folder, bool decodeMedia);
    /** Stop, a new epoch and generation, and the pending work of the replaced project dropped. */
    void leaveProject();
    void confirmDiscard (std::function<void()> continuation);
    void showRestorePrompt();
    bool ensureProjectFolder();
    void writeLabState();
    void onAssetDecoded (const juce::String& sha256, int status, const juce::String& message,
                         std::shared_ptr<const DecodedAsset> asset);
    /** Shows the window without blocking, in the LAB's look and feel; onResult gets the result and the window
        while both it and the workspace exist, and the window is deleted after. */
    void showDialog (std::unique_ptr<juce::AlertWindow> window,
                     std::function<void (int result, juce::AlertWindow& window)> onResult);
    /** Deletes the dialogs still open (the look and feel they use goes with the workspace's owner). */
    void closeDialogs();

    // Channel callbacks
    void wireChannelCallbacks();
    void addEffectToChannel (const juce::String& channelId, const juce::String& kind);
    void removeEffect (const juce::String& insertId);
    void onEffectParameterChanged (const juce::String& insertId, const juce::String& key, double value, bool final);
    void onChannelEqChanged (const juce::String& channelId, const ChannelEq& eq, bool final);
    void setChannelGain (const juce::String& channelId, double db, bool final);
    void setTrackPan (const juce::String& trackId, double pan, bool final);
    void toggleMuteSolo (const juce::String& trackId, bool solo);
    /** A gesture in progress: what the project now holds for the target reaches the running mix and the views
        that show it, with no new snapshot and no refresh of the screen; the release commits. */
    void stageLiveEdit (LiveTarget target, const juce::String& id);
    void showChannelValues (const juce::String& channelId);
    void openChannel (const juce::String& channelId, const juce::String& insertId);
    void openEffectBrowser (const juce::String& channelId);
    void selectChannel (const juce::String& trackId);
    void showInsertMenu (const juce::String& insertId, juce::Point<int> screenPosition);
    /** A project operation's outcome: on success a recorded commit, else its sentence as a warning. */
    bool commitOrWarn (bool succeeded, const juce::String& error);

    // Clip and track commands
    /** The first selected clip when it exists. */
    const Clip* selectedClip() const;
    /** A frame as the ruler shows it: bars and beats with the bars ruler and a tempo, else clock text. */
    juce::String positionText (juce::int64 frame) const;
    void onDropOverlapChoice (int itemId, const juce::String& clipId, const juce::String& trackId,
                              juce::int64 startFrame);
    /** Reports the last crossfade when the edit made the count of crossfades grow. */
    void reportNewCrossfade (int crossfadesBefore);
    void applyTypedPan (const juce::String& trackId, const juce::String& typed);

    // Renders out
    void wireRenders();
    // LabRenderHost
    Project projectToRender() const override { return projectForRender(); }
    juce::File renderFolder() override;
    const MediaMap& renderMedia() const override { return decodedMedia; }
    juce::ThreadPool& renderJobs() override { return jobPool; }
    int renderEpoch() const override { return projectEpoch; }
    void showRenderStatus (const juce::String& text, bool warning) override { setStatus (text, warning); }
    void refreshAfterRenderChange() override { updateControls(); }
    void showFinishedRender (const BounceResult& result, const std::vector<float>& peaks) override;
    void onBounceInPlaceFinished (const BounceInPlaceRequest& request, const BounceResult& result,
                                  std::shared_ptr<AuthoringStage> stage, juce::int64 generation, int epoch);
    void onStemJobFinished (const StemJobOutcome& outcome);
    bool onStemRendered (const juce::String& cacheKey, const juce::File& stemFile, const juce::String& trackName,
                         juce::Colour colour);
    bool canDragClipOut() const;
    /** The files a drag description becomes outside the program; false (often with a sentence) when none. */
    bool filesForDropOutside (const juce::DragAndDropTarget::SourceDetails& details, juce::StringArray& files);
    /** The timer's step: a drag of files out of the program ends once the pointer is released. */
    void endOutgoingDragAfterRelease();

    // Floating windows
    void openChannelSettings();
    /** Asks the window manager to keep the floating windows above the LAB exactly while the program is in
        front. */
    void keepFloatingWindowsOnTop();
    /** Hides the effect windows while the effect browser is open over the LAB, which they would cover, and
        shows them again in their places. */
    void setEffectWindowsAside (bool aside);
    /** After a floating window that held the keys closes: they go to Channel Settings when it shows, else to
        the LAB (the nearest component around the workspace that takes them). */
    void returnKeysToLab();
    void updateEffectWindowTitle (const juce::String& insertId);
    /** Takes the window out of the map, hides it and deletes it after the current message. */
    void retireEffectWindow (std::map<juce::String, std::unique_ptr<EffectWindow>>::iterator entry);
    void placeFxBrowser();

    // Channel views: the inspector, Channel Settings, the effect browser and the PROCESS shelf
    // (LabWorkspaceChannelViews.cpp)
    void wireChannelViews();
    /** The channel views that show take the project and the selected track. */
    void refreshChannelViews();

    // Members in construction order.
    juce::int64 jobGeneration = 0;
    LabEditHistory history;

    LabEngine engine;

    Project project;
    juce::File projectFolder;
    MediaMap decodedMedia;
    std::map<juce::String, int> mediaStatus;

    LabPitchTimePanel pitchTime{*this, *this};
    bool processTabShown = false, pitchTimeTabShown = false, lowerPanelFolded = false;
    juce::TextButton foldButton{"HIDE PANEL"};

    juce::ThreadPool jobPool{1};
    std::unique_ptr<juce::FileChooser> fileChooser;

    LabTimeline timeline;
    LabAddButton addSoundButton;
    LabSeek seekBar;

    LabToolbar toolbar;
    // Transport, lower panel and render
    juce::TextButton playButton{"Play"}, stopButton{"Stop"}, clipTabButton{"CLIP"}, pitchTimeTabButton{"PITCH / TIME"},
        processTabButton{"PROCESS"}, analyzeTabButton{"ANALYZE"}, renderNewButton{"RENDER NEW"}, exportButton{"EXPORT"},
        loopButton{"LOOP"};
    juce::Slider speakerSlider, clipGainSlider, trackPanSlider;
    juce::ComboBox fadeInBox, fadeOutBox, tempoBox, timeSignatureBox;
    bool sliderInGesture = false;      // a clip gain or track pan drag is under way
    bool sliderGestureChanged = false; // ... and has changed the project

    LabMixerView mixerView; // the MIX face of the editor
    bool mixerVisible = false;
    juce::String lastSelectedTrackId;

    EffectNodeRegistry effectNodes{true};
    LiveMixStaging liveStaging{effectNodes}; // into the snapshot pushMixSnapshot published last
    LabMixerHost channelCallbacks;
    LabInspector inspector{channelCallbacks};
    LabChannelSettings channelSettings{channelCallbacks};
    LabFxBrowser fxBrowser;
    LabProcessShelf processShelf{channelCallbacks};
    juce::String shownChannelId; // the channel Channel Settings was last opened on

    juce::TextButton inspectorButton{"INSPECTOR"};
    bool inspectorVisible = false;
    juce::String fxBrowserChannel;
    juce::WeakReference<juce::Component> focusBeforeFxBrowser; // over the LAB, the focus it returns to
    std::unique_ptr<ChannelWindow> channelWindow;
    std::map<juce::String, std::unique_ptr<EffectWindow>> effectWindows;
    std::vector<std::unique_ptr<EffectWindow>> closedEffectWindows; // hidden, deleted by a posted message
    std::map<juce::String, juce::Rectangle<int>> effectWindowBounds;
    Shade shade;
    visual::FocusKeeper focusKeeper;

    LabLayout layout; // the rectangles of the last layout, read by the paint
    juce::String statusText;
    bool statusIsWarning = false;
    bool projectDirty = false;
    bool viewRestored = false; // the installed project's first layout has run
    int projectEpoch = 0;
    int viewEpoch = -1; // the project epoch whose view the screen shows
    LabLayoutScale layoutScale;

    std::vector<ClipboardClip> clipClipboard; // survives project changes
    std::vector<juce::Component::SafePointer<juce::Component>> openDialogs;

    // What the timer saw of the transport at its previous tick.
    bool tickPlaying = false;
    juce::int64 tickPlayhead = -1;

    // Mixer (LabWorkspaceMixer.cpp): the MIX face wired to the channel record, its refresh and its meters
public:
    LabMixerView& getMixerView() noexcept { return mixerView; }
    /** Set by the drag-out code: starts dragging a track's stem out of the window from the source component. */
    std::function<void (const juce::String& trackId, juce::Component* source)> onMixerStemDrag;

private:
    void wireMixerView();
    /** MIX switched on: the strips in line with the project, the selected track's strip in view. */
    void showMixerAtSelectedTrack();
    /** The timer's meter step: the strips take the engine's peaks; while EDIT shows, the track headers and the
        MASTER mini meter repaint while a meter is active and once when the last falls silent. */
    void updateMixerMeters();
    TrackMeterReading trackMeterReading (int trackIndex) const;
    bool mixerMetersWereActive = false;
    //==============================================================================
    // Generation: its own part (generation/); the workspace shows its views and hosts it
    // (generation/LabWorkspaceGeneration.cpp)
public:
    void showAddSound() { generation.showAddSound(); }
    void hideAddSound() { generation.hideAddSound(); }
    bool isAddSoundVisible() const noexcept { return generation.isAddSoundVisible(); }
    /** The clip AI panel for the clip in a call-out box pointing at the screen point. */
    void openClipAi (const juce::String& clipId, juce::Point<int> screenPoint)
    {
        generation.openClipAi (clipId, screenPoint);
    }
    /** The result takes the place of the clip the clip AI job was made from; importNow imports a local file in
        the calling thread, otherwise it goes through addSource. */
    void replaceClipWithResult (const SourceItem& result, bool importNow)
    {
        generation.replaceClipWithResult (result, importNow);
    }
    /** Plays a listed sound or stops it when it is the one playing; a sound not on disk is fetched first. */
    void toggleAudition (const SourceItem& item) { generation.toggleAudition (item); }
    LabSourcePanel& getSourcePanel() noexcept { return generation.getSourcePanel(); }
    LabReviewShelf& getReviewShelf() noexcept { return generation.getReviewShelf(); }
    bool isReviewShelfShown() const noexcept { return generation.isShelfShown(); }
    const LabGenerationJob& getGenerationJob() const noexcept { return generation.getJob(); }
    const LabClipAi& getClipAiSettings() const noexcept { return generation.getClipAiSettings(); }
    juce::String getSourcePanelTempoText() { return getSourcePanel().getTempoEditor().getText(); }
    /** The results waiting to replace a clip: a result's id or file path -> the clip it replaces. */
    const std::map<juce::String, juce::String>& getReplacementTargets() const noexcept
    {
        return generation.getReplacementTargets();
    }

private:
    void buildGenerationViews();
    // LabGenerationHost
    const Project& generationProject() const override { return project; }
    bool ensureGenerationFolder (juce::File& folder, juce::String& error) override;
    juce::File currentGenerationFolder() const override { return projectFolder; }
    const MediaMap& generationMedia() const override { return decodedMedia; }
    void queueGenerationJob (std::function<std::function<void()>()> work) override;
    juce::int64 generationPlayhead() override { return playheadFrame(); }
    void pauseTransport() override { engine.getClock().pause(); }
    void showGenerationStatus (const juce::String& text, bool warning) override { setStatus (text, warning); }
    void placeGenerationViews() override;
    void relayoutGenerationViews() override;
    void repaintGenerationViews() override { repaint(); }
    juce::LookAndFeel& clipAiLookAndFeel() override { return getLookAndFeel(); }
    void addGeneratedSource (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame) override
    {
        addSource (item, trackId, startFrame);
    }
    void importSources (const std::vector<SourceItem>& items, const juce::String& trackId,
                        juce::int64 startFrame) override
    {
        intake.importLater (items, trackId, startFrame);
    }
    bool importResultNow (const SourceItem& result, juce::int64 startFrame, juce::String& error) override
    {
        return intake.importResultNow (result, startFrame, error);
    }

    LabGeneration generation{*this, host};

    //==============================================================================
    // The intake of sounds: its own part (sources/); the workspace hosts it (sources/LabWorkspaceSources.cpp)
    // LabSoundIntakeHost
    Project& intakeProject() override { return project; }
    bool ensureIntakeFolder (juce::File& folder, juce::String& error) override;
    const juce::File& intakeFolder() const override { return projectFolder; }
    void queueIntakeJob (std::function<std::function<void()>()> work) override;
    void takeImportedMedia (const juce::String& sha256, int status, std::shared_ptr<const DecodedAsset> asset) override;
    void commitIntakeEdit() override { commitEdit (true); }
    void refreshAfterImport() override;
    void revealPlacedClip (int lane, bool fitAll) override;
    void showIntakeStatus (const juce::String& text, bool warning) override { setStatus (text, warning); }
    juce::String intakeStatusText() const override { return statusText; }

    LabSoundIntake intake{*this, generation};

    // Renders out
    LabRenderExport renders{*this, host};
    LabRenderCard renderCard;
    std::unique_ptr<LabDragTile> dragTile;
    enum class OutgoingDrag
    {
        none,
        running, // files were handed to a drag out of the window
        released // ... and the pointer has been let go
    };
    OutgoingDrag outgoingDrag = OutgoingDrag::none;
    double outgoingReleaseMs = 0.0;
    StemCommands stems{jobPool,
                       [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const StemJobOutcome& outcome)
                       {
                           if (safe != nullptr)
                               safe->onStemJobFinished (outcome);
                       }};
    bool clipHandlePressed = false;

    JUCE_DECLARE_NON_COPYABLE (LabWorkspace)
};
} // namespace tonekiln::lab
