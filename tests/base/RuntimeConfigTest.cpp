/*
 * Checks how the saved runtime configuration is read and how the state and library folders are
 * chosen from it. The first test runs loadRuntimeConfig over a table of good and bad files. The
 * second changes the environment variable and the runtime file beside the test binary, and calls
 * the resolvers after each change. The resolvers must give empty files, not a guessed location,
 * when no usable setting exists.
 */
#include "base/RuntimeConfig.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
// These messages are compared in full, so a change of wording in the configuration code must be
// repeated here.
const juce::String invalid = "The saved app connection is invalid. No other Library was opened.";
const juce::String missing = "The app's saved engine and Library connection is missing. Repair the app configuration; "
                             "no other Library was opened.";
const juce::String launcherMissing =
    "The saved engine launcher is missing. Repair the app connection; your Library location is preserved.";
const juce::String libraryMissing =
    "Your saved Library folder is unavailable. Restore its location; no empty replacement was opened.";

// The values are pasted in without JSON escaping, so a caller must double any backslash itself.
// The extra text has to begin with a comma, because it follows the last member directly.
juce::String configText (const juce::String& launcher, const juce::String& state, const juce::String& library,
                         const juce::String& extra = {})
{
    return "{\"schemaVersion\": 1, \"launcherPath\": \"" + launcher + "\", \"stateDirectory\": \"" + state +
           "\", \"libraryRoot\": \"" + library + "\"" + extra + "}";
}
} // namespace

TEST (RuntimeConfig, fileChecksInOrder)
{
    tktest::TempFolder dir;
    const auto launcher = dir.child ("launcher");
    tktest::writeText (launcher, "#!/bin/sh\n");
    const auto lp = launcher.getFullPathName();
    const auto state = dir.child ("state").getFullPathName();
    const auto lib = dir.child ("lib").getFullPathName();

    struct Case
    {
        const char* name;
        juce::String content; // empty name = no file written
        // This alone decides whether a file is written. A written file without content is invalid,
        // whereas no file at all gives the message about a missing connection.
        bool writeFile;
        bool valid;
        juce::String error;
        // Judged by the state directory. The paths are filled once the file itself is accepted, so
        // they are present even when the launcher or library turns out to be missing, but not
        // after a format error.
        bool pathsFilled;
    };

    // Only the launcher exists while this table runs. A missing library is therefore an error just
    // where existingLibrary is true, and not where it is false or left out. The oversize case is
    // well-formed JSON whose padding alone has 16384 characters, so its length is what gets it
    // refused.
    const Case cases[] = {
        {"missing", {}, false, false, missing, false},
        {"empty", {}, true, false, invalid, false},
        {"oversize", configText (lp, state, lib, ", \"pad\": \"" + juce::String::repeatedString ("x", 16384) + "\""),
         true, false, invalid, false},
        {"array", "[1,2]", true, false, invalid, false},
        {"bad json", "{\"schemaVersion\": 1,", true, false, invalid, false},
        {"schema 2", configText (lp, state, lib).replace ("\"schemaVersion\": 1", "\"schemaVersion\": 2"), true, false,
         invalid, false},
        {"relative state", configText (lp, "state", lib), true, false, invalid, false},
        {"home-relative library", configText (lp, state, "~/lib"), true, false, invalid, false},
        {"windows launcher", configText ("C:\\\\tk\\\\launcher.exe", state, lib), true, false, invalid, false},
        {"launcher missing", configText (lp + "-gone", state, lib), true, false, launcherMissing, true},
        {"library need not exist", configText (lp, state, lib), true, true, {}, true},
        {"existing library false", configText (lp, state, lib, ", \"existingLibrary\": false"), true, true, {}, true},
        {"existing library missing", configText (lp, state, lib, ", \"existingLibrary\": true"), true, false,
         libraryMissing, true},
    };

    for (const auto& c : cases)
    {
        // Each case has its own file name, so one case cannot read what another wrote.
        const auto file = dir.child (juce::String ("cfg-") + c.name + ".json");
        if (c.writeFile)
            tktest::writeText (file, c.content);

        const auto config = loadRuntimeConfig (file);
        EXPECT_EQ (config.exists, c.writeFile) << c.name;
        EXPECT_EQ (config.valid, c.valid) << c.name;
        EXPECT_EQ (config.error, c.error) << c.name;
        EXPECT_EQ (config.stateDirectory != juce::File(), c.pathsFilled) << c.name;
    }

    // Created only now, because the table needs the library folder to be absent. The same settings
    // that failed there must now be valid.
    dir.child ("lib").createDirectory();
    tktest::writeText (dir.child ("ok.json"), configText (lp, state, lib, ", \"existingLibrary\": true"));
    EXPECT_TRUE (loadRuntimeConfig (dir.child ("ok.json")).valid);

    // A folder with the configuration's name does not count as a configuration file.
    dir.child ("folder.json").createDirectory();
    EXPECT_FALSE (loadRuntimeConfig (dir.child ("folder.json")).exists);
}

TEST (RuntimeConfig, resolversFollowEnvironmentThenRuntimeFile)
{
    tktest::TempFolder dir;
    const auto sibling = runtimeConfigFile();
    // The test writes and later deletes this file, so it stops here if one already exists.
    ASSERT_FALSE (sibling.exists()) << "a test binary must not have a runtime file beside it";

    {
        tktest::ScopedEnv env ("TK_CLIENT_STATE_DIR", nullptr);
        EXPECT_EQ (clientStateDirectory(), juce::File());
        EXPECT_EQ (libraryFolder(), juce::File());
        EXPECT_EQ (uiPreferencesFile(), juce::File());
        EXPECT_EQ (stateFolderProblem(), missing);

        // A runtime file repaired while running takes effect at the next call.
        const auto launcher = dir.child ("launcher");
        tktest::writeText (launcher, "x");
        tktest::writeText (sibling, configText (launcher.getFullPathName(), dir.child ("st").getFullPathName(),
                                                dir.child ("lb").getFullPathName()));
        EXPECT_EQ (clientStateDirectory(), dir.child ("st"));
        EXPECT_EQ (libraryFolder(), dir.child ("lb"));
        EXPECT_EQ (uiPreferencesFile(), dir.child ("st").getChildFile ("ui-preferences.json"));

        {
            // The variable wins over the runtime file, which is still in place. The library then
            // becomes a Library folder inside the state directory instead of the configured one.
            tktest::ScopedEnv abs ("TK_CLIENT_STATE_DIR", dir.child ("envstate").getFullPathName());
            EXPECT_EQ (clientStateDirectory(), dir.child ("envstate"));
            EXPECT_EQ (libraryFolder(), dir.child ("envstate").getChildFile ("Library"));
            EXPECT_EQ (uiPreferencesFile(), dir.child ("envstate").getChildFile ("ui-preferences.json"));
        }
        {
            // A relative value is refused outright. It does not fall back to the runtime file,
            // although that file is still valid.
            tktest::ScopedEnv rel ("TK_CLIENT_STATE_DIR", "relative/state");
            EXPECT_EQ (clientStateDirectory(), juce::File());
            EXPECT_EQ (libraryFolder(), juce::File());
            EXPECT_EQ (uiPreferencesFile(), juce::File());
            EXPECT_EQ (stateFolderProblem(),
                       "TK_CLIENT_STATE_DIR must be an absolute path; no state or engine operations were performed.");
        }
        // The next run would stop at the assertion above if this file stayed.
        sibling.deleteFile();
    }
}
