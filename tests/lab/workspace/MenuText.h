#pragma once

// LAB menus as text for tests, one entry a line: "# header", "--" for a separator, "id text" for an item with
// " [off]" when disabled and " [x]" when ticked, "> text" for a submenu with its entries indented below.

#include "lab/workspace/menus/LabMenuItem.h"

namespace tktest
{
inline void appendMenuText (juce::StringArray& lines, const tonekiln::lab::LabMenu& menu, const juce::String& indent)
{
    using Item = tonekiln::lab::LabMenuItem;
    for (const auto& entry : menu)
    {
        const juce::String flags = juce::String (entry.enabled ? "" : " [off]") + (entry.ticked ? " [x]" : "");
        switch (entry.kind)
        {
            case Item::header:
                lines.add (indent + "# " + entry.text);
                break;
            case Item::separator:
                lines.add (indent + "--");
                break;
            case Item::item:
                lines.add (indent + juce::String (entry.id) + " " + entry.text + flags);
                break;
            case Item::submenu:
                lines.add (indent + "> " + entry.text + flags);
                appendMenuText (lines, entry.subItems, indent + "  ");
                break;
        }
    }
}

inline juce::String menuText (const tonekiln::lab::LabMenu& menu)
{
    juce::StringArray lines;
    appendMenuText (lines, menu, {});
    return lines.joinIntoString ("\n");
}

inline juce::String lines (std::initializer_list<const char*> texts)
{
    juce::StringArray all;
    for (const auto* text : texts)
        all.add (juce::String (juce::CharPointer_UTF8 (text)));
    return all.joinIntoString ("\n");
}
} // namespace tktest
