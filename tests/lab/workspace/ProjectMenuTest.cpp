/*
 * Checks the project and trim menus as text, with ids, order and disabled entries all compared at
 * once.
 */
#include "lab/workspace/menus/ProjectMenu.h"
#include "MenuText.h"
#include "lab/workspace/menus/TrimMenu.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::lines;
using tktest::menuText;

// An empty File stands for a project without a folder: the heading says so and the reveal entry is
// disabled. With a folder, its name becomes the heading in its own case.
TEST (ProjectMenu, UnsavedAndInAFolder)
{
    EXPECT_EQ (menuText (projectMenuItems ({}, "ALSA / Built-in Audio, 48000 Hz")),
               lines ({"# UNSAVED PROJECT", "1 New project", "2 Open project...", "3 Save project",
                       "4 Rename project...", "5 Reveal project folder [off]", "--", "6 Fit project in view",
                       "# AUDIO: ALSA / Built-in Audio, 48000 Hz"}));

    const auto folder = juce::File ("/home/me/Documents/KORVEL/LAB/Night drive.tkiln");
    EXPECT_EQ (
        menuText (projectMenuItems (folder, "no output")),
        lines ({"# Night drive.tkiln", "1 New project", "2 Open project...", "3 Save project", "4 Rename project...",
                "5 Reveal project folder", "--", "6 Fit project in view", "# AUDIO: no output"}));
}

// These ids also occur in the project menu, so an id has meaning only within its own menu.
TEST (TrimMenu, Items)
{
    EXPECT_EQ (menuText (trimMenuItems()), lines ({"1 Trim start to playhead", "2 Trim end to playhead"}));
}
