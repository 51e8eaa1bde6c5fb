/*
 * Checks how overlapping neighbours on a track are counted as crossfades and how the status text
 * describes the last one.
 */
#include "lab/workspace/CrossfadeReport.h"

#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::makeClip;
using tktest::makeTrack;

TEST (CrossfadeReport, TheLastCrossfadeWithItsCurveAndLength)
{
    // Track 1 overlaps by 22050 frames, track 4's clips only touch at 1000, and track 7 overlaps
    // by a single frame.
    auto project = tktest::makeProject ({makeTrack (1, {makeClip (2, 0, 44100), makeClip (3, 22050, 44100)}),
                                         makeTrack (4, {makeClip (5, 0, 1000), makeClip (6, 1000, 1000)}),
                                         makeTrack (7, {makeClip (8, 0, 44100), makeClip (9, 44099, 44100)})});
    EXPECT_EQ (crossfadeCountOf (project), 2) << "clips that only touch make no crossfade";

    project.tracks[2].clips[0].fadeCurve = "equal-power";
    // One frame at 44100 Hz is 1000 / 44100 = 0.0226757 ms.
    EXPECT_EQ (crossfadeReportText (project),
               "Crossfaded 0.0226757 ms (equal power). Drag the diamond to move it, its clip edges to change its "
               "length; right-click it for the curve. Ctrl+Z undoes.");

    project.tracks.pop_back();
    EXPECT_TRUE (crossfadeReportText (project).startsWith ("Crossfaded 500 ms (linear)."));
    // Only the touching clips are left, so there is nothing to report.
    project.tracks.erase (project.tracks.begin());
    EXPECT_EQ (crossfadeReportText (project), "");
}
