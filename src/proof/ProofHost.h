#pragma once

// What the self-check runners reach of the main window: the Workbench implements it, the runners
// drive the program through it exactly as the user's controls do, and tests give a stand-in.

#include "engine/GenerationOptions.h"
#include "session/SessionView.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class ProofRunners;
namespace lab
{
class LabWorkspace;
}

/** The four modes, in the order of their tabs. */
enum class ProofMode
{
    play = 0,
    kiln = 1,
    library = 2,
    lab = 3
};

class ProofHost
{
public:
    virtual ~ProofHost() = default;

    virtual ProofRunners& runners() = 0;

    /** The Workbench itself, for its bounds and snapshots. */
    virtual juce::Component& workbench() = 0;
    /** Sets the Workbench to that size, lays it out and refreshes its controls. */
    virtual void layOutAt (int width, int height) = 0;
    virtual void refresh() = 0;
    virtual juce::LookAndFeel& lookAndFeel() = 0;

    /** The LAB workspace; null where there is none (tests of the pacing). */
    virtual lab::LabWorkspace* labWorkspace() = 0;
    /** The program's one audio device manager. */
    virtual juce::AudioDeviceManager& audioDevices() = 0;
    /** The Workbench's copy of the session's published state. */
    virtual const SessionView& session() const = 0;

    virtual ProofMode mode() const = 0;
    /** The ordinary mode switch, with its side effects. */
    virtual void switchMode (ProofMode mode) = 0;
    /** Sets the mode value only: what the screen shows follows at the next refresh. */
    virtual void setModeValue (ProofMode mode) = 0;

    // The KILN and PLAY screen
    virtual GenerationOptions shownOptions() const = 0;
    /** Shows the options in the recipe, the amount, start and end fields and the class box. */
    virtual void showOptions (const GenerationOptions& options) = 0;
    virtual juce::String promptText() const = 0;
    virtual bool isLibraryListView() const = 0;
    virtual void setLibraryListView (bool list) = 0;
    virtual void refreshSoundTiles() = 0;

    // The start screen's recent places and drags out of the main screen
    /** The ids of the sounds the recent places A to D show, in order, by the Workbench's own rule. */
    virtual juce::StringArray recentPlaceIds() const = 0;
    /** The Workbench's copy of the session's published state, for checks that change it and put it back. */
    virtual SessionView& editableSession() = 0;
    /** The Workbench's answer to an external drop of a drag with that description: whether files would be
        dropped, which (as file URIs) and whether they may be moved. */
    virtual bool dropsFilesExternally (const juce::String& description, juce::StringArray& files,
                                       bool& canMoveFiles) = 0;
    /** Keeps, then puts back, the Workbench's passing status line (its text and how long it shows). */
    virtual void keepStatusLine() = 0;
    virtual void restoreStatusLine() = 0;

    /** The preview display shows the selected sound (its id, length, file and known peaks). */
    virtual void previewSelectedSound() = 0;
    /** The preview display shows the session's generation source. */
    virtual void previewGenerationSource() = 0;
    /** Shows, fronts and validates the advanced panel with the options; the seed lock takes the focus. */
    virtual void showAdvancedPanel (const GenerationOptions& options) = 0;
    virtual void hideAdvancedPanel() = 0;
    /** Makes the source the generation source the screen shows (the session's own is untouched). */
    virtual void showGenerationSource (const GenerationSource& source) = 0;
    /** Keeps, then restores, the shown generation source, the options and the preview's state. */
    virtual void keepSourceState() = 0;
    virtual void restoreSourceState() = 0;
    virtual bool isSourceRegionEditorShown() const = 0;
    virtual bool isSourceButtonShown() const = 0;

    // The appearance
    /** The live appearance switch (1 dark, else light) over the whole program, saving the preference when
        asked; true when it was saved. */
    virtual bool applyAppearance (int appearance, bool save) = 0;
    /** The text colour of the KILN and PLAY screen's prompt editor. */
    virtual juce::Colour promptTextColour() const = 0;

    // The application
    virtual void setExitCode (int code) = 0;
    virtual void quit() = 0;
};
} // namespace tonekiln
