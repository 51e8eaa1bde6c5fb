#pragma once

// The main window's content and the owner of everything the program runs: the session controller,
// the audition player with the only audio device, the waveform thumbnails and the LAB workspace,
// and the four modes PLAY, KILN, LIBRARY and LAB. The class is split by topic over several files.

#include "app/P0QuickStart.h"
#include "app/WorkbenchAddOn.h"
#include "app/WorkbenchGeometry.h"
#include "app/WorkbenchMode.h"
#include "generate/AdvancedPanel.h"
#include "generate/KilnWaveEditor.h"
#include "generate/PromptEditor.h"
#include "generate/RecipeControls.h"
#include "library/AudioView.h"
#include "library/SearchEditor.h"
#include "library/SoundTile.h"
#include "session/SessionView.h"
#include "visual/AppearanceSwitch.h"
#include "visual/FileClipboard.h"
#include "visual/OutgoingDragRelease.h"
#include "visual/SeekBar.h"
#include "visual/Style.h"

#include <array>
#include <map>
#include <set>

namespace tonekiln
{
class SessionController;
class AudioPreview;
class WaveformCache;
namespace lab
{
class LabWorkspace;
}

class Workbench : public juce::Component,
                  public juce::Timer,
                  public juce::ListBoxModel,
                  public juce::KeyListener,
                  public juce::FileDragAndDropTarget,
                  public juce::DragAndDropContainer
{
public:
    Workbench();
    ~Workbench() override;

    //==============================================================================
    // Framework overrides
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originating) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&, juce::StringArray& files,
                                               bool& canMoveFiles) override;

    //==============================================================================
    // Modes and snapshots
    void setMode (int newMode);
    void applySessionView (SessionView view);
    void updateControls();

    // Generation
    bool setOperation (const juce::String& operation);
    bool prepareSourceOperation();
    void chooseSourceWav();
    void showSourceMenu();
    void confirmGeneration();
    void startGeneration();
    LabGenerationRequest currentPlayRequest() const;
    void pushRecipe();
    void pushPrompt();
    void applyRecipe (const LabGenerationRequest& recipe);
    void syncKilnControls();
    void undoPromptEdit();

    // Audition
    void previewSource();
    double previewLength() const;
    void showInPreview (bool showSource);
    void applyAudioView (AudioView view);

    // Library
    void rebuildLibraryList();
    void refreshSoundTiles();
    void pickSound (const juce::String& artifactId);
    void ensureThumbnail (const LibrarySound& sound);
    void showSortMenu();
    void showClassFilterMenu();
    void showSoundMenu();
    void chooseExportFile (const LibrarySound& sound);

    // Menu, toast and quick start
    void showAppMenu();
    void showStatus (const juce::String& text);
    void refreshQuickStart();

    //==============================================================================
    // State the views and their tests read
    int getMode() const noexcept { return mode; }
    const SessionView& getSession() const noexcept { return session; }
    const AudioView& getPreviewView() const noexcept { return previewView; }
    const GenerationOptions& getLiveOptions() const noexcept { return liveOptions; }
    const juce::String& getToastText() const noexcept { return statusText; }
    bool isToastShowing() const;
    const WorkbenchGeometry& getGeometry() const noexcept { return geometry; }
    juce::Rectangle<float> getPreviewWaveArea() const noexcept { return previewWaveArea; }
    const std::vector<LibrarySound>& getShownSounds() const noexcept { return shownSounds; }
    /** "position / length" beside the transport, as painted. */
    juce::String transportTimeText (bool withHundredths) const;
    int getLibraryPage() const noexcept { return libraryPage; }
    lab::LabWorkspace& getLabWorkspace() noexcept { return *labWorkspace; }
    AudioPreview& getPreview() noexcept { return *preview; }

    //==============================================================================
    // Add-on: a part that another build adds, owned by this Workbench and paced by its timer
    void setAddOn (std::unique_ptr<WorkbenchAddOn> part) { addOn = std::move (part); }

