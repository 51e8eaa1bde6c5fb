/*
 * Checks that launchDetached starts a program with its arguments untouched, and that
 * openFolderInFileManager launches something only for an existing folder.
 */
#include "base/LaunchDetached.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (LaunchDetached, startsProgramsWithoutAShell)
{
    tktest::TempFolder folder;
    const auto marker = folder.child ("ran");
    // A name a shell would expand is handed over as one plain argument.
    const auto strange = folder.child ("$(touch hacked)").getFullPathName();
    // The shell here is the program being launched. It receives the marker path as $0 and the
    // strange name as $1, then writes $1 into the marker.
    ASSERT_TRUE (launchDetached (
        {"/bin/sh", "-c", "touch \"$0\"; printf '%s' \"$1\" > \"$0\"", marker.getFullPathName(), strange}));
    // Waits up to 2 seconds, since the launch does not wait for the program. It tests the content
    // because touch creates the marker empty first.
    for (int i = 0; i < 200 && marker.loadFileAsString().isEmpty(); ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (marker.loadFileAsString(), strange);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("hacked").exists());

    EXPECT_FALSE (launchDetached ({}));
    EXPECT_FALSE (launchDetached ({"/no/such/program"}));
}

TEST (LaunchDetached, foldersOpenOnlyWhenTheyExist)
{
    tktest::TempFolder folder;
    juce::Array<juce::StringArray> launched;
    // Records the arguments of each launch, which shows that refused paths never get that far.
    setLaunchHook (
        [&] (const juce::StringArray& argv)
        {
            launched.add (argv);
            return true;
        });
    EXPECT_FALSE (openFolderInFileManager ({}));
    EXPECT_FALSE (openFolderInFileManager (folder.child ("missing")));
    tktest::writeText (folder.child ("file"), "x");
    EXPECT_FALSE (openFolderInFileManager (folder.child ("file")));
    EXPECT_TRUE (launched.isEmpty());

    EXPECT_TRUE (openFolderInFileManager (folder.path()));
    ASSERT_EQ (launched.size(), 1);
    EXPECT_EQ (launched[0].joinIntoString ("|"), "xdg-open|" + folder.path().getFullPathName());
    setLaunchHook ({});
}
