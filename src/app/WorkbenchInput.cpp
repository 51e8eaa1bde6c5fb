// The keys, clicks and file drops the Workbench handles itself.
#include "app/Workbench.h"

#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "session/SessionController.h"

namespace tonekiln
{
namespace
{
bool isWav (const juce::String& path)
{
    return path.endsWithIgnoreCase (".wav");
}
} // namespace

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
    if (mode == mode::lab)
    {
        if (files.isEmpty())
            return false;
        for (const auto& file : files)
            if (!isWav (file))
                return false;
        return true;
    }
    return files.size() == 1 && isWav (files[0]);
}

void Workbench::filesDropped (const juce::StringArray& files, int, int)
{
    if (!isInterestedInFileDrag (files))
        return;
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
