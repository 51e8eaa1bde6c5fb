// What the LAB proof script compares and records, on a small project without a workspace.
#include "proof/LabProofScript.h"
#include "lab/model/Project.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
lab::Project twoClipProject()
{
    lab::Project project;
    lab::Track track;
    track.trackId = "t1";
    track.name = "Hits";
    for (const auto& [id, start] : {std::pair<const char*, juce::int64> ("c1", 0), {"c2", 44100}})
    {
        lab::Clip clip;
        clip.clipId = id;
        clip.assetSha256 = juce::String::repeatedString ("a", 64);
        clip.timelineStartFrame = start;
        clip.timelineDurationFrames = 22050;
        clip.sourceOutFrame = 22050;
        track.clips.push_back (clip);
    }
    project.tracks.push_back (track);
    return project;
}
} // namespace

TEST (LabProofScript, graphIgnoresRevisionSaveTimeAndViewStateButNotClips)
{
    const auto start = twoClipProject();
    auto later = start;
    later.revision += 7;
    later.uiState.selectedClipIds = juce::StringArray ("c2");
    EXPECT_EQ (projectGraph (later), projectGraph (start));
    EXPECT_EQ (tracksText (later), tracksText (start));
    EXPECT_NE (projectText (later), projectText (start));

    later.tracks.front().clips.back().timelineStartFrame += 1;
    EXPECT_NE (projectGraph (later), projectGraph (start));
    EXPECT_NE (tracksText (later), tracksText (start));
    EXPECT_FALSE (projectGraph (start).contains ("\"revision\""));
    EXPECT_FALSE (projectGraph (start).contains ("\"updatedAt\""));
}

TEST (LabProofScript, clipCountAndTrackOfClip)
{
    const auto project = twoClipProject();
    EXPECT_EQ (clipCount (project), 2);
    EXPECT_EQ (trackOfClip (project, "c2"), "t1");
    EXPECT_TRUE (trackOfClip (project, "missing").isEmpty());
}

TEST (LabProofScript, everyCheckCountsOnceAndFailuresKeepTheirOrderAfterEarlierOnes)
{
    ProofChecks checks{35, juce::StringArray ("earlier stage")};
    checks.check (true, "holds");
    checks.check (false, "first failure");
    checks.check (false, "second failure");
    EXPECT_EQ (checks.count, 38);
    EXPECT_EQ (checks.failures, juce::StringArray ({"earlier stage", "first failure", "second failure"}));
}
