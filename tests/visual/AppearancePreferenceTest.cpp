/*
 * Checks that the light or dark choice survives in a small JSON file and that anything doubtful in
 * its place reads as light. The state folder comes from an environment variable, which each test
 * points at a temporary folder or, once, at a relative path. Tests save through the program's own
 * function or write raw text, then load again and compare. Forced write failures show that a save
 * either replaces the file or leaves it alone, and the last test carries the stored choice into
 * the process-wide appearance.
 */
#include "visual/AppearancePreference.h"
#include "base/AtomicFile.h"
#include "support/TestFiles.h"
#include "visual/Appearance.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

namespace
{
struct PreferenceFolder
{
    // Has to be declared before `env`, whose initialiser asks it for the path.
    tktest::TempFolder temp;
    tktest::ScopedEnv env{"TK_CLIENT_STATE_DIR", temp.path().getFullPathName()};
    juce::File file() const { return temp.child ("ui-preferences.json"); }
};
} // namespace

TEST (AppearancePreference, RoundTripWritesTheTwoKeysInOrder)
{
    PreferenceFolder folder;
    EXPECT_FALSE (loadDarkAppearancePreference()) << "no file means light";

    ASSERT_TRUE (saveAppearancePreference (darkAppearance));
    EXPECT_EQ (folder.file().loadFileAsString(),
               "{\n  \"schema\": \"tonekiln.ui_preferences.v1\",\n  \"appearance\": \"dark\"\n}\n");
    EXPECT_TRUE (loadDarkAppearancePreference());

    // 2 and -1 are no known appearances; they are stored as light, so only the dark value itself
    // yields a dark file.
    for (const auto light : {lightAppearance, 2, -1})
    {
        ASSERT_TRUE (saveAppearancePreference (light));
        EXPECT_TRUE (folder.file().loadFileAsString().contains ("\"appearance\": \"light\"")) << light;
        EXPECT_FALSE (loadDarkAppearancePreference()) << light;
    }

    // One file remains after four saves, so the temporary used for writing has gone each time.
    EXPECT_EQ (folder.temp.path().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary left";
}

TEST (AppearancePreference, DamagedOrForeignFilesOpenLight)
{
    PreferenceFolder folder;
    const char* cases[]{
        R"({"schema":"tonekiln.ui_preferences.v1","appearance":"dark"})", // the one dark case
        R"({"schema":"tonekiln.ui_preferences.v1","appearance":"Dark"})",
        R"({"schema":"tonekiln.ui_preferences.v2","appearance":"dark"})",
        R"({"appearance":"dark"})",
        R"({"schema":"tonekiln.ui_preferences.v1","appearance":1})",
        R"({"schema":"tonekiln.ui_preferences.v1","appearance":"dark")",
        R"(["tonekiln.ui_preferences.v1","dark"])",
        "\"dark\"",
        "",
        "\xff\xfe garbage",
    };
    // Only index 0 may load as dark. The others break one condition or more: letter case, schema
    // version, a missing schema, a number for a string, a missing brace, or a root that is no
    // object.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        tktest::writeText (folder.file(), juce::String::fromUTF8 (cases[i]));
        EXPECT_EQ (loadDarkAppearancePreference(), i == 0) << cases[i];
    }

    // The file must go first, because a folder cannot be created under a name that is taken.
    folder.file().deleteFile();
    ASSERT_TRUE (folder.file().createDirectory());
    EXPECT_FALSE (loadDarkAppearancePreference()) << "a folder in the file's place";
}

TEST (AppearancePreference, UnavailableStateFolderFailsSilentlyAndMeansLight)
{
    // A relative folder is refused rather than resolved against the working directory; the last
    // check shows that nothing was created there.
    tktest::ScopedEnv env ("TK_CLIENT_STATE_DIR", "relative/state");
    EXPECT_FALSE (saveAppearancePreference (darkAppearance));
    EXPECT_FALSE (loadDarkAppearancePreference());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative").exists());
}

TEST (AppearancePreference, MissingStateFolderIsCreated)
{
    tktest::TempFolder temp;
    tktest::ScopedEnv env ("TK_CLIENT_STATE_DIR", temp.child ("state").getFullPathName());
    ASSERT_TRUE (saveAppearancePreference (darkAppearance));
    EXPECT_TRUE (temp.child ("state").getChildFile ("ui-preferences.json").existsAsFile());
    EXPECT_TRUE (loadDarkAppearancePreference());
}

TEST (AppearancePreference, FailedSaveKeepsTheOldFile)
{
    PreferenceFolder folder;
    ASSERT_TRUE (saveAppearancePreference (darkAppearance));
    const auto before = folder.file().loadFileAsString();

    for (const auto step : {tonekiln::FileWriteStep::createTemporary, tonekiln::FileWriteStep::write,
                            tonekiln::FileWriteStep::flush, tonekiln::FileWriteStep::rename})
    {
        // Fails exactly one step of the save. The checks up to the reset are EXPECT, not ASSERT,
        // so a failing one cannot leave the fault in place for later tests.
        tonekiln::setFileWriteFault ([step] (tonekiln::FileWriteStep s) { return s == step; });
        EXPECT_FALSE (saveAppearancePreference (lightAppearance)) << (int) step;
        tonekiln::setFileWriteFault (nullptr);
        EXPECT_EQ (folder.file().loadFileAsString(), before);
        EXPECT_TRUE (loadDarkAppearancePreference());
        EXPECT_EQ (folder.temp.path().findChildFiles (juce::File::findFiles, false).size(), 1) << (int) step;
    }
}

TEST (AppearancePreference, StartUpTakesTheStoredAppearance)
{
    PreferenceFolder folder;
    ASSERT_TRUE (saveAppearancePreference (darkAppearance));
    applyStoredAppearance();
    EXPECT_EQ (currentAppearance(), darkAppearance);
    EXPECT_EQ (currentPalette().paper, darkPalette().paper);

    // An unfinished object counts as no preference. Applying it also puts the process-wide
    // appearance back to light for the tests that follow.
    tktest::writeText (folder.file(), "{");
    applyStoredAppearance();
    EXPECT_EQ (currentAppearance(), lightAppearance);
}
