#pragma once

// The insert menu of one insert effect: its header, its five items and which of them are enabled.

#include "lab/model/Project.h"

#include <optional>
#include <vector>

namespace tonekiln::lab
{
struct InsertMenuItem
{
    int id; // 1 Edit, 2 Bypass / Turn on, 3 Move up, 4 Move down, 5 Remove
    juce::String text;
    bool enabled;
    bool separatorBefore;
};

struct InsertMenu
{
    juce::String header; // the effect's label in upper case, or "EFFECT"
    std::vector<InsertMenuItem> items;
};

/** The menu of the insert at index in a chain of chainLength inserts. */
InsertMenu insertMenuFor (const EffectInstance& insert, int index, int chainLength);

/** What a chosen item does to the insert the menu was opened for. */
struct InsertMenuAction
{
    enum Kind
    {
        open,
        setBypass,
        move,
        remove
    };

    Kind kind;
    bool bypass = false; // setBypass: the flag to set
    int newIndex = 0;    // move: the chain index to move to
};

/** The action of item id for the insert at index whose bypass flag was wasBypassed when the menu
    opened; empty for a dismissed menu (0) or an unknown id. */
std::optional<InsertMenuAction> insertMenuAction (int itemId, int index, bool wasBypassed) noexcept;
} // namespace tonekiln::lab
