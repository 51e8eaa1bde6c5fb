/*
 * Checks the way from finding an engine launcher to reading its reply. Sources are searched in a
 * fixed order; the path and protocol version found go to startEngine, which runs the launcher and
 * returns a discovery file or a kind of failure. Shell scripts in a temporary folder play the
 * launcher, and those that must be killed or leave a process behind write process ids to files for
 * the tests to look up. Reply parsing is also tested alone, on plain strings.
 */
#include "engine/EngineLauncher.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace tonekiln;

namespace
{
const juce::String clientId = "0123456789abcdef0123456789abcdef";

// Sets the execute bit, without which startEngine reports notStarted, as the plain file further
// down shows.
juce::File script (const tktest::TempFolder& folder, const juce::String& name, const juce::String& body)
{
    const auto file = folder.child (name);
    tktest::writeText (file, "#!/bin/sh\n" + body + "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0755);
    return file;
}

// The path is pasted in without JSON escaping, so it must hold no quote or backslash.
void writeRuntimeFile (const juce::File& file, const juce::String& launcher)
{
    tktest::writeText (file, "{\"schemaVersion\":1,\"launcherPath\":\"" + launcher +
                                 "\",\"stateDirectory\":\"/tmp/s\",\"libraryRoot\":\"/tmp/l\"}");
}

/** The process id a script wrote into the file; 0 when none. */
pid_t writtenPid (const juce::File& file)
{
    return (pid_t) file.loadFileAsString().trim().getIntValue();
}

bool running (pid_t pid)
{
    // Signal 0 sends nothing and only tests whether the process exists. A killed process that has
    // not been reaped still counts as existing, so the tests that expect false check the reaping
    // too. An id of 0 would address the caller's own process group, hence the first condition.
    return pid > 0 && ::kill (pid, 0) == 0;
}
} // namespace

TEST (Launcher, FindTakesEnvironmentThenRuntimeFileThenUserFile)
{
    tktest::TempFolder folder;
    const auto launcher = script (folder, "launcher", "exit 0");
    const auto other = script (folder, "other", "exit 0");
    const auto runtime = folder.child ("tonekiln-runtime.json");
    const auto user = folder.child ("Engine.json");
    writeRuntimeFile (runtime, launcher.getFullPathName());
    // The version is a string in the user file and must still be read as the number 1.
    tktest::writeText (user,
                       "{\"LauncherPath\":\"" + other.getFullPathName() + "\",\"LauncherProtocolVersion\":\"1\"}");

    {
        // A relative path in the variable ends the search with no launcher; it does not fall
        // through to the good runtime file.
        tktest::ScopedEnv env ("TK_LAUNCHER_PATH", "launcher");
        const auto found = findLauncherWith (runtime, user);
        EXPECT_EQ (found.launcher, juce::File());
        EXPECT_EQ (found.protocolVersion, 0);
    }
    {
        tktest::ScopedEnv env ("TK_LAUNCHER_PATH", other.getFullPathName());
        EXPECT_EQ (findLauncherWith (runtime, user).launcher, other);
    }

    tktest::ScopedEnv env ("TK_LAUNCHER_PATH", nullptr);
    auto found = findLauncherWith (runtime, user);
    EXPECT_EQ (found.launcher, launcher);
    EXPECT_EQ (found.protocolVersion, 1);

    // Likewise, a runtime file with a relative path ends the search, although the user file is
    // usable.
    tktest::writeText (runtime, "{\"schemaVersion\":1,\"launcherPath\":\"relative\"}");
    EXPECT_EQ (findLauncherWith (runtime, user).launcher, juce::File());

    runtime.deleteFile();
    found = findLauncherWith (runtime, user);
    EXPECT_EQ (found.launcher, other);
    EXPECT_EQ (found.protocolVersion, 1);

    // Without a version the launcher is found with protocol 0, and startEngine must refuse it
    // before running anything: the script would leave the marker file behind.
    tktest::writeText (user, "{\"LauncherPath\":\"" + other.getFullPathName() + "\"}");
    found = findLauncherWith (runtime, user);
    EXPECT_EQ (found.protocolVersion, 0);
    const auto marker = folder.child ("ran");
    const auto marking = script (folder, "marking", "touch '" + marker.getFullPathName() + "'");
    found.launcher = marking;
    EXPECT_EQ (startEngine (found, clientId, {}).failure, EngineStartFailure::wrongProtocol);
    EXPECT_FALSE (marker.exists());

    user.deleteFile();
    EXPECT_EQ (findLauncherWith (runtime, user).launcher, juce::File());
}

TEST (Launcher, UserFileLivesInTheConfigFolderOfHome)
{
    tktest::TempFolder home;
    tktest::ScopedEnv env ("HOME", home.path().getFullPathName());
    EXPECT_EQ (userLauncherConfigFile(), home.path().getChildFile (".config/ToneKiln/Engine.json"));
}

TEST (Launcher, ReplyParsing)
{
    struct Case
    {
        juce::String output;
        int exitCode;
        EngineStartFailure failure;
    };
    const juce::String good = "{\"protocolVersion\":1,\"discovery\":\"/run/d.json\"}";
    // A good line counts even with progress text before it and a broken line after it, but a
    // nonzero exit code or an error member overrides it. Discovery paths must be absolute, so
    // "run/" and "~/" are refused. The version 1e300 fits no integer and must still end as
    // wrongProtocol. The last case adds bytes that are not valid UTF-8.
    const std::vector<Case> cases{
        {"starting engine\n" + good + "\n{\"broken\n", 0, EngineStartFailure::none},
        {"  " + good + "  \r\n", 0, EngineStartFailure::none},
        {"{\"protocolVersion\":2,\"discovery\":\"/run/d.json\"}", 0, EngineStartFailure::wrongProtocol},
        {good, 3, EngineStartFailure::launcherFailure},
        {"{\"protocolVersion\":1,\"discovery\":\"/run/d.json\",\"error\":{\"code\":\"X\"}}", 0,
         EngineStartFailure::launcherFailure},
        {good + "\n" + juce::String::repeatedString ("x", 16384), 0, EngineStartFailure::badReply},
        {"no reply here\n", 0, EngineStartFailure::badReply},
        {"{\"protocolVersion\":1,\"discovery\":\"run/d.json\"}", 0, EngineStartFailure::badReply},
        {"{\"protocolVersion\":1,\"discovery\":\"~/d.json\"}", 0, EngineStartFailure::badReply},
        {"[1,2]", 0, EngineStartFailure::badReply},
        {"{\"protocolVersion\":1e300,\"discovery\":\"/run/d.json\"}", 0, EngineStartFailure::wrongProtocol},
        {good + "\n" + juce::String::fromUTF8 ("\xfb\x09", 2), 0, EngineStartFailure::badReply},
    };
    for (const auto& c : cases)
    {
        const auto result = parseLauncherReply (c.output, c.exitCode);
        EXPECT_EQ (result.failure, c.failure) << c.output.substring (0, 80);
        EXPECT_EQ (result.ok, c.failure == EngineStartFailure::none);
        if (result.ok)
        {
            EXPECT_EQ (result.discovery, juce::File ("/run/d.json"));
        }
    }

    // A path escaped as a surrogate pair names the real file.
    const auto escaped = parseLauncherReply ("{\"protocolVersion\":1,\"discovery\":\"/run/\\ud83d\\udd14/d.json\"}", 0);
    // The pair d83d dd14 is U+1F514, which is f0 9f 94 94 in UTF-8; decoding each half alone would
    // name another path.
    ASSERT_TRUE (escaped.ok);
    EXPECT_EQ (escaped.discovery, juce::File (juce::String (juce::CharPointer_UTF8 ("/run/\xf0\x9f\x94\x94/d.json"))));
}

TEST (Launcher, RunsWithItsCommandLineAndReadsTheReply)
{
    tktest::TempFolder folder;
    const auto args = folder.child ("args");
    const auto launcher = script (folder, "launcher",
                                  "echo \"$@\" > '" + args.getFullPathName() +
                                      "'\n"
                                      "echo progress\n"
                                      "echo '{\"protocolVersion\":1,\"discovery\":\"/run/d.json\"}'");
    const auto result = startEngine ({launcher, 1}, clientId, {});
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.discovery, juce::File ("/run/d.json"));
    EXPECT_EQ (args.loadFileAsString().trim(), "start --client " + clientId);

