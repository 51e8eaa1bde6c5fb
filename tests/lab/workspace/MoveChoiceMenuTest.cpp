/*
 * Checks the menu offered when a move is refused, comparing it as text.
 */
#include "lab/workspace/menus/MoveChoiceMenu.h"

#include "MenuText.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

// The heading is upper-cased and stops before the first point; without a point the whole text is
// used. Ids do not follow the display order.
TEST (MoveChoiceMenu, HeadedByTheRefusalUpToItsFirstPoint)
{
    EXPECT_EQ (tktest::menuText (moveChoiceMenuItems (
                   "That would cover a whole clip on this track. Only partial overlaps crossfade.")),
               tktest::lines ({"# THAT WOULD COVER A WHOLE CLIP ON THIS TRACK",
                               "3 Replace under (cut what is underneath)", "1 Place on new track", "2 Cancel"}));
    EXPECT_EQ (moveChoiceMenuItems ("No point here")[0].text, "NO POINT HERE");
}
