// Runs the built program as a user would and reads the window it opens from the X server.
#include "XWindowClose.h"
#include "app/App.h"
#include "app/WorkbenchGeometry.h"
#include "app/WorkbenchMode.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Starts the built korvel binary as a child process, finds its window with xdotool, reads the
// window's properties with xwininfo and xprop, and ends the run with a close request or a signal.
// Both ways of starting pass the state folder and the LAB root through this process's own
// environment, so a test makes its temporary folder first and keeps it until the program has
// ended. The windows are found by title alone, so a program left running would be taken for the
// next one. The declaration gives posix_spawn the environment that setenv has just changed.
extern char** environ;

namespace
{
juce::File korvel()
{
    return tktest::buildDirectory().getChildFile ("src/app/korvel");
}

struct Run
{
    int exitCode = -1;
    bool exited = false;
};

juce::String runTool (const juce::StringArray& args, int timeoutMs = 10000)
{
    juce::ChildProcess p;
    // ChildProcess reads stdout and stderr by default, so a tool's error message lands in the
    // returned text too. A tool that can't be started gives the same empty string as one that
    // prints nothing.
    if (!p.start (args))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (timeoutMs);
    return out;
}

/** Runs the tool again until its output holds the text (true) or the time runs out (false); the
    output is the last run's. */
bool toolSays (const juce::StringArray& args, const juce::String& text, juce::String& output, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        output = runTool (args);
        if (output.contains (text))
            return true;
        // Checked after the run, so the tool runs at least once whatever the timeout.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (100);
    }
}

/** The ids of the program's main window, waited for; empty when none opened within the time. */
juce::StringArray programWindows()
{
    juce::String found;
    juce::StringArray ids;
    // The newline is the sign of success, since xdotool ends each id with one. The pattern is
    // anchored at both ends with its dots escaped, so a window whose title merely contains the
    // name doesn't match.
    if (toolSays ({"xdotool", "search", "--name", "^KORVEL 1\\.0\\.0$"}, "\n", found)) // one id a line
        ids.addLines (found.trim());
    ids.removeEmptyStrings();
    return ids;
}

/** Starts the program in an empty state folder and returns its process; the caller stops it. */
std::unique_ptr<juce::ChildProcess> start (const juce::StringArray& args, const tktest::TempFolder& dir)
{
    ::setenv ("TK_CLIENT_STATE_DIR", dir.child ("state").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TK_LAB_ROOT", dir.child ("lab").getFullPathName().toRawUTF8(), 1);
    auto p = std::make_unique<juce::ChildProcess>();
    juce::StringArray all{korvel().getFullPathName()};
    all.addArray (args);
    // With flags 0 no output pipe is opened. Nobody reads this process's output, and a full pipe
    // would stall it.
    if (!p->start (all, 0))
        return nullptr;
    return p;
}
/** The program as a process of its own whose id the test knows, so that it can be sent signals. */
pid_t spawnKorvel (const tktest::TempFolder& dir)
{
    ::setenv ("TK_CLIENT_STATE_DIR", dir.child ("state").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TK_LAB_ROOT", dir.child ("lab").getFullPathName().toRawUTF8(), 1);
    // Kept in a named string because argv points into its characters until the spawn has returned.
    const auto path = korvel().getFullPathName().toStdString();
    char* argv[] = {const_cast<char*> (path.c_str()), nullptr};
    pid_t pid = 0;
    // 0 can stand for a failed start because no child gets that process id.
    return ::posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

/** Whether the process ended within the time; its exit status in `status`. */
bool waitForExit (pid_t pid, int timeoutMs, int& status)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        // WNOHANG returns 0 while the child runs. A match also reaps the child, so after true the
        // pid must not be signalled or waited for again; after false the caller still has to do
        // both.
        if (::waitpid (pid, &status, WNOHANG) == pid)
            return true;
        juce::Thread::sleep (20);
    }
    return false;
}
} // namespace

TEST (Startup, refusedOptionsExitWithCodeTwoAndNoWindow)
{
    ASSERT_TRUE (korvel().existsAsFile());
    const juce::StringArray cases[] = {
        {"--render-preview"},
        {"--render-lab", "x"},
        {"--render-lab-engine"},
        {"--p0-ui-proof"},
        {"first", "--render-lab", "last"},
        {"--verbose", "--p0-ui-proof"},
    };

    for (const auto& args : cases)
    {
        tktest::TempFolder dir;
        auto p = start (args, dir);
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->waitForProcessToFinish (20000)) << args.joinIntoString (" ");
        EXPECT_EQ (p->getExitCode(), 2u) << args.joinIntoString (" ");
        // The environment names the state and lab folders without creating them, so a count of
        // zero shows that the program made neither.
        EXPECT_EQ (dir.path().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << "a refused start wrote something: " << args.joinIntoString (" ");
    }
}

TEST (Startup, commandLineTokensMatchExactly)
{
    using tonekiln::App;
    EXPECT_TRUE (App::isRefusedCommandLine ("--render-lab"));
    EXPECT_TRUE (App::isRefusedCommandLine ("a  --render-lab-engine\tb"));
    EXPECT_FALSE (App::isRefusedCommandLine ("--RENDER-LAB x"));
    EXPECT_FALSE (App::isRefusedCommandLine ("--render-lab=1"));
    // The quotes make one token with a space in it, which equals no refused option.
    EXPECT_FALSE (App::isRefusedCommandLine ("\"--render-lab x\""));
    EXPECT_FALSE (App::isRefusedCommandLine ("--render"));
}

