/*
 * Builds a LabMenu of five items, turns it into a juce::PopupMenu and copies each item JUCE
 * reports into a row, so that ids, texts, flags and the nested menu can be checked by position.
 */
#include "lab/workspace/menus/LabMenuItem.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (LabMenuItem, BecomesThePopupMenuShown)
{
    const LabMenu menu{LabMenuItem::sectionHeader ("HEAD"), LabMenuItem::command (3, "Three"),
                       LabMenuItem::command (4, "Four", false, true), LabMenuItem::separatorLine(),
                       LabMenuItem::subMenu ("More", false, {LabMenuItem::command (20, "Twenty", true, true)})};
    const auto popup = toPopupMenu (menu);

    struct Seen
    {
        int id;
        juce::String text;
        bool enabled, ticked, header, separator, hasSubMenu;
    };
    std::vector<Seen> seen;
    // The iterator stays on the top level by default, so the submenu's item needs a walk of its
    // own and does not count among the five.
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
    {
        const auto& item = it.getItem();
        seen.push_back ({item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator,
                         item.subMenu != nullptr});
        if (item.subMenu != nullptr)
        {
            juce::PopupMenu::MenuItemIterator sub (*item.subMenu);
            ASSERT_TRUE (sub.next());
            EXPECT_EQ (sub.getItem().itemID, 20);
            EXPECT_TRUE (sub.getItem().isTicked);
            EXPECT_FALSE (sub.next());
        }
    }

    // Fatal, because the checks below index up to seen[4].
    ASSERT_EQ (seen.size(), 5u);
    EXPECT_TRUE (seen[0].header);
    EXPECT_EQ (seen[0].text, "HEAD");
    EXPECT_EQ (seen[1].id, 3);
    EXPECT_TRUE (seen[1].enabled);
    EXPECT_FALSE (seen[1].ticked);
    EXPECT_EQ (seen[2].id, 4);
    EXPECT_FALSE (seen[2].enabled);
    EXPECT_TRUE (seen[2].ticked);
    EXPECT_TRUE (seen[3].separator);
    EXPECT_TRUE (seen[4].hasSubMenu);
    EXPECT_EQ (seen[4].text, "More");
    EXPECT_FALSE (seen[4].enabled);
}
