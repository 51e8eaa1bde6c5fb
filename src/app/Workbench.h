#pragma once

// The main window's content and the owner of everything the program runs: the session controller,
// the audition player with the only audio device, the waveform thumbnails and the LAB workspace,
// and the four modes PLAY, KILN, LIBRARY and LAB. Each part of the screen is an object of its own
// (app/header, app/generation, app/audition, app/library, app/quickstart), which knows the Workbench
// only as its ScreenHost; the Workbench builds them in a fixed order, hands them each session
// snapshot and the mode, and takes the framework's calls for the whole window.

#include "app/AppearanceBridge.h"
#include "app/FileChooserSlot.h"
#include "app/ScreenHost.h"
#include "app/Toast.h"
#include "app/WorkbenchAddOn.h"
#include "app/WorkbenchGeometry.h"
#include "app/WorkbenchMode.h"
#include "app/audition/AuditionCard.h"
#include "app/audition/PendingSelection.h"
#include "app/generation/GenerationScreens.h"
#include "app/header/WorkbenchHeader.h"
#include "app/library/LibraryScreen.h"
#include "app/library/ResultRow.h"
#include "app/library/SoundActions.h"
#include "app/library/ThumbnailRequests.h"
#include "app/quickstart/QuickStartCard.h"
#include "session/SessionView.h"
#include "visual/CachedGradientFill.h"
#include "visual/FileClipboard.h"
#include "visual/Style.h"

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
                  public juce::DragAndDropContainer,
                  public ScreenHost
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
    // What the parts of the screen ask of it
    juce::Component& screen() override { return *this; }
    const SessionView& getSession() const noexcept override { return session; }
    int getMode() const noexcept override { return mode; }
    const GenerationOptions& getLiveOptions() const noexcept override { return generation.getLiveOptions(); }
    SessionController* getController() noexcept override { return controller.get(); }
    AudioPreview& getPreview() noexcept override { return *preview; }
    WaveformCache& getThumbnails() noexcept override { return *thumbnails; }
    visual::Style& getStyle() noexcept override { return style; }
    FileChooserSlot& getChooser() noexcept override { return chooser; }
    lab::LabWorkspace& getLabWorkspace() noexcept override { return *labWorkspace; }
    PendingSelection& getSelection() noexcept override { return selection; }
    GenerationScreens& getGeneration() noexcept override { return generation; }
    AuditionCard& getAudition() noexcept override { return audition; }
    SoundActions& getSoundActions() noexcept override { return soundActions; }
    void updateControls() override;
    void setMode (int newMode) override;
    bool showKilnSourceOperation() override;
    void pickSound (const juce::String& artifactId) override;
    void refreshSoundTiles() override;
    void ensureThumbnail (const LibrarySound& sound) override;
    void disarmAutoSelect() override;
    void reconnect() override;
    void showAppMenu() override;
    void showStatus (const juce::String& text) override;

    /** A session snapshot, handed to the parts. */
    void applySessionView (SessionView view);

    //==============================================================================
    // State the views and their tests read
    const AudioView& getPreviewView() const noexcept { return audition.getPreviewView(); }
    const juce::String& getToastText() const noexcept { return toast.getText(); }
    bool isToastShowing() const;
    const WorkbenchGeometry& getGeometry() const noexcept { return geometry; }
    juce::Rectangle<float> getPreviewWaveArea() const noexcept { return audition.getPreviewWaveArea(); }
    const std::vector<LibrarySound>& getShownSounds() const noexcept { return libraryScreen.getShownSounds(); }
    /** "position / length" beside the transport, as painted. */
    juce::String transportTimeText (bool withHundredths) const { return audition.transportTimeText (withHundredths); }
    int getLibraryPage() const noexcept { return libraryScreen.getLibraryPage(); }

    //==============================================================================
    // Add-on: a part that another build adds, owned by this Workbench and paced by its timer
    void setAddOn (std::unique_ptr<WorkbenchAddOn> part) { addOn = std::move (part); }

private:
    // The self-check build's host over this Workbench (tests/proof) reads and sets the state below.
    friend class WorkbenchProofHost;

    void installLabHost();
    void updateLabControls();
    void paintStatusLine (juce::Graphics&);

    //==============================================================================
    // Owned objects, deleted explicitly by the destructor
    std::unique_ptr<SessionController> controller;
    std::unique_ptr<AudioPreview> preview;
    std::unique_ptr<WaveformCache> thumbnails;
    FileChooserSlot chooser;
    std::unique_ptr<lab::LabWorkspace> labWorkspace;

    // The clipboard's file list lives as long as the program (X11 keeps no copy of its own).
    FileClipboard fileClipboard;

    // State
    visual::Style style;
    SessionView session;
    int mode = mode::kiln;
    PendingSelection selection;
    Toast toast;
    WorkbenchGeometry geometry;
    visual::CachedGradientFill backdrop;
    AppearanceBridge appearanceHost{*this, style, labWorkspace};

    std::unique_ptr<WorkbenchAddOn> addOn;

    //==============================================================================
    // The parts of the screen
    WorkbenchHeader header{*this};
    GenerationScreens generation{*this};
    AuditionCard audition{*this};
    ResultRow resultRow{*this};
    SoundActions soundActions{*this};
    LibraryScreen libraryScreen{*this};
    ThumbnailRequests thumbnailRequests{*this};
    QuickStartCard quickStart{*this};
    juce::TooltipWindow tooltipWindow{nullptr, 700}; // shows every child's tooltip on hover, on the desktop

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Workbench)
};
} // namespace tonekiln