private:
    // The self-check build's host over this Workbench (tests/proof) reads and sets the state below.
    friend class WorkbenchProofHost;

    /** What the appearance switch reaches: this tree with its style, and the LAB with its windows. */
    class AppearanceBridge : public visual::AppearanceHost
    {
    public:
        explicit AppearanceBridge (Workbench& w) : owner (w) {}
        juce::Component& appearanceRoot() override { return owner; }
        visual::Style& appearanceStyle() override { return owner.style; }
        juce::Component* labWorkspace() override;
        juce::Array<juce::DocumentWindow*> labWindows() override;

    private:
        Workbench& owner;
    };

    void buildWidgets();
    void installCallbacks();
    void installLabHost();
    void updateLabControls();
    void paintHeader (juce::Graphics&);
    void paintStatusLine (juce::Graphics&);
    void paintRecipePanel (juce::Graphics&);
    void paintLibraryPage (juce::Graphics&);
    void reconnect();
    bool promptHasFocus() const;
    bool previewHoldsAudio() const;
    int pageCount() const;
    void changePage (int page);
    void endOutgoingDragAfterRelease();

    //==============================================================================
    // Owned objects, deleted explicitly by the destructor
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<AudioPreview> preview;
    std::unique_ptr<WaveformCache> thumbnails;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<lab::LabWorkspace> labWorkspace;

    // The clipboard's file list lives as long as the program (X11 keeps no copy of its own).
    FileClipboard fileClipboard;

    // State
    visual::Style style;
    SessionView session;
    int mode = mode::kiln;
    P0QuickStart quickStart;
    bool freshStart = false, quickStartDismissed = false, quickStartRequested = false;

    LabGenerationRequest playRecipe, kilnRecipe;
    double playDurationSec = 4.0, kilnDurationSec = 4.0;
    GenerationOptions liveOptions;
    juce::String lastPrompt;
    juce::StringArray promptUndo;
    juce::StringArray knownResultIds;
    juce::String pendingOperation;
    juce::String shownSourceSha256;
    std::map<juce::String, GenerationSource> sourcesByJob;
    GenerationSource previewedSource;
    bool fileChooserOpen = false;

    AudioView previewView;
    juce::String previewKey;
    double pendingSeekSec = -1.0;
    bool resumeAfterSeek = false, previewingSource = false, previewingJobSource = false,
         initialSourcePreviewDone = false;

    juce::String pendingSelectionId;
    bool draftsRestored = false, autoSelectArmed = false;
    bool promptFocused = false;
    bool firstViewApplied = false;

    std::vector<LibrarySound> shownSounds;
    int libraryPage = 0, librarySort = 0;
    juce::String classFilter;
    bool recentOnly = false, listView = false;
    std::set<juce::String> thumbnailLocalSeen, thumbnailFetchAsked;
    visual::OutgoingDragRelease outgoingDrag;

    juce::String statusText;
    double statusUntilMs = 0.0;

    WorkbenchGeometry geometry;
    juce::Rectangle<float> previewWaveArea;
    AppearanceBridge appearanceHost{*this};

    std::unique_ptr<WorkbenchAddOn> addOn;

    //==============================================================================
    // Widgets
    juce::TextButton engineChip{"CONNECT ENGINE"};
    juce::TextButton openButton, saveButton, undoButton, redoButton, settingsButton;
    std::array<juce::TextButton, 4> modeTabs;
    std::array<juce::TextButton, 4> operationButtons;
    juce::TextButton generateButton{"GENERATE"}, cancelButton{"CANCEL"};
    juce::TextButton transportButton{"Play"}, stopButton, keepButton, exportButton, moreButton;
    juce::TextButton advancedButton{"ADVANCED +"};
    juce::TextButton allSoundsButton{"ALL SOUNDS"}, recentFacetButton{"RECENT"}, favoritesButton{"FAVORITES"},
        collectionsButton{"COLLECTIONS"};
    juce::TextButton filtersButton{"FILTERS +"}, sortButton{"RECENT"}, galleryButton, listButton;
    juce::TextButton previousPageButton{"<"}, nextPageButton{">"}, currentPageButton{"1"}, pageCountButton{"1"};
    juce::TextButton openInKilnButton{"OPEN IN KILN"};
    juce::TextButton volumeButton;
    std::array<SoundTile, 4> resultTiles;
    std::array<SoundTile, 18> pageTiles;
    juce::TextButton reviewButton;
    juce::TextButton editSourceButton{"EDIT SOURCE"}, chooseWavButton{"CHOOSE WAV..."}, sourceButton{"SOURCE"},
        resultButton{"RESULT"}, soundButton{"SOUND"};
    juce::ComboBox classBox;
    juce::TextEditor amountField, startField, endField;
    juce::Slider amountSlider, continuationSlider;
    RecipeControls recipeControls;
    AdvancedPanel advancedPanel;
    KilnWaveEditor regionEditor;
    PromptEditor promptEditor;
    juce::TextEditor lengthField;
    juce::ComboBox candidatesBox;
    SearchEditor searchField;
    juce::ListBox listBox;
    juce::Label emptyLabel;
    juce::Slider volumeSlider;
    SeekBar seekBar;
    juce::TooltipWindow tooltipWindow{nullptr, 700}; // shows every child's tooltip on hover, on the desktop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workbench)
};
} // namespace tonekiln
