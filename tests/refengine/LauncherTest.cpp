// The launcher as the application runs it: a child process whose stdout is read to the end.

#include "EngineProcess.h"

#include "base/AtomicFile.h"
#include "refengine/launcher/DiscoveryRecord.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tktest;

namespace
{
// The letters matter: a test below upper-cases this id to get one that the launcher refuses.
const juce::String clientId = "0123456789abcdef0123456789abcdef";

// If the process can't be started, exitCode keeps -1 and reply stays void, so checks on either
// fail clearly.
struct LauncherRun
{
    int exitCode = -1;
    juce::String output;
    juce::var reply; // the last line that parses as a JSON object, as the client picks it
};

LauncherRun runLauncher (const juce::StringArray& arguments, const juce::File& launcher = launcherBinary())
{
    juce::StringArray argv{launcher.getFullPathName()};
    argv.addArray (arguments);
    juce::ChildProcess process;
    LauncherRun run;
    if (!process.start (argv, juce::ChildProcess::wantStdOut))
        return run;
    // Reading to the end only finishes when no engine holds the launcher's stdout.
    run.output = process.readAllProcessOutput();
    // End of output can come slightly before the process exits, so wait for the exit before asking
    // for its code.
    process.waitForProcessToFinish (5000);
    run.exitCode = (int) process.getExitCode();
    auto lines = juce::StringArray::fromLines (run.output);
    // Searches from the end. A last line of "{broken" passes the brace test but fails to parse, so
    // the search moves on to the line before it.
    for (int i = lines.size(); --i >= 0;)
    {
        const auto line = lines[i].trim();
        juce::var parsed;
        if (line.startsWith ("{") && juce::JSON::parse (line, parsed).wasOk() && parsed.isObject())
        {
            run.reply = parsed;
            break;
        }
    }
    return run;
}

// Gives each test its own HOME and state folder, so launchers find only engines started by that
// test. Started engines outlive their launcher, so their pids are collected and signalled at the
// end.
class Launcher : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so the engines are signalled while the
    // temporary folder still exists. They were started by the launcher and aren't children of this
    // process, so they can't be reaped here.
    ~Launcher() override
    {
        for (const auto pid : enginePids)
            ::kill (pid, SIGTERM);
    }

    juce::File discovery() const { return folder.child ("home/.local/state/tk-engine/discovery.json"); }

    /** Starts (or reuses) an engine and remembers it for clean-up. */
    tonekiln::refengine::DiscoveryRecord start()
    {
        // Uses EXPECT because the fatal ASSERT macros need a function returning void. After a
        // failed read the caller gets a default record and no pid is remembered.
        const auto run = runLauncher ({"start", "--client", clientId});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.reply["discovery"].toString(), discovery().getFullPathName());
        const auto record = tonekiln::refengine::readDiscoveryRecord (discovery());
        EXPECT_TRUE (record.has_value());
        if (!record)
            return {};
        enginePids.push_back (record->pid);
        return *record;
    }

    // Must stay the first member: the variables below call folder.child() in their initialisers,
    // and members are built in declaration order.
    TempFolder folder;
    ScopedEnv home{"HOME", folder.child ("home").getFullPathName()};
    ScopedEnv noOverride{"TK_ENGINE_DISCOVERY_DIR", nullptr};
    ScopedEnv state{"TK_CLIENT_STATE_DIR", folder.child ("state").getFullPathName()};
    ScopedEnv quick{"TK_REFENGINE_LOADING_MS", "0"};
    ScopedEnv noFault{"TK_REFENGINE_LAUNCHER_FAULT", nullptr};
    std::vector<pid_t> enginePids;
};

// Comparing instanceId as well as the status rules out a different engine that happens to answer
// on the same port.
bool engineHealthy (const tonekiln::refengine::DiscoveryRecord& record)
{
    httplib::Client client ("127.0.0.1", record.port);
    const auto result = client.Get ("/v1/health", {{"Authorization", ("Bearer " + record.token).toStdString()}});
    return result && result->status == 200 && parseJson (result->body)["instanceId"].toString() == record.instanceId;
}

std::string linkTarget (const std::string& path)
{
    char target[512] = {};
    // readlink adds no terminator, so the returned length sets the end of the string. An
    // unreadable link gives an empty string, which matches no expected target.
    const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
    return length > 0 ? std::string (target, (size_t) length) : std::string();
}
} // namespace

