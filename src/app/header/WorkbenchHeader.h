#pragma once

// The header of the main window: the engine chip, the open, save, undo, redo and settings buttons,
// the four mode tabs and REVIEW, what they do in each mode (in LAB they act on the LAB project), and
// the header's drawing.

#include "app/WorkbenchGeometry.h"
#include "session/SessionView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tonekiln
{
class ScreenHost;

class WorkbenchHeader
{
public:
    explicit WorkbenchHeader (ScreenHost& owner) : owner (owner) {}

    void addTo (juce::Component& screen);

    void refresh();
    /** The commands act on the LAB project: undo and redo follow its history. */
    void showLabCommands (int undoIndex, size_t historySize);
    /** The commands of PLAY, KILN and LIBRARY. */
    void showScreenCommands();
    /** The header's widgets that stay while LAB shows (REVIEW does not). */
    bool staysInLab (const juce::Component* child) const;

    juce::Component& menuTarget() noexcept { return settingsButton; }

    void place (const WorkbenchGeometry& geometry);
    void paint (juce::Graphics& g, const WorkbenchGeometry& geometry, int width) const;

private:
    void engineChipClicked();
    void modeTabClicked (int mode);
    void openClicked();
    void saveClicked();
    void undoClicked();
    void redoClicked();
    void reviewClicked();

    ScreenHost& owner;
    juce::TextButton engineChip{"CONNECT ENGINE"};
    juce::TextButton openButton, saveButton, undoButton, redoButton, settingsButton;
    std::array<juce::TextButton, 4> modeTabs;
    juce::TextButton reviewButton;
};
} // namespace tonekiln
