/*
 * Translates a key press and a picture of the workspace's state into one command, and carries out
 * nothing itself. labKeyCommand folds the letter case and passes the key to a helper for its
 * group; the helpers use the context where one key has several meanings. isForwardedWindowKey is a
 * separate list with the same folding, so a shortcut meant to work from floating windows has to be
 * added in both places.
 */
#include "lab/workspace/LabKeyMap.h"

namespace tonekiln::lab
{
namespace
{
int foldedKeyCode (const juce::KeyPress& key)
{
    // The case labels below are capitals only: 's' (115) becomes 115 - 97 + 65 = 83, which is 'S'.
    const auto code = key.getKeyCode();
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}

LabKeyCommand escapeCommand (const LabKeyContext& context)
{
    // One press does one thing: with the effect browser and the Add Sound panel both open, the
    // first Escape closes the browser and the next one the panel.
    if (context.effectBrowserVisible)
        return LabKeyCommand::closeEffectBrowser;
    if (context.addSoundVisible)
        return LabKeyCommand::hideAddSound;
    if (context.stemRenderRunning)
        return LabKeyCommand::cancelStemRender;
    return LabKeyCommand::cancelTimelineDrag;
}

LabKeyCommand ctrlCommand (int code, bool shift, const LabKeyContext& context)
{
    switch (code)
    {
        case 'S':
            return LabKeyCommand::saveProject;
        case 'O':
            return LabKeyCommand::openProject;
        case 'Z':
            // Shift makes a difference for Z alone; Ctrl+Shift+S saves just as Ctrl+S does.
            return shift ? LabKeyCommand::redo : LabKeyCommand::undo;
        case 'Y':
            return LabKeyCommand::redo;
        case 'C':
            return LabKeyCommand::copyClips;
        case 'X':
            return LabKeyCommand::cutClips;
        case 'V':
            return LabKeyCommand::pasteClips;
        case 'D':
            return LabKeyCommand::duplicateClips;
        case 'E':
            // With none here, labKeyCommand would go on looking and the key would count as unused.
            return context.exportEnabled ? LabKeyCommand::exportMix : LabKeyCommand::usedOnly;
        case 'A':
            return LabKeyCommand::selectAll;
        default:
            return LabKeyCommand::none;
    }
}

LabKeyCommand channelKeyCommand (const LabKeyContext& context)
{
    // Testing for open settings first makes E a toggle. A selected track goes before the master
    // channel, even while the mixer is visible.
    if (context.channelSettingsVisible)
        return LabKeyCommand::closeChannelSettings;
    if (context.selectedTrackExists)
        return LabKeyCommand::openSelectedTrackChannel;
    if (context.mixerVisible)
        return LabKeyCommand::openMasterChannel;
    return LabKeyCommand::warnNoTrackForChannel;
}

LabKeyCommand plainCommand (int code, bool noModifiers, const LabKeyContext& context)
{
    // The framework's special key codes are not constants, so they cannot be case labels.
    if (code == juce::KeyPress::spaceKey)
        return LabKeyCommand::togglePlay;
    if (code == juce::KeyPress::homeKey)
        return LabKeyCommand::seekToStart;
    if (code == juce::KeyPress::endKey)
        return LabKeyCommand::seekToEnd;
    // Without a selected clip the key stays unused.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return context.clipSelected ? LabKeyCommand::removeSelectedClips : LabKeyCommand::none;
    if (code == juce::KeyPress::F3Key)
        return LabKeyCommand::toggleMixer;
    if (code == '+' || code == '=')
        return LabKeyCommand::zoomIn;
    if (code == '-')
        return LabKeyCommand::zoomOut;

    // The keys above also work with Shift held; the letters below need a press without Shift, Ctrl
    // or Alt.
    if (!noModifiers)
        return LabKeyCommand::none;
    switch (code)
    {
        case 'S':
            return LabKeyCommand::splitAtPlayhead;
        case 'L':
            return LabKeyCommand::toggleLoop;
        case 'I':
            return LabKeyCommand::toggleInspector;
        case 'E':
            return channelKeyCommand (context);
        case 'P':
            return LabKeyCommand::setLoopToSelection;
        case 'B':
            return LabKeyCommand::bounceInPlace;
        default:
            return LabKeyCommand::none;
    }
}
} // namespace

LabKeyCommand labKeyCommand (const juce::KeyPress& key, const LabKeyContext& context)
{
    const auto code = foldedKeyCode (key);
    const auto modifiers = key.getModifiers();
    const bool shift = modifiers.isShiftDown(), ctrl = modifiers.isCtrlDown(), alt = modifiers.isAltDown();

    if (code == juce::KeyPress::escapeKey)
        return escapeCommand (context);

    // A Ctrl key that has no command falls through to the tests below.
    if (ctrl)
        if (const auto command = ctrlCommand (code, shift, context); command != LabKeyCommand::none)
            return command;

    // Ctrl or Alt alone ends the search, so Alt+Space does nothing. With Shift added it goes on:
    // Ctrl+Shift+'+' still zooms in, while letters are stopped by the noModifiers test.
    if ((ctrl || alt) && !shift)
        return LabKeyCommand::none;
    return plainCommand (code, !shift && !ctrl && !alt, context);
}

bool isForwardedWindowKey (const juce::KeyPress& key)
{
    const auto code = foldedKeyCode (key);
    const auto modifiers = key.getModifiers();
    if (code == juce::KeyPress::spaceKey)
        return true;
    // Shift is not tested here, so Ctrl+Shift+Z is passed on and arrives as redo.
    if (modifiers.isCtrlDown())
        return code == 'S' || code == 'Y' || code == 'Z';
    return !modifiers.isShiftDown() && !modifiers.isAltDown() && (code == 'E' || code == 'I');
}
} // namespace tonekiln::lab
