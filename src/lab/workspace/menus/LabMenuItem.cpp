/*
 * Builds menu entries as values and converts a finished list into a JUCE menu. Each factory sets
 * only the fields its kind uses and leaves the rest at their defaults; the conversion then picks
 * the JUCE call by kind, keeping the list's order.
 */
#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
LabMenuItem LabMenuItem::command (int id, const juce::String& text, bool enabled, bool ticked)
{
    // The kind is not set because a new entry is already an item.
    LabMenuItem entry;
    entry.id = id;
    entry.text = text;
    entry.enabled = enabled;
    entry.ticked = ticked;
    return entry;
}

LabMenuItem LabMenuItem::sectionHeader (const juce::String& text)
{
    LabMenuItem entry;
    entry.kind = header;
    entry.text = text;
    return entry;
}

LabMenuItem LabMenuItem::separatorLine()
{
    LabMenuItem entry;
    entry.kind = separator;
    return entry;
}

LabMenuItem LabMenuItem::subMenu (const juce::String& text, bool enabled, std::vector<LabMenuItem> items)
{
    LabMenuItem entry;
    entry.kind = submenu;
    entry.text = text;
    entry.enabled = enabled;
    // The list was taken by value, so it can be moved in without copying the nested entries.
    entry.subItems = std::move (items);
    return entry;
}

juce::PopupMenu toPopupMenu (const LabMenu& menu)
{
    juce::PopupMenu popup;
    for (const auto& entry : menu)
    {
        switch (entry.kind)
        {
            case LabMenuItem::item:
                popup.addItem (entry.id, entry.text, entry.enabled, entry.ticked);
                break;
            case LabMenuItem::header:
                popup.addSectionHeader (entry.text);
                break;
            case LabMenuItem::separator:
                popup.addSeparator();
                break;
            case LabMenuItem::submenu:
                // The nested list is converted by the same function, so submenus may hold submenus
                // to any depth.
                popup.addSubMenu (entry.text, toPopupMenu (entry.subItems), entry.enabled);
                break;
        }
    }
    return popup;
}
} // namespace tonekiln::lab
