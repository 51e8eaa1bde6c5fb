#pragma once

// What a part of the main window's screen asks of the window that owns it: the session snapshot and
// the mode, the program's shared objects, the other parts it works with, and the whole screen's
// refresh, layout and mode switch. The Workbench is the one host; the parts know it only as this.

#include "app/WorkbenchMode.h"
#include "engine/GenerationOptions.h"
#include "session/SessionView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class SessionController;
class AudioPreview;
class WaveformCache;
class FileChooserSlot;
class PendingSelection;
class GenerationScreens;
class AuditionCard;
class SoundActions;
namespace visual
{
class Style;
}
namespace lab
{
class LabWorkspace;
}

class ScreenHost
{
public:
    virtual ~ScreenHost() = default;

    /** The component of the whole screen: what is laid out, repainted and watched by safe pointers. */
    virtual juce::Component& screen() = 0;

    virtual const SessionView& getSession() const noexcept = 0;
    virtual int getMode() const noexcept = 0;
    virtual const GenerationOptions& getLiveOptions() const noexcept = 0;

    // The program's shared objects; the controller is null only while the program is built or taken down.
    virtual SessionController* getController() noexcept = 0;
    virtual AudioPreview& getPreview() noexcept = 0;
    virtual WaveformCache& getThumbnails() noexcept = 0;
    virtual visual::Style& getStyle() noexcept = 0;
    virtual FileChooserSlot& getChooser() noexcept = 0;
    virtual lab::LabWorkspace& getLabWorkspace() noexcept = 0;

    // The other parts.
    virtual PendingSelection& getSelection() noexcept = 0;
    virtual GenerationScreens& getGeneration() noexcept = 0;
    virtual AuditionCard& getAudition() noexcept = 0;
    virtual SoundActions& getSoundActions() noexcept = 0;

    // The whole screen.
    virtual void updateControls() = 0;
    virtual void setMode (int newMode) = 0;
    /** KILN with a source operation on screen (AUDIO TO AUDIO when the text operation showed); false when
        the operation cannot change now. */
    virtual bool showKilnSourceOperation() = 0;
    /** Picks a sound: it is selected at once and fetched, and the player takes it. */
    virtual void pickSound (const juce::String& artifactId) = 0;
    /** Every tile shows its sound with its thumbnail and the selection. */
    virtual void refreshSoundTiles() = 0;
    virtual void ensureThumbnail (const LibrarySound& sound) = 0;
    /** GENERATE's results are no longer selected and played as they arrive. */
    virtual void disarmAutoSelect() = 0;
    /** Connects to the engine again unless a job runs. */
    virtual void reconnect() = 0;
    virtual void showAppMenu() = 0;
    /** The sentence shows in the toast for a few seconds. */
    virtual void showStatus (const juce::String& text) = 0;
};
} // namespace tonekiln
