#include "lab/mixer/logic/InsertListGeometry.h"
#include "lab/mixer/logic/InsertMenu.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (InsertListGeometry, RowsZonesAndHeights)
{
    EXPECT_FLOAT_EQ (insertListHeight (0), 38.0f); // an empty list keeps one row's height
    EXPECT_FLOAT_EQ (insertListHeight (1), 38.0f);
    EXPECT_FLOAT_EQ (insertListHeight (2), 82.0f);

    EXPECT_EQ (insertRowAt (10.0f, 0.0f, 200.0f, 3), 0);
    EXPECT_EQ (insertRowAt (10.0f, 37.9f, 200.0f, 3), 0);
    EXPECT_EQ (insertRowAt (10.0f, 40.0f, 200.0f, 3), -1); // the gap
    EXPECT_EQ (insertRowAt (10.0f, 44.0f, 200.0f, 3), 1);
    EXPECT_EQ (insertRowAt (10.0f, 130.0f, 200.0f, 3), -1); // below the last row
    EXPECT_EQ (insertRowAt (200.0f, 10.0f, 200.0f, 3), -1);
    EXPECT_EQ (insertRowAt (-1.0f, 10.0f, 200.0f, 3), -1);
    EXPECT_EQ (insertRowAt (10.0f, -1.0f, 200.0f, 3), -1);

    EXPECT_EQ (insertRowZone (166.0f, 200.0f), InsertRowZone::power);
    EXPECT_EQ (insertRowZone (165.9f, 200.0f), InsertRowZone::remove); // the zones overlap; power wins
    EXPECT_EQ (insertRowZone (141.0f, 200.0f), InsertRowZone::remove);
    EXPECT_EQ (insertRowZone (170.9f, 200.0f), InsertRowZone::power);
    EXPECT_EQ (insertRowZone (140.9f, 200.0f), InsertRowZone::label);
    EXPECT_EQ (insertRowZone (20.0f, 200.0f), InsertRowZone::label);
}

TEST (InsertListGeometry, DropGapsAndMoveTargets)
{
    struct Case
    {
        int from;
        float releaseY;
        int gap;
        std::optional<int> target;
    };
    const Case cases[] = {
        {0, 70.0f, 2, 1},            // into the gap under row 1
        {0, 140.0f, 3, 2},           // below the last row
        {0, 60.0f, 1, std::nullopt}, // its own neighbouring gap
        {2, 0.0f, 0, 0},             // the last row to the top
        {2, 100.0f, 2, std::nullopt},
        {2, 500.0f, 3, std::nullopt}, // clamped to the last gap
        {1, -300.0f, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto gap = insertDropGap (c.releaseY, 3);
        EXPECT_EQ (gap, c.gap) << c.releaseY;
        EXPECT_EQ (insertMoveTarget (c.from, gap), c.target) << c.from << " " << c.releaseY;
    }
    EXPECT_FLOAT_EQ (insertDropBarY (1), 40.0f);  // the middle of the gap above row 1
    EXPECT_FLOAT_EQ (insertDropBarY (3), 128.0f); // 2 px below the last row's bottom
}

TEST (InsertMenu, ItemsEnablingAndActions)
{
    auto chorus = tktest::makeInsert (1, "chorus");
    const auto first = insertMenuFor (chorus, 0, 3);
    EXPECT_EQ (first.header, "CHORUS");
    ASSERT_EQ (first.items.size(), 5u);
    EXPECT_EQ (first.items[1].text, "Bypass");
    EXPECT_FALSE (first.items[2].enabled); // "Move up" on the first insert
    EXPECT_TRUE (first.items[3].enabled);
    EXPECT_TRUE (first.items[2].separatorBefore);
    EXPECT_TRUE (first.items[4].separatorBefore);

    chorus.bypass = true;
    const auto last = insertMenuFor (chorus, 2, 3);
    EXPECT_EQ (last.items[1].text, "Turn on");
    EXPECT_TRUE (last.items[2].enabled);
    EXPECT_FALSE (last.items[3].enabled);
    const auto only = insertMenuFor (chorus, 0, 1);
    EXPECT_FALSE (only.items[2].enabled);
    EXPECT_FALSE (only.items[3].enabled);

    auto unknown = chorus;
    unknown.kind = "flanger";
    EXPECT_EQ (insertMenuFor (unknown, 0, 1).header, "EFFECT");

    EXPECT_EQ (insertMenuAction (1, 1, false)->kind, InsertMenuAction::open);
    EXPECT_TRUE (insertMenuAction (2, 1, false)->bypass); // the opposite of the flag at opening
    EXPECT_FALSE (insertMenuAction (2, 1, true)->bypass);
    EXPECT_EQ (insertMenuAction (3, 1, false)->newIndex, 0);
    EXPECT_EQ (insertMenuAction (4, 1, false)->newIndex, 2);
    EXPECT_EQ (insertMenuAction (5, 1, false)->kind, InsertMenuAction::remove);
    EXPECT_FALSE (insertMenuAction (0, 1, false).has_value()); // dismissed
}
