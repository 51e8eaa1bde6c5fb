/*
 * Pins down how a project's selection state becomes a selected track, a list of clips and a lane
 * to paste into. The tests share one three-track project and rewrite its selectedClipIds between
 * checks, so each expectation depends on the assignment last made above it.
 */
#include "lab/workspace/LabSelection.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;

namespace
{
// Lanes count from zero: track 1 is lane 0 with clips 11 and 12, track 2 is lane 1 and empty,
// track 3 is lane 2 with clip 31.
Project threeTracks()
{
    return tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (11, 0, 100), tktest::makeClip (12, 200, 100)}), tktest::makeTrack (2),
         tktest::makeTrack (3, {tktest::makeClip (31, 50, 100)})});
}
} // namespace

TEST (LabSelection, SelectedTrack)
{
    auto project = threeTracks();
    EXPECT_EQ (selectedTrackIdOf (project, fixedId (2)), fixedId (2));
    EXPECT_EQ (selectedTrackIdOf (project, {}), "");
    EXPECT_EQ (selectedTrackIdOf (project, fixedId (9)), ""); // removed, and nothing selected

    project.uiState.selectedClipIds = {fixedId (31), fixedId (11)};
    EXPECT_EQ (selectedTrackIdOf (project, fixedId (9)), fixedId (3)); // the first selected clip's track
    EXPECT_EQ (selectedTrackIdOf (project, fixedId (1)), fixedId (1));

    project.uiState.selectedClipIds = {fixedId (99), fixedId (11)};
    EXPECT_EQ (selectedTrackIdOf (project, {}), ""); // the first selected id is no clip
}

TEST (LabSelection, AllClipsAndPasteLane)
{
    auto project = threeTracks();
    EXPECT_EQ (allClipIds (project), juce::StringArray (fixedId (11), fixedId (12), fixedId (31)));
    EXPECT_TRUE (allClipIds (tktest::makeProject()).isEmpty());

    EXPECT_EQ (pasteLaneFor (project, fixedId (3)), 2);
    EXPECT_EQ (pasteLaneFor (project, {}), 0); // nothing selected: topLaneOf gives -1
    // Clip 31 comes first but sits on lane 2, so the topmost lane wins here, not the first id.
    project.uiState.selectedClipIds = {fixedId (31), fixedId (12)};
    EXPECT_EQ (pasteLaneFor (project, {}), 0);
    project.uiState.selectedClipIds = {fixedId (31)};
    EXPECT_EQ (pasteLaneFor (project, fixedId (8)), 2); // a stale track falls back to the selection
}
