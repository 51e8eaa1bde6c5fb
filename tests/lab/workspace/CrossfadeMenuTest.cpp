/*
 * Checks the crossfade menu for two overlapping clips: the curve names stored in both clips decide
 * which item is ticked, and crossfadeCurveForItem leads back from an item id to the name to store.
 */
#include "lab/workspace/menus/CrossfadeMenu.h"
#include "MenuText.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::lines;
using tktest::menuText;

TEST (CrossfadeMenu, CurvesTickedOnlyWhenBothClipsShareOne)
{
    // Clip 1 ends at 44100 and clip 2 starts at 22050, so they overlap by 22050 frames.
    auto project = tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (1, 0, 44100), tktest::makeClip (2, 22050, 44100)})});
    // These are references, so the assignments below change the project that the menu reads.
    auto& outgoing = project.tracks[0].clips[0];
    auto& incoming = project.tracks[0].clips[1];

    outgoing.fadeCurve = incoming.fadeCurve = "equal-power";
    EXPECT_EQ (menuText (crossfadeMenuItems (project, fixedId (1), fixedId (2))),
               lines ({"# CROSSFADE CURVE", "1 Linear (correlated / similar material)",
                       "2 Equal power (different material) [x]", "3 S-curve", "--",
                       "4 Remove crossfade (cut at its centre)"}));

    // Both names are known here, but they differ, so neither is ticked.
    outgoing.fadeCurve = "linear";
    incoming.fadeCurve = "s-curve";
    EXPECT_FALSE (menuText (crossfadeMenuItems (project, fixedId (1), fixedId (2))).contains ("[x]"));

    outgoing.fadeCurve = incoming.fadeCurve = "s-curve";
    EXPECT_TRUE (menuText (crossfadeMenuItems (project, fixedId (1), fixedId (2))).contains ("3 S-curve [x]"));

    outgoing.fadeCurve = incoming.fadeCurve = "cubic"; // an unknown curve ticks nothing
    EXPECT_FALSE (menuText (crossfadeMenuItems (project, fixedId (1), fixedId (2))).contains ("[x]"));

    // If either clip is missing the list is empty rather than disabled.
    EXPECT_TRUE (crossfadeMenuItems (project, fixedId (1), fixedId (9)).empty());
    EXPECT_TRUE (crossfadeMenuItems (project, fixedId (9), fixedId (2)).empty());
}

TEST (CrossfadeMenu, ItemCurves)
{
    EXPECT_EQ (crossfadeCurveForItem (crossfadeMenuLinear), "linear");
    EXPECT_EQ (crossfadeCurveForItem (crossfadeMenuEqualPower), "equal-power");
    EXPECT_EQ (crossfadeCurveForItem (crossfadeMenuSCurve), "s-curve");
    // Remove stands for no curve and gives the same empty text as the unknown id 0.
    EXPECT_EQ (crossfadeCurveForItem (crossfadeMenuRemove), "");
    EXPECT_EQ (crossfadeCurveForItem (0), "");
}