    EXPECT_EQ (startEngine ({folder.child ("missing"), 1}, clientId, {}).failure, EngineStartFailure::noLauncher);
    EXPECT_EQ (startEngine ({}, clientId, {}).failure, EngineStartFailure::noLauncher);

    const auto failing =
        script (folder, "failing", "echo '{\"protocolVersion\":1,\"discovery\":\"/run/d.json\"}'; exit 3");
    EXPECT_EQ (startEngine ({failing, 1}, clientId, {}).failure, EngineStartFailure::launcherFailure);

    const auto notExecutable = folder.child ("plain");
    tktest::writeText (notExecutable, "#!/bin/sh\n");
    EXPECT_EQ (startEngine ({notExecutable, 1}, clientId, {}).failure, EngineStartFailure::notStarted);
}

TEST (Launcher, HangingOrChattyLaunchersAreKilled)
{
    // Each launcher writes its process id and would then outlast any test; the start returns only
    // once it is killed and reaped.
    tktest::TempFolder folder;
    const auto pidFile = folder.child ("pid");
    // The exec replaces the shell, so the id written from $$ is that of the sleep itself.
    const auto hanging = script (folder, "hanging", "echo $$ > \"" + pidFile.getFullPathName() + "\"\nexec sleep 600");

    EXPECT_EQ (startEngine ({hanging, 1}, clientId, {}, 300).failure, EngineStartFailure::timeOut);
    EXPECT_GT (writtenPid (pidFile), 0);
    EXPECT_FALSE (running (writtenPid (pidFile))) << "killed at the time limit";

    pidFile.deleteFile();
    int checks = 0;
    // Checks are counted only once the script has written its file, so it is known to have
    // started; the third returns true. A count still at 3 shows that no further check followed the
    // cancel.
    const auto result =
        startEngine ({hanging, 1}, clientId, [&checks, &pidFile] { return pidFile.existsAsFile() && ++checks == 3; });
    EXPECT_EQ (result.failure, EngineStartFailure::cancelled);
    EXPECT_EQ (checks, 3);
    EXPECT_FALSE (running (writtenPid (pidFile))) << "killed when cancelled";

    pidFile.deleteFile();
    // No cancel callback or short time limit is given here: the 70000 characters printed must end
    // the run.
    const auto chatty = script (folder, "chatty",
                                "echo $$ > \"" + pidFile.getFullPathName() +
                                    "\"\nhead -c 70000 /dev/zero | tr '\\000' x\nexec sleep 600");
    EXPECT_EQ (startEngine ({chatty, 1}, clientId, {}).failure, EngineStartFailure::badReply);
    EXPECT_FALSE (running (writtenPid (pidFile))) << "killed past the output cap";
}

TEST (Launcher, ADaemonHoldingTheOutputDoesNotBlock)
{
    // The daemon keeps the launcher's output open far longer than any test; the start returns while
    // it still runs.
    tktest::TempFolder folder;
    const auto daemonPid = folder.child ("daemon");
    // The background sleep inherits the launcher's output, so waiting for end of file would take
    // 600 seconds. The start has to return once the launcher itself has replied and exited.
    const auto launcher = script (folder, "launcher",
                                  "sleep 600 &\n"
                                  "echo $! > \"" +
                                      daemonPid.getFullPathName() +
                                      "\"\n"
                                      "echo '{\"protocolVersion\":1,\"discovery\":\"/run/d.json\"}'");
    EXPECT_TRUE (startEngine ({launcher, 1}, clientId, {}).ok);
    const auto daemon = writtenPid (daemonPid);
    EXPECT_TRUE (running (daemon)) << "the daemon still holds the output";
    // The sleep outlives the script, so the test ends it, but only with a real id: 0 would signal
    // the test's whole process group.
    if (daemon > 0)
        ::kill (daemon, SIGKILL);
}
