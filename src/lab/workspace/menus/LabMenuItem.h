#pragma once

// One entry of a LAB pop-up menu as a plain value, so that menus are built and checked without a window and
// turned into a juce::PopupMenu only when shown.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonekiln::lab
{
struct LabMenuItem
{
    enum Kind
    {
        item,
        header,
        separator,
        submenu
    };

    Kind kind = item;
    int id = 0; // items only; 0 is the dismissed result, never an item
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    std::vector<LabMenuItem> subItems; // submenus only

    static LabMenuItem command (int id, const juce::String& text, bool enabled = true, bool ticked = false);
    static LabMenuItem sectionHeader (const juce::String& text);
    static LabMenuItem separatorLine();
    static LabMenuItem subMenu (const juce::String& text, bool enabled, std::vector<LabMenuItem> items);
};

using LabMenu = std::vector<LabMenuItem>;

/** The menu as the framework shows it: headers as section headers, submenus with their enabled state. */
juce::PopupMenu toPopupMenu (const LabMenu& menu);
} // namespace tonekiln::lab
