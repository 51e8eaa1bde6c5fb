// The key map's choices that depend on what is open: which one thing Escape closes, and the keys a floating
// window passes on. What each key does on the LAB screen is tested there, from the key press to its effect.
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
