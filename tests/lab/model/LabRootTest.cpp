/*
 * Checks how the lab folder is located and how project folders inside it get their names. The root
 * comes from TK_LAB_ROOT when that is set, otherwise from one of two folders under Documents in
 * the home folder. Refusals and failures come back as an empty juce::File, which is what a caller
 * has to test for.
 */
#include "lab/model/LabRoot.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
struct IsolatedHome
{
    tktest::TempFolder home;
    // Takes its value from home, so home has to be declared first: members are initialised in
    // order of declaration.
    tktest::ScopedEnv homeVariable{"HOME", home.path().getFullPathName()};
    tktest::ScopedEnv noRoot{"TK_LAB_ROOT", nullptr};

    juce::File documents() const { return home.child ("Documents"); }
    juce::File standardRoot() const { return documents().getChildFile ("KORVEL/LAB"); }
    juce::File earlierRoot() const { return documents().getChildFile ("Tone Kiln/LAB"); }
};
} // namespace

TEST (LabRoot, EnvironmentValueCountsOnlyWhenAbsolute)
{
    IsolatedHome env;
    // With the standard folder present, an empty result below proves that a bad value is refused
    // and not quietly replaced by the default.
    env.standardRoot().createDirectory();

    {
        tktest::ScopedEnv relative ("TK_LAB_ROOT", "some/where");
        EXPECT_EQ (labRootFolder(), juce::File());
    }
    {
        // JUCE's own File::isAbsolutePath accepts a leading tilde outside Windows, so that check
        // alone would not give this result.
        tktest::ScopedEnv tilde ("TK_LAB_ROOT", "~/LAB");
        EXPECT_EQ (labRootFolder(), juce::File());
    }
    {
        const auto absent = env.home.child ("not/yet/there");
        tktest::ScopedEnv absolute ("TK_LAB_ROOT", absent.getFullPathName());
        EXPECT_EQ (labRootFolder(), absent);
    }
}

TEST (LabRoot, DefaultPrefersTheStandardFolderOverTheEarlierOne)
{
    IsolatedHome env;
    EXPECT_EQ (labRootFolder(), env.standardRoot()) << "neither exists";

    env.earlierRoot().createDirectory();
    EXPECT_EQ (labRootFolder(), env.earlierRoot()) << "only the earlier one exists";

    env.standardRoot().createDirectory();
    EXPECT_EQ (labRootFolder(), env.standardRoot()) << "both exist";
}

TEST (LabRoot, ProjectFolderNames)
{
    tktest::TempFolder root;
    const auto lab = root.child ("LAB"); // made on demand

    struct Case
    {
        juce::String title, expected;
    };
    // Rows build on the folders made by earlier ones. A repeated name gets 2, or _2 after a digit
    // and (2) after a bracket; titles with nothing usable left share Untitled, which therefore
    // counts up to 4. Names are cut at 40 characters, not bytes: 60 two-byte letters leave 40,
    // while 39 letters followed by a space leave 39, since the trailing space goes too.
    const Case cases[] = {
        {"My Song", "My Song.tkiln"},
        {"My Song", "My Song2.tkiln"},
        {"\"#@,;:<>*^|?\\/", "Untitled.tkiln"},
        {"   ", "Untitled2.tkiln"},
        {"Take 7", "Take 7.tkiln"},
        {"Take 7", "Take 7_2.tkiln"},
        {"Mix (final)", "Mix (final).tkiln"},
        {"Mix (final)", "Mix (final)(2).tkiln"},
        {".", "Untitled3.tkiln"},
        {"..", "Untitled4.tkiln"},
        {" .hidden", "hidden.tkiln"},
        {"v1.0", "v1.0.tkiln"},
        {juce::String::repeatedString ("a", 39) + " " + juce::String::repeatedString ("b", 20),
         juce::String::repeatedString ("a", 39) + ".tkiln"},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 60),
         juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 40) + ".tkiln"},
    };

    for (const auto& c : cases)
    {
        const auto folder = createProjectFolder (lab, c.title);
        EXPECT_TRUE (folder.isDirectory()) << c.title;
        EXPECT_EQ (folder.getParentDirectory(), lab);
        EXPECT_EQ (folder.getFileName(), c.expected) << c.title;
    }
}

TEST (LabRoot, ProjectFolderFailures)
{
    tktest::TempFolder root;
    EXPECT_EQ (createProjectFolder (juce::File(), "x"), juce::File());

    // A plain file in the root's place cannot hold folders, so creation has to fail.
    const auto blocked = root.child ("file");
    tktest::writeText (blocked, "not a folder");
    EXPECT_EQ (createProjectFolder (blocked, "x"), juce::File());
}
