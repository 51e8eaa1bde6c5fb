/*
 * Checks that edits made on a copy of a project reach the original whole or not at all:
 * commitCandidate derives the fades from overlapping clips, then replaces the project, and on
 * failure reports why.
 */
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;

namespace
{
Project twoClips()
{
    return tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (2, 0, 1000), tktest::makeClip (3, 2000, 1000)})});
}
} // namespace

TEST (EditTransaction, CommitDerivesCrossfadesThenReplaces)
{
    auto project = twoClips();
    auto candidate = project;
    // The first clip covers frames 0 to 1000, so a start at 700 overlaps it by 1000 - 700 = 300
    // frames, the length both fades must get.
    candidate.tracks[0].clips[1].timelineStartFrame = 700;

    juce::String error;
    ASSERT_TRUE (project.commitCandidate (std::move (candidate), {}, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (project.tracks[0].clips[1].timelineStartFrame, 700);
    EXPECT_EQ (project.tracks[0].clips[0].fadeOutFrames, 300);
    EXPECT_EQ (project.tracks[0].clips[1].fadeInFrames, 300);
    EXPECT_EQ (project.tracks[0].clips[0].fadeCurve, "equal-power");
}

TEST (EditTransaction, FailedCommitLeavesProjectAndReportsItsMessage)
{
    auto project = twoClips();
    project.uiState.selectedClipIds = {fixedId (3)};
    const auto before = project;

    auto cover = [&]
    {
        auto candidate = project;
        candidate.tracks[0].clips[1].timelineStartFrame = 0; // same start: lies over the other clip
        // Differs from the selection set above, so the comparison with before also catches a
        // failed commit that still took over the UI state.
        candidate.uiState.selectedClipIds.clear();
        return candidate;
    };

    juce::String error;
    EXPECT_FALSE (project.commitCandidate (cover(), {}, error));
    EXPECT_EQ (error, "A clip lies completely over another clip on one track.");
    EXPECT_TRUE (project == before);

    const juce::String fixed = "Split outside a crossfade: a piece would lie completely over the neighbouring clip.";
    // A non-empty second argument replaces the derived message; the empty braces above let it
    // through.
    EXPECT_FALSE (project.commitCandidate (cover(), fixed, error));
    EXPECT_EQ (error, fixed);
    EXPECT_TRUE (project == before);
}
