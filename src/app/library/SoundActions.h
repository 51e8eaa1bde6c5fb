#pragma once

// What can be done with the selected sound from the audition card and the LIBRARY transport: keep
// it, export it as a WAV file through the save dialog, and its menu (keep, export, more like this).

#include "app/WorkbenchGeometry.h"
#include "engine/LibrarySound.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class ScreenHost;

/** The export dialog's suggestion: the display name as a legal file name (at most 100 characters, and short
    enough for the exporter's temporary sibling), the id's first 8 digits and ".wav". */
juce::String exportFileName (const LibrarySound& sound);

class SoundActions
{
public:
    explicit SoundActions (ScreenHost& owner) : owner (owner) {}

    void addTo (juce::Component& screen);

    void showSoundMenu();
    void chooseExportFile (const LibrarySound& sound);
    /** The export of the selected sound, when its audio is here. */
    void exportSelected();
    /** The selected sound can be exported now. */
    bool canExport() const;

    void refresh();
    void place (const WorkbenchGeometry& geometry);

private:
    void keepSelected();
    void soundMenuChosen (int item, const LibrarySound& sound);

    ScreenHost& owner;
    juce::TextButton keepButton, exportButton, moreButton;
};
} // namespace tonekiln
