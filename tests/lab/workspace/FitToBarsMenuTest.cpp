/*
 * Checks the arithmetic and the menu for stretching a clip to a musical length. fitStretchRatio
 * divides the target length by the clip's natural length, nearestFitBars and fitBarsForChoice pick
 * a length, and the item builders print both with their percentages. Without a tempo no ratio
 * exists, and the items stay listed but disabled.
 */
#include "lab/workspace/menus/FitToBarsMenu.h"
#include "MenuText.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::lines;
using tktest::menuText;

namespace
{
// Passing std::nullopt as bpm builds a project without a tempo.
Project projectWithClip (juce::int64 start, juce::int64 length, std::optional<double> bpm = 120.0)
{
    auto project = tktest::makeProject ({tktest::makeTrack (5, {tktest::makeClip (1, start, length)})});
    project.tempoBpm = bpm;
    return project;
}

// The reference points into the project, so the project has to outlive it; do not pass a
// temporary.
const Clip& clipOf (const Project& project)
{
    return project.tracks.front().clips.front();
}
} // namespace

TEST (FitToBarsMenu, LabelsAndRatios)
{
    EXPECT_EQ (fitBarsLabel (0.25), "1/4 bar");
    EXPECT_EQ (fitBarsLabel (0.5), "1/2 bar");
    EXPECT_EQ (fitBarsLabel (1), "1 bar");
    EXPECT_EQ (fitBarsLabel (16), "16 bars");

    const auto bar = projectWithClip (0, 88200); // one bar at 120 BPM 4/4
    EXPECT_DOUBLE_EQ (fitStretchRatio (bar, clipOf (bar), 1), 1.0);
    EXPECT_DOUBLE_EQ (fitStretchRatio (bar, clipOf (bar), 0.25), 0.25);
    // A ratio of 0 means that none can be computed, here for want of a tempo.
    EXPECT_EQ (fitStretchRatio (projectWithClip (0, 88200, std::nullopt), clipOf (bar), 1), 0.0);

    // Six eighths last as long as three quarter notes: 3 * 22050 = 66150 frames at 120 BPM.
    auto sixEight = projectWithClip (0, 66150); // a 6/8 bar is three quarters of a whole note: 1.5 s
    sixEight.hasTimeSignature = true;
    sixEight.numerator = 6;
    sixEight.denominator = 8;
    EXPECT_DOUBLE_EQ (fitStretchRatio (sixEight, clipOf (sixEight), 1), 1.0);

    // The start keeps its exact frame; the target end is rounded to the nearest frame.
    const auto offGrid = projectWithClip (7, 88200);
    // From frame 7 the target end is 88207; less the start that is 88200 again, a ratio of exactly
    // 1.
    EXPECT_DOUBLE_EQ (fitStretchRatio (offGrid, clipOf (offGrid), 1), 1.0);

    // A clip whose media is missing has no natural length: the ratio divides by 1.
    auto missing = projectWithClip (0, 88200);
    missing.assets.clear();
    EXPECT_DOUBLE_EQ (fitStretchRatio (missing, clipOf (missing), 1), 88200.0);
}

TEST (FitToBarsMenu, NearestAndChoices)
{
    const auto twoBars = projectWithClip (0, 176400);
    EXPECT_EQ (nearestFitBars (twoBars, clipOf (twoBars)), 2.0);
    // Choice 0 is the nearest length, 1 to 7 are the fixed lengths from 1/4 to 16 bars in menu
    // order, and other numbers give nothing.
    EXPECT_EQ (fitBarsForChoice (twoBars, clipOf (twoBars), 0), 2.0);
    EXPECT_EQ (fitBarsForChoice (twoBars, clipOf (twoBars), 1), 0.25);
    EXPECT_EQ (fitBarsForChoice (twoBars, clipOf (twoBars), 7), 16.0);
    EXPECT_EQ (fitBarsForChoice (twoBars, clipOf (twoBars), 8), std::nullopt);
    EXPECT_EQ (fitBarsForChoice (twoBars, clipOf (twoBars), -1), std::nullopt);

    // Even 1/4 bar is 22050 frames, 22 times this clip.
    const auto tiny = projectWithClip (0, 1000); // every length needs over 200 %
    EXPECT_EQ (nearestFitBars (tiny, clipOf (tiny)), std::nullopt);
    EXPECT_EQ (fitBarsForChoice (tiny, clipOf (tiny), 0), std::nullopt);

    const auto noTempo = projectWithClip (0, 88200, std::nullopt);
    EXPECT_EQ (nearestFitBars (noTempo, clipOf (noTempo)), std::nullopt);
}

TEST (FitToBarsMenu, Items)
{
    const auto twoBars = projectWithClip (0, 176400);
    // fitMenuItems numbers its items from 1, while fitToBarsItems takes the first id as an
    // argument, so the clip menu can place the same items at 20.
    EXPECT_EQ (menuText (fitMenuItems (twoBars, clipOf (twoBars))),
               lines ({"# FIT TO BARS (PITCH KEPT)", "1 Nearest: 2 bars (100.0 %)", "--",
                       "2 1/4 bar  (12.5 %, out of range) [off]", "3 1/2 bar  (25.0 %, out of range) [off]",
                       "4 1 bar  (50.0 %)", "5 2 bars  (100.0 %)", "6 4 bars  (200.0 %)",
                       "7 8 bars  (400.0 %, out of range) [off]", "8 16 bars  (800.0 %, out of range) [off]"}));

    const auto tiny = projectWithClip (0, 1000);
    EXPECT_TRUE (menuText (fitToBarsItems (tiny, clipOf (tiny), 20)).startsWith ("20 Nearest bars [off]\n--\n"));

    const auto noTempo = projectWithClip (0, 88200, std::nullopt);
    EXPECT_EQ (menuText (fitToBarsItems (noTempo, clipOf (noTempo), 20)),
               lines ({"# SET A PROJECT TEMPO TO FIT TO BARS", "20 Nearest bars [off]", "--", "21 1/4 bar [off]",
                       "22 1/2 bar [off]", "23 1 bar [off]", "24 2 bars [off]", "25 4 bars [off]", "26 8 bars [off]",
                       "27 16 bars [off]"}));
}

TEST (FitToBarsMenu, StatusAfterAFit)
{
    auto project = projectWithClip (0, 176400);
    juce::String error;
    ASSERT_TRUE (project.fitClipToBars (fixedId (1), 4, error)) << error;
    // Two bars became four, a stretch of 2. To keep that at 120 BPM the clip's source tempo is
    // stored as 2 * 120 = 240.
    EXPECT_EQ (fitToBarsStatus (project, clipOf (project), 4),
               "Fitted to 4 bars (200.0 %), pitch kept. It now follows the tempo (source 240.00 BPM).");
}
