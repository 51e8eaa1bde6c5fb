// The keys, clicks and drags the Workbench takes for the whole window: the keys no child uses, a click
// on the audition card's waveform, file drops, and the LIBRARY list's rows and sound drags, which it
// hands to the parts.
#include "app/Workbench.h"

#include "app/FileDropRefusal.h"
#include "lab/workspace/LabWorkspace.h"
#include "session/SessionController.h"

namespace tonekiln
{
bool Workbench::keyPressed (const juce::KeyPress& key)
{
    if (generation.isAdvancedPanelShown())
    {
        if (key.getKeyCode() != juce::KeyPress::escapeKey)
            return false;
        generation.closeAdvancedPanel();
        return true;
    }
    if (mode == mode::lab)
        return labWorkspace->handleKey (key);
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCtrlDown())
    {
        generation.generateByKey();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey && !generation.hasTypingFocus() && !libraryScreen.searchHasFocus())
    {
        audition.transportByKey();
        return true;
    }
    return false;
}

bool Workbench::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (!key.getModifiers().isCtrlDown())
        return false;
    if (key.getKeyCode() == 'Z' || key.getKeyCode() == 'z')
    {
        generation.undoPromptEdit();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        generation.generateByKey();
        return true;
    }
    return false;
}

void Workbench::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || (mode != mode::play && mode != mode::kiln))
        return;
    audition.seekAt (event.position);
}

bool Workbench::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Every file drag is taken, and those the mode cannot use are refused at the drop with a
    // sentence: JUCE's X11 peer keeps the component under a drop that found no target as the last
    // one it asked, and asks nobody again while later drags arrive over that component.
    return !files.isEmpty();
}

void Workbench::filesDropped (const juce::StringArray& files, int, int)
{
    if (const auto refusal = fileDropRefusal (files, mode); refusal.isNotEmpty())
    {
        showStatus (refusal);
        return;
    }
    if (mode == mode::lab)
    {
        labWorkspace->addSourcesByKey (files, {}, labWorkspace->playheadFrame());
        return;
    }
    if (showKilnSourceOperation())
        controller->useSourceFile (juce::File (files[0]));
}

//==============================================================================
// The LIBRARY list, whose model the Workbench is, and the drags of sounds.

int Workbench::getNumRows()
{
    return libraryScreen.getNumRows();
}

void Workbench::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    libraryScreen.paintRow (row, g, width, height);
}

void Workbench::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    libraryScreen.pickRow (row);
}

void Workbench::returnKeyPressed (int row)
{
    libraryScreen.pickRow (row);
}

juce::var Workbench::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    return libraryScreen.dragDescription (rows);
}

void Workbench::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    libraryScreen.dragStarted (details);
}

bool Workbench::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                      juce::StringArray& files, bool& canMoveFiles)
{
    return libraryScreen.filesForDropOutside (details, files, canMoveFiles);
}
} // namespace tonekiln