TEST (Startup, windowOpensCentredAt1440x900OtherwiseAndClosingQuits)
{
    ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";

    // The second run passes a refused option in capitals, which must open the window like a start
    // without options.
    for (const juce::StringArray& args : {juce::StringArray{}, juce::StringArray{"--RENDER-LAB", "x"}})
    {
        tktest::TempFolder dir;
        auto p = start (args, dir);
        ASSERT_NE (p, nullptr);

        const auto ids = programWindows();
        ASSERT_FALSE (ids.isEmpty()) << "no window for: " << args.joinIntoString (" ");

        const auto geometry = runTool ({"xwininfo", "-id", ids[0]});
        EXPECT_TRUE (geometry.contains ("Width: 1440")) << geometry;
        EXPECT_TRUE (geometry.contains ("Height: 900")) << geometry;
        // Centring on a 1920 by 1080 screen gives (1920 - 1440) / 2 = 240 across and (1080 - 900)
        // / 2 = 90 down.
        EXPECT_TRUE (geometry.contains ("Absolute upper-left X:  240")) << geometry;
        EXPECT_TRUE (geometry.contains ("Absolute upper-left Y:  90")) << geometry;

        juce::String hints;
        EXPECT_TRUE (toolSays ({"xprop", "-id", ids[0], "WM_NORMAL_HINTS"},
                               "program specified minimum size: 1280 by 800", hints))
            << hints;
        EXPECT_TRUE (hints.contains ("program specified maximum size: 3840 by 2160")) << hints;

        EXPECT_TRUE (tktest::sendCloseRequest ((unsigned long) ids[0].getLargeIntValue()));
        const bool quit = p->waitForProcessToFinish (30000);
        EXPECT_TRUE (quit) << "closing the window did not quit the program";
        if (!quit)
            p->kill();
    }
}

TEST (Startup, storedDarkAppearanceOpensDarkWithADarkTitleBar)
{
    tktest::TempFolder dir;
    // Written before the start, in the same state folder that start() hands to the program.
    tktest::writeText (dir.child ("state/ui-preferences.json"),
                       R"({"schema":"tonekiln.ui_preferences.v1","appearance":"dark"})");
    auto p = start ({}, dir);
    ASSERT_NE (p, nullptr);

    const auto ids = programWindows();
    ASSERT_FALSE (ids.isEmpty());

    juce::String variant;
    EXPECT_TRUE (toolSays ({"xprop", "-id", ids[0], "_GTK_THEME_VARIANT"}, "\"dark\"", variant)) << variant;

    EXPECT_TRUE (tktest::sendCloseRequest ((unsigned long) ids[0].getLargeIntValue()));
    const bool quit = p->waitForProcessToFinish (30000);
    EXPECT_TRUE (quit);
    if (!quit)
        p->kill();
}

TEST (Startup, everyRoadOutSavesThePromptTypedJustBefore)
{
    ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
    // The program's own layout function gives the place to click. It holds as long as the window
    // is 1440 by 900 and shows PLAY.
    const auto prompt = tonekiln::layoutWorkbench (1440, 900, tonekiln::mode::play, "text", false).promptEditor;

    for (const juce::String road : {"SIGTERM", "SIGINT", "SIGHUP", "close"})
    {
        tktest::TempFolder dir;
        tktest::ScopedEnv home ("HOME", dir.path().getFullPathName());
        // Names a file that is not created, so no engine can be launched from it.
        tktest::ScopedEnv noEngine ("TK_LAUNCHER_PATH", dir.child ("no-launcher").getFullPathName());
        const auto pid = spawnKorvel (dir);
        ASSERT_NE (pid, 0);

        // A first start writes its session half a second after the worker filled PLAY's example.
        const auto session = dir.child ("state/session.json");
        const auto ids = programWindows();
        ASSERT_FALSE (ids.isEmpty()) << road;
        for (int i = 0; i < 300 && !session.existsAsFile(); ++i)
            juce::Thread::sleep (50);
        ASSERT_TRUE (session.existsAsFile()) << road;

        const auto typed = "a quiet rain on a tin roof, " + road;
        runTool ({"xdotool", "mousemove", "--window", ids[0], juce::String (prompt.getCentreX()),
                  juce::String (prompt.getCentreY()), "click", "1"});
        // Selects the example prompt so that the typing replaces it; the exact comparison at the
        // end fails if any of it remains.
        runTool ({"xdotool", "key", "--window", ids[0], "ctrl+a"});
        runTool ({"xdotool", "type", "--delay", "1", typed});

        // At once: what a logout or a service manager does.
        if (road == "close")
            EXPECT_TRUE (tktest::sendCloseRequest ((unsigned long) ids[0].getLargeIntValue()));
        else
            ::kill (pid, road == "SIGTERM" ? SIGTERM : road == "SIGINT" ? SIGINT : SIGHUP);

        int status = 0;
        const bool quit = waitForExit (pid, 40000, status);
        EXPECT_TRUE (quit) << road;
        // The blocking waitpid reaps the killed child and puts SIGKILL into the status, so the
        // next check fails as well.
        if (!quit)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
        // A signal left to its default action would end the process without a normal exit, so this
        // holds only if the program catches the signal and leaves by itself.
        EXPECT_TRUE (WIFEXITED (status)) << road << ": the program ended by signal " << WTERMSIG (status)
                                         << ", without its teardown";

        const auto saved = juce::JSON::parse (session);
        EXPECT_EQ (saved["playRecipe"]["prompt"].toString(), typed) << road;
    }
}
