/*
 * Builds the track menu for the first, middle and last of three tracks and compares it as text,
 * one line per entry, with the command id before the label and "[off]" after a disabled one. The
 * first two menus are compared whole, so order, ids and separators count too; the last is checked
 * by excerpts.
 */
#include "lab/workspace/menus/TrackMenu.h"
#include "MenuText.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::lines;
using tktest::menuText;

TEST (TrackMenu, ItemsAndEnabling)
{
    // Only the middle track lacks clips, so its disabled stem entries come from that and the
    // disabled moves of the others from their position.
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (11, 0, 100)}), tktest::makeTrack (2),
                                         tktest::makeTrack (3, {tktest::makeClip (31, 0, 100)})});
    // Mixed case, to show that the heading is upper-cased.
    project.tracks[0].name = "Kick layer";

    EXPECT_EQ (menuText (trackMenuItems (project, fixedId (1), false)),
               lines ({"# KICK LAYER", "5 Channel settings...  (E)", "6 Add effect...", "--",
                       "7 Render stem (then drag the track circle out)", "10 Float stem for dragging",
                       "11 Copy stem as file", "8 Export stem...", "9 Bounce track in place", "--", "1 Rename track...",
                       "2 Move up [off]", "3 Move down", "--", "4 Remove track"}));

    // A middle track without clips.
    EXPECT_EQ (menuText (trackMenuItems (project, fixedId (2), false)),
               lines ({"# TRACK 2", "5 Channel settings...  (E)", "6 Add effect...", "--",
                       "7 Render stem (then drag the track circle out) [off]", "10 Float stem for dragging [off]",
                       "11 Copy stem as file [off]", "8 Export stem... [off]", "9 Bounce track in place [off]", "--",
                       "1 Rename track...", "2 Move up", "3 Move down", "--", "4 Remove track"}));

    // The last track, a render running, and a full insert chain.
    for (int i = 0; i < maxInsertsPerChain; ++i)
        project.tracks[2].inserts.push_back (tktest::makeInsert (100 + i, "delay"));
    const auto text = menuText (trackMenuItems (project, fixedId (3), true));
    // The newlines at both ends match whole lines, so a stray "[off]" fails.
    EXPECT_TRUE (text.contains ("\n6 Add effect... [off]\n")) << text;
    // Track 3 has a clip, so the running render disables the bounce, while export stays enabled.
    EXPECT_TRUE (text.contains ("\n8 Export stem...\n9 Bounce track in place [off]\n")) << text;
    EXPECT_TRUE (text.contains ("\n2 Move up\n3 Move down [off]\n")) << text;

    // An id that no track has gives no items, not even a heading.
    EXPECT_TRUE (trackMenuItems (project, fixedId (9), false).empty());
}
