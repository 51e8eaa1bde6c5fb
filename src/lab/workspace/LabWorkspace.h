#pragma once

// The LAB mode of the main window: owns the open project with its undo history, the LAB engine on
// the shared audio device, the decoded media and the one-thread job pool, and turns LAB commands into
// project edits. The Workbench creates one, fills its host record and feeds it every session snapshot.

#include "engine/LibrarySound.h"
#include "lab/effects/EffectNodeRegistry.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/MixSnapshot.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/model/Project.h"
#include "lab/model/RecoveryJournal.h"
#include "lab/workspace/LabClipAi.h"
#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/LabGenerationJob.h"
#include "lab/workspace/LabWorkspaceHost.h"
#include "lab/workspace/SourceItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace tonekiln::lab
{
/** One SourceItem per sound, named by its display name; kind 1 for the Library, 3 for LAB results. */
std::vector<SourceItem> makeSourceItems (const std::vector<LibrarySound>& sounds, int kind);

class LabWorkspace : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public juce::DragAndDropContainer,
                     private juce::Timer
{
public:
    /** Registers the LAB engine on the device manager and reopens the last project. */
    explicit LabWorkspace (juce::AudioDeviceManager& deviceManager);
    ~LabWorkspace() override;

    /** Filled by the host right after construction; each member may stay empty. */
    LabWorkspaceHost host;

    //==============================================================================
    // Called by the host
    bool handleKey (const juce::KeyPress& key);
    void addSourcesByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame);
    void setEngineStatus (const LabEngineStatus& status);
    void setSources (std::vector<SourceItem> library, std::vector<SourceItem> results);
    void onLibraryBounceResult (const juce::String& requestId, bool succeeded, const juce::String& name,
                                const juce::String& error);
    void bounceRenderToLibrary (const juce::File& render);
    bool generateFromClip (const juce::String& clipId, const LabClipAi& settings);
    bool startGeneration (const LabGenerationRequest& request);
    void chooseProjectToOpen();
    void undo();
    void redo();
    bool canRedo() const;
    void saveProject();

    /** Closes an edit of the live project: with recordUndo one undo step (revision, history, journal),
        then the mix, the controls and missing pitch/time media. */
    void commitEdit (bool recordUndo);

    //==============================================================================
    // Read by the host
    const std::vector<Project>& getUndoHistory() const noexcept { return undoHistory; }
    int getUndoIndex() const noexcept { return undoIndex; }
    juce::int64 playheadFrame() noexcept { return engine.getClock().getPosition(); }
    LabEngine& getEngine() noexcept { return engine; }
    const Project& getProject() const noexcept { return project; }
    const juce::File& getProjectFolder() const noexcept { return projectFolder; }
    bool isProjectDirty() const noexcept { return projectDirty; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isStatusWarning() const noexcept { return statusIsWarning; }
    const std::vector<SourceItem>& getLibrarySources() const noexcept { return librarySources; }
    const std::vector<SourceItem>& getCandidateSources() const noexcept { return candidateSources; }
    const LabEngineStatus& getEngineStatus() const noexcept { return engineStatus; }

    /** The floating windows the appearance switch repaints: the channel window once made, then every
        open effect window. */
    juce::Array<juce::DocumentWindow*> floatingWindows() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    struct PendingAdd
    {
        juce::String trackId;
        juce::int64 startFrame = 0;
    };

    void timerCallback() override;
    void setStatus (const juce::String& text, bool warning);

    // History and mix
    void resetUndoHistory();
    void restoreHistoryEntry (const juce::String& verb);
    void pushMixSnapshot();
    void updateControls();
    void togglePlay();

    // Projects
    void reopenLastProject();
    void setProject (Project replacement, const juce::File& folder, bool decodeMedia);
    void newProject (const juce::String& title);
    bool openProject (const juce::File& folder, bool decodeMedia);
    void confirmDiscard (std::function<void()> continuation);
    void showRestorePrompt();
    void restoreRecoveryEntry (const RecoveryEntry& entry);
    bool ensureProjectFolder();
    void writeLabState();
    void onAssetDecoded (const juce::String& sha256, int status, const juce::String& message,
                         std::shared_ptr<const DecodedAsset> asset);

    // Sources
    void addFilesJob (const std::vector<SourceItem>& items, const juce::String& trackId, juce::int64 startFrame);
    void onSourceImported (const SourceItem& item, const ImportResult& imported, const DecodeResult& decoded,
                           const juce::String& trackId, juce::int64 startFrame);
    const SourceItem* findSource (const juce::String& artifactId) const;
    std::vector<SourceItem> newCandidates() const;
    juce::File stageClipAudio (const juce::String& clipId, juce::String& error);

    // Members in construction order.
    juce::String pendingLibraryBounceKey;
    juce::int64 jobGeneration = 0;
    std::vector<Project> undoHistory;
    int undoIndex = -1;
    juce::int64 highestRevisionSeen = 0;

    LabEngine engine;

    Project project;
    juce::File projectFolder;
    MediaMap decodedMedia;
    std::map<juce::String, int> mediaStatus;

    std::vector<SourceItem> librarySources, candidateSources;
    std::map<juce::String, PendingAdd> pendingRetrievals;
    LabGenerationJob generationJob;
    LabClipAi clipAiSettings;

    LabEngineStatus engineStatus;

    juce::ThreadPool jobPool{1};
    std::unique_ptr<juce::FileChooser> fileChooser;
    EffectNodeRegistry effectNodes{true};

    double journalDueMs = 0.0;
    juce::String statusText;
    bool statusIsWarning = false;
    bool projectDirty = false;
    int projectEpoch = 0;

    JUCE_DECLARE_NON_COPYABLE (LabWorkspace)
};
} // namespace tonekiln::lab
