/*
 * Gives work in progress a private folder beside the project, deleted when the last shared owner
 * lets go. A stage that cannot be made is still an object, but with an empty path.
 */
#include <gtest/gtest.h>

#include "base/HexIds.h"
#include "lab/engine/StageFolder.h"
#include "support/TestFiles.h"

using namespace tonekiln::lab;

TEST (StageFolder, PrivateFolderBesideTheProjectGoesWithItsLastOwner)
{
    tktest::TempFolder dir;
    const auto project = dir.child ("Song.tkiln");
    project.createDirectory();
    const auto outside = dir.child ("outside");
    tktest::writeText (outside.getChildFile ("keep.txt"), "kept");

    auto first = AuthoringStage::create (project);
    auto second = AuthoringStage::create (project);
    const auto path = first->path();
    ASSERT_TRUE (path.isDirectory());
    EXPECT_EQ (path.getParentDirectory(), dir.path());
    EXPECT_TRUE (path.getFileName().startsWith (".tk-stage-"));
    EXPECT_TRUE (tonekiln::isLowerHex (path.getFileName().fromFirstOccurrenceOf (".tk-stage-", false, false), 32));
    EXPECT_NE (second->path(), path);

    tktest::writeText (path.getChildFile ("media/a.wav"), "x");
    // The link leads out of the stage, so a deletion that followed it would take keep.txt along.
    outside.createSymbolicLink (path.getChildFile ("link"), true);

    auto completion = first; // the job hands it to its completion
    first.reset();
    EXPECT_TRUE (path.isDirectory());
    completion.reset();
    EXPECT_FALSE (path.exists());
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "kept"); // links are not followed
    EXPECT_TRUE (second->path().isDirectory());
}

TEST (StageFolder, UnmakeableStageHasNoPathAndLeavesNothing)
{
    tktest::TempFolder dir;
    tktest::writeText (dir.child ("file"), "x");

    // The parent is missing, the parent is a plain file, or there is no target at all.
    for (const auto& target : {dir.child ("missing/Song.tkiln"), dir.child ("file/Song.tkiln"), juce::File()})
    {
        auto stage = AuthoringStage::create (target);
        EXPECT_EQ (stage->path(), juce::File());
    }
    // The one child is the plain file, so the missing folder was not created on the way.
    EXPECT_EQ (dir.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
