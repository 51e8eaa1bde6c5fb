#include "lab/workspace/LabKeyMap.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using Command = LabKeyCommand;

namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
              alt = juce::ModifierKeys::altModifier;

juce::KeyPress key (int code, int modifiers = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}
} // namespace

TEST (LabKeyMap, KeysToCommands)
{
    LabKeyContext plain;
    LabKeyContext selected;
    selected.clipSelected = true;
    LabKeyContext exportOn;
    exportOn.exportEnabled = true;

    struct Case
    {
        juce::KeyPress press;
        LabKeyContext context;
        Command command;
        const char* what;
    };
    const Case cases[] = {
        {key ('S', ctrl), plain, Command::saveProject, "Ctrl+S"},
        {key ('s', ctrl), plain, Command::saveProject, "Ctrl+s: letters fold to upper case"},
        {key ('S', ctrl | shift | alt), plain, Command::saveProject, "Ctrl+S with further modifiers"},
        {key ('O', ctrl), plain, Command::openProject, "Ctrl+O"},
        {key ('Z', ctrl), plain, Command::undo, "Ctrl+Z"},
        {key ('z', ctrl | shift), plain, Command::redo, "Ctrl+Shift+Z"},
        {key ('Y', ctrl), plain, Command::redo, "Ctrl+Y"},
        {key ('C', ctrl), plain, Command::copyClips, "Ctrl+C"},
        {key ('X', ctrl), plain, Command::cutClips, "Ctrl+X"},
        {key ('V', ctrl), plain, Command::pasteClips, "Ctrl+V"},
        {key ('D', ctrl), plain, Command::duplicateClips, "Ctrl+D"},
        {key ('E', ctrl), plain, Command::usedOnly, "Ctrl+E with EXPORT disabled is used, does nothing"},
        {key ('E', ctrl), exportOn, Command::exportMix, "Ctrl+E with EXPORT enabled"},
        {key ('A', ctrl), plain, Command::selectAll, "Ctrl+A"},
        {key ('Q', ctrl), plain, Command::none, "Ctrl with another letter"},
        {key ('L', ctrl), plain, Command::none, "Ctrl+L: L needs no modifiers"},
        {key (juce::KeyPress::spaceKey, ctrl), plain, Command::none, "Ctrl+Space"},
        {key (juce::KeyPress::spaceKey, ctrl | shift), plain, Command::togglePlay, "Shift held lets Ctrl through"},

        {key (juce::KeyPress::spaceKey), plain, Command::togglePlay, "Space"},
        {key (juce::KeyPress::spaceKey, shift), plain, Command::togglePlay, "Shift+Space"},
        {key (juce::KeyPress::homeKey), plain, Command::seekToStart, "Home"},
        {key (juce::KeyPress::endKey, shift), plain, Command::seekToEnd, "Shift+End"},
        {key ('s'), plain, Command::splitAtPlayhead, "S"},
        {key ('S', shift), plain, Command::none, "Shift+S"},
        {key (juce::KeyPress::deleteKey), plain, Command::none, "Delete without a selection"},
        {key (juce::KeyPress::deleteKey), selected, Command::removeSelectedClips, "Delete"},
        {key (juce::KeyPress::backspaceKey), selected, Command::removeSelectedClips, "Backspace"},
        {key (juce::KeyPress::backspaceKey, alt), selected, Command::none, "Alt+Backspace"},
        {key (juce::KeyPress::F3Key), plain, Command::toggleMixer, "F3"},
        {key ('l'), plain, Command::toggleLoop, "L"},
        {key ('L', shift), plain, Command::none, "Shift+L"},
        {key ('L', alt), plain, Command::none, "Alt+L"},
        {key ('i'), plain, Command::toggleInspector, "I"},
        {key ('p'), plain, Command::setLoopToSelection, "P"},
        {key ('b'), plain, Command::bounceInPlace, "B"},
        {key ('B', shift), plain, Command::none, "Shift+B"},
        {key ('+', shift), plain, Command::zoomIn, "Shift+= gives +"},
        {key ('='), plain, Command::zoomIn, "="},
        {key ('-'), plain, Command::zoomOut, "-"},
        {key ('-', alt), plain, Command::none, "Alt+-"},
        {key ('Q'), plain, Command::none, "a key the map does not list"},
        {key (juce::KeyPress::returnKey), plain, Command::none, "Return"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (labKeyCommand (c.press, c.context), c.command) << c.what;
}

TEST (LabKeyMap, EscapeClosesOneThingAtATime)
{
    LabKeyContext context;
    context.effectBrowserVisible = context.addSoundVisible = context.stemRenderRunning = true;

    const auto escape = key (juce::KeyPress::escapeKey, ctrl | shift); // any modifiers
    EXPECT_EQ (labKeyCommand (escape, context), Command::closeEffectBrowser);
    context.effectBrowserVisible = false;
    EXPECT_EQ (labKeyCommand (escape, context), Command::hideAddSound);
    context.addSoundVisible = false;
    EXPECT_EQ (labKeyCommand (escape, context), Command::cancelStemRender);
    context.stemRenderRunning = false;
    EXPECT_EQ (labKeyCommand (escape, context), Command::cancelTimelineDrag);
}

TEST (LabKeyMap, EOpensOrClosesChannelSettings)
{
    LabKeyContext context;
    context.channelSettingsVisible = context.selectedTrackExists = context.mixerVisible = true;

    const auto e = key ('e');
    EXPECT_EQ (labKeyCommand (e, context), Command::closeChannelSettings);
    context.channelSettingsVisible = false;
    EXPECT_EQ (labKeyCommand (e, context), Command::openSelectedTrackChannel);
    context.selectedTrackExists = false;
    EXPECT_EQ (labKeyCommand (e, context), Command::openMasterChannel);
    context.mixerVisible = false;
    EXPECT_EQ (labKeyCommand (e, context), Command::warnNoTrackForChannel);
    EXPECT_EQ (labKeyCommand (key ('E', shift), context), Command::none);
}

TEST (LabKeyMap, FloatingWindowsForwardOnlyTheirSubset)
{
    struct Case
    {
        juce::KeyPress press;
        bool forwarded;
    };
    const Case cases[] = {
        {key (juce::KeyPress::spaceKey), true},
        {key (juce::KeyPress::spaceKey, shift), true},
        {key ('S', ctrl), true},
        {key ('z', ctrl | shift), true},
        {key ('y', ctrl), true},
        {key ('e'), true},
        {key ('I'), true},
        {key ('s'), false}, // a bare S stays with the window
        {key ('E', shift), false},
        {key ('I', alt), false},
        {key ('E', ctrl), false},
        {key ('C', ctrl), false},
        {key ('l'), false},
        {key (juce::KeyPress::escapeKey), false}, // the effect window closes itself
        {key (juce::KeyPress::deleteKey), false},
        {key (juce::KeyPress::F3Key), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (isForwardedWindowKey (c.press), c.forwarded) << c.press.getTextDescription();
}
