// The keys, clicks and file drops the Workbench handles itself.
#include "app/Workbench.h"

#include "app/FileDropRefusal.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "session/SessionController.h"

namespace tonekiln
{
bool Workbench::promptHasFocus() const
{
    return promptEditor.hasKeyboardFocus (true) || lengthField.hasKeyboardFocus (true) ||
           searchField.hasKeyboardFocus (true) || candidatesBox.hasKeyboardFocus (true);
}

bool Workbench::keyPressed (const juce::KeyPress& key)
{
    if (advancedPanel.isVisible())
    {
        if (key.getKeyCode() != juce::KeyPress::escapeKey)
            return false;
        if (advancedPanel.onClose)
            advancedPanel.onClose();
        return true;
    }
    if (mode == mode::lab)
        return labWorkspace->handleKey (key);
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isCtrlDown())
    {
        if (generateButton.isEnabled())
            generateButton.triggerClick();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey && !promptHasFocus())
    {
        if (transportButton.isEnabled())
            transportButton.triggerClick();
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
        undoPromptEdit();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        if (generateButton.isEnabled())
            generateButton.triggerClick();
        return true;
    }
    return false;
}

void Workbench::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this || (mode != mode::play && mode != mode::kiln))
        return;
    if (!previewWaveArea.contains (event.position) || previewView.durationSec <= 0.0)
        return;
    const auto fraction =
        juce::jlimit (0.0f, 1.0f, (event.position.x - previewWaveArea.getX()) / previewWaveArea.getWidth());
    preview->seek (fraction * previewLength());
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
    setMode (mode::kiln);
    if (liveOptions.operation == "text" && !setOperation ("variation"))
        return;
    controller->useSourceFile (juce::File (files[0]));
}
} // namespace tonekiln