TEST_F (Launcher, StartsADetachedEngineAndThenReusesIt)
{
    const auto first = start();
    ASSERT_TRUE (engineHealthy (first));
    EXPECT_EQ ((int) first.pid > 0, true);

    struct stat info
    {
    };
    ASSERT_EQ (::stat (discovery().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits, leaving just the permissions to compare.
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the token is stored in clear";
    // getsid (0) is the session of the test process itself.
    EXPECT_NE (::getsid (first.pid), ::getsid (0)) << "own session";
    EXPECT_EQ (linkTarget ("/proc/" + std::to_string (first.pid) + "/fd/0"), "/dev/null");
    // An engine that kept the launcher's stdout would hold the pipe open, and the read in
    // runLauncher() would never end.
    EXPECT_EQ (linkTarget ("/proc/" + std::to_string (first.pid) + "/fd/1"), "/dev/null");
    EXPECT_TRUE (folder.child ("state/Library/artifacts").isDirectory()) << "the store follows TK_CLIENT_STATE_DIR";

    const auto second = start();
    EXPECT_EQ (second.instanceId, first.instanceId);
    EXPECT_EQ (second.pid, first.pid);
}

// SIGKILL can't be caught, so the engine gets no chance to tidy up and the launcher has to cope
// with what it left behind.
TEST_F (Launcher, StartsAFreshEngineWhenTheRecordedOneIsGone)
{
    const auto first = start();
    ::kill (first.pid, SIGKILL);
    // Waits up to about two seconds for the old engine to stop answering; otherwise the next
    // launcher might still find it alive and reuse it.
    for (int i = 0; i < 200 && engineHealthy (first); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    const auto second = start();
    EXPECT_NE (second.instanceId, first.instanceId);
    EXPECT_NE (second.token, first.token);
    EXPECT_TRUE (engineHealthy (second));
}

TEST_F (Launcher, StartsAndReusesAnEngineUnderTheStrictLeasePolicy)
{
    // Set before the first start so that both launcher runs see it.
    ScopedEnv strict{"TK_REFENGINE_STRICT_LEASES", "1"};
    const auto first = start();
    EXPECT_GT ((int) first.pid, 0);
    const auto second = start();
    EXPECT_EQ (second.pid, first.pid);
}

TEST_F (Launcher, ConcurrentLaunchersShareOneEngine)
{
    std::vector<std::future<LauncherRun>> runs;
    // The async policy starts each launcher on its own thread straight away. Deferred tasks would
    // run one after another inside get() and never compete.
    for (int i = 0; i < 4; ++i)
        runs.push_back (std::async (std::launch::async, [] { return runLauncher ({"start", "--client", clientId}); }));
    for (auto& run : runs)
    {
        const auto result = run.get();
        EXPECT_EQ (result.exitCode, 0) << result.output;
    }
    const auto record = tonekiln::refengine::readDiscoveryRecord (discovery());
    ASSERT_TRUE (record.has_value());
    // These runs bypass start(), so the shared engine has to be registered for clean-up by hand.
    enginePids.push_back (record->pid);
    EXPECT_EQ (start().pid, record->pid);
    // Competing launchers must leave no handoff files behind in the engine's state folder.
    EXPECT_EQ (
        folder.child ("home/.local/state/tk-engine").findChildFiles (juce::File::findFiles, false, "handoff-*").size(),
        0);
}

TEST_F (Launcher, FailuresAndInjectedFaultsGiveTheirLines)
{
    // A good engine and record exist before the faults begin; the last check of this test relies
    // on that record.
    start();
    struct Case
    {
        const char* fault;
        juce::StringArray arguments;
        int exitCode;
        bool errorObject;
        int protocol;
    };
    const juce::StringArray good{"start", "--client", clientId};
    // Exit code and error object are checked separately because they vary independently:
    // "error-object" exits with 0 but reports an error, while "exit-nonzero" exits with 3 and has
    // no error object.
    const Case cases[] = {
        {"", {"start"}, 2, true, 1},
        {"", {"start", "--client", clientId.toUpperCase()}, 2, true, 1},
        {"", {"stop", "--client", clientId}, 2, true, 1},
        {"no-such-fault", good, 2, true, 1},
        {"fail", good, 1, true, 1},
        {"exit-nonzero", good, 3, false, 1},
        {"error-object", good, 0, true, 1},
        {"protocol-2", good, 0, false, 2},
    };
    for (const auto& c : cases)
    {
        ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", c.fault);
        const auto run = runLauncher (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.fault << " " << run.output;
        EXPECT_EQ (run.reply["error"].isObject(), c.errorObject) << c.fault;
        EXPECT_EQ ((int) run.reply["protocolVersion"], c.protocol) << c.fault;
    }

    {
        ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", "oversize");
        EXPECT_GT (runLauncher (good).output.length(), 16384);
    }
    {
        ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", "progress");
        const auto run = runLauncher (good);
        EXPECT_EQ (run.reply["discovery"].toString(), discovery().getFullPathName());
        // The output ends in a broken line, yet the reply above was still found, which exercises
        // the backward search in runLauncher().
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).strings.getLast(), "{broken");
    }
    {
        ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", "relative-discovery");
        EXPECT_EQ (runLauncher (good).reply["discovery"].toString(), "discovery.json");
    }
    // With these faults the launcher itself succeeds and names a file that exists; only reading
    // the record fails. The path therefore comes from the reply, not from discovery().
    for (const auto* name : {"discovery-port-text", "discovery-oversize", "discovery-token-lf", "discovery-schema-2"})
    {
        ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", name);
        const auto run = runLauncher (good);
        EXPECT_EQ (run.exitCode, 0);
        const juce::File broken (run.reply["discovery"].toString());
        EXPECT_TRUE (broken.existsAsFile()) << name;
        EXPECT_FALSE (tonekiln::refengine::readDiscoveryRecord (broken).has_value()) << name;
    }
    EXPECT_TRUE (tonekiln::refengine::readDiscoveryRecord (discovery()).has_value()) << "the good record stays";
}

TEST_F (Launcher, ReportsMissingEngineFiles)
{
    // The launcher is copied alone into a new folder, so there is no engine binary beside it.
    const auto lonely = folder.child ("bin/tk-launcher");
    lonely.getParentDirectory().createDirectory();
    ASSERT_TRUE (launcherBinary().copyFileTo (lonely));
    ::chmod (lonely.getFullPathName().toRawUTF8(), 0755);
    // Calls runLauncher() directly because start() expects success and a readable record.
    const auto run = runLauncher ({"start", "--client", clientId}, lonely);
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.reply["error"]["code"].toString(), "ENGINE_FILES_MISSING");
}
