/*
 * Checks the menu for snap grid and ruler: the state given to gridMenuItems decides ticks and
 * disabled items, and gridResolutionForItem turns a chosen id into the resolution text to store.
 */
#include "lab/workspace/menus/GridMenu.h"
#include "MenuText.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::lines;
using tktest::menuText;

TEST (GridMenu, WithAndWithoutATempo)
{
    // The braces hold whether a tempo is set, the grid resolution, whether the bars ruler is
    // chosen and whether grid lines show.
    EXPECT_EQ (menuText (gridMenuItems ({true, "1/16", true, true})),
               lines ({"# SNAP GRID", "10 Bar", "11 Beat", "12 1/8 note", "13 1/16 note [x]", "14 1/32 note", "--",
                       "# RULER", "20 Time (min:sec)", "21 Bars and beats [x]", "--", "30 Show grid lines [x]"}));

    EXPECT_EQ (menuText (gridMenuItems ({true, "BEAT", false, false})),
               lines ({"# SNAP GRID", "10 Bar", "11 Beat [x]", "12 1/8 note", "13 1/16 note", "14 1/32 note", "--",
                       "# RULER", "20 Time (min:sec) [x]", "21 Bars and beats", "--", "30 Show grid lines"}));

    // Without a tempo the bars ruler, even when chosen, is not shown: time is ticked.
    EXPECT_EQ (menuText (gridMenuItems ({false, "BAR", true, false})),
               lines ({"# SNAP GRID (SET A TEMPO FIRST)", "10 Bar [off]", "11 Beat [off]", "12 1/8 note [off]",
                       "13 1/16 note [off]", "14 1/32 note [off]", "--", "# RULER", "20 Time (min:sec) [x]",
                       "21 Bars and beats [off]", "--", "30 Show grid lines"}));

    // A resolution that is not on the menu ticks no note item.
    EXPECT_FALSE (menuText (gridMenuItems ({true, "1/12", false, false})).contains ("note [x]"));
}

TEST (GridMenu, ItemResolutions)
{
    EXPECT_EQ (gridResolutionForItem (10), "BAR");
    EXPECT_EQ (gridResolutionForItem (11), "BEAT");
    EXPECT_EQ (gridResolutionForItem (12), "1/8");
    EXPECT_EQ (gridResolutionForItem (13), "1/16");
    EXPECT_EQ (gridResolutionForItem (14), "1/32");
    // A ruler item has no resolution; the empty text tells it apart from the grid items.
    EXPECT_EQ (gridResolutionForItem (gridMenuTimeRuler), "");
}
