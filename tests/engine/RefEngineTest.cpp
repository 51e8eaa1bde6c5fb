// The client against the reference engine and its launcher over loopback, with the engine's fault
// injection. Skips (saying why) when the reference engine has not been built.

#include "LoopbackServer.h"
#include "engine/CachedWavCheck.h"
#include "engine/EngineClient.h"
#include "engine/EngineLauncher.h"
#include "engine/HttpTransport.h"
#include "engine/JobReplies.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <list>
#include <thread>

using namespace tonekiln;

namespace
{
/** Checks the condition every 10 ms until it holds (true) or the time runs out (false). */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    // The condition is tested before the clock, so one that already holds returns true even with a
    // zero time-out. It is tested again after each sleep, so the wait can overrun the limit by
    // about one sleep plus the time the condition itself takes.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

/** True when no process has the id, or only a zombie that waits for its parent. */
bool processGone (int pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A zombie still
    // passes this test, which is why the state in /proc is read next.
    if (::kill (pid, 0) != 0)
        return true;
    // The command name stands in parentheses and may itself hold spaces or a ")", so the state
    // letter is looked for after the last one. For example "4711 (tk-refengine) Z 1" leaves "Z 1",
    // which counts as gone. If the file cannot be read the text is empty and the process counts as
    // still there.
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    return stat.fromLastOccurrenceOf (")", false, false).trim().startsWithChar ('Z');
}

// Looks in the configured build folder first, then three levels above the running test program, so
// a program at /b/x/y/t also searches /b/refengine. Returns an empty File when neither place has
// it, which SetUp turns into a skip.
juce::File refengineExecutable (const juce::String& name)
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    for (const auto& root :
         {tktest::buildDirectory(), exe.getParentDirectory().getParentDirectory().getParentDirectory()})
        if (const auto file = root.getChildFile ("refengine").getChildFile (name); file.existsAsFile())
            return file;
    return {};
}

// Gives each test its own temporary folder, environment and client, so engine data, discovery
// records and cached audio do not carry over between tests. The usual order is connectReady(),
// then inject() to arm a fault, then one client call that meets it, then checks on client->state.
// The client is driven by hand from the test thread through checkHealth(), pollJob() or
// runDueWork().
class RefEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launcher = refengineExecutable ("tk-launcher");
        // The skip returns from SetUp at once, so client stays null. GoogleTest still calls
        // TearDown afterwards.
        if (launcher == juce::File() || refengineExecutable ("tk-refengine") == juce::File())
            GTEST_SKIP() << "The reference engine is not built: build the targets tk-launcher and tk-refengine "
                            "into this build folder to run the end-to-end engine tests.";

        const auto root = folder.path();
        // The variables are set before the client exists, so the launcher and the engine that it
        // starts inherit them. Home, state, discovery and data all lie inside the temporary
        // folder, which keeps the run away from the user's own files.
        env.emplace_back ("HOME", root.getChildFile ("home").getFullPathName());
        env.emplace_back ("TK_CLIENT_STATE_DIR", root.getChildFile ("state").getFullPathName());
        env.emplace_back ("TK_ENGINE_DISCOVERY_DIR", root.getChildFile ("discovery").getFullPathName());
        env.emplace_back ("TK_ENGINE_DATA_DIR", root.getChildFile ("data").getFullPathName());
        env.emplace_back ("TK_LAUNCHER_PATH", launcher.getFullPathName());
        env.emplace_back ("TK_REFENGINE_FAULTS", "1");
        env.emplace_back ("TK_REFENGINE_LOADING_MS", "0");
        env.emplace_back ("TK_REFENGINE_VARIANT_DELAY_MS", "20");
        env.emplace_back ("TK_REFENGINE_IDLE_EXIT_SEC", "60");
        env.emplace_back ("no_proxy", "127.0.0.1,localhost");
        root.getChildFile ("home").createDirectory();

        EngineClientHooks hooks;
        // The hook reads client, which stays null until make_unique has returned, so it can only
        // serve publishes that come after construction. Each call stores a copy of the state,
        // which lets a test look at intermediate states as well as the last one.
        hooks.publish = [this] { published.push_back (client->state); };
        // The offset lets a test move the client's time forward without waiting. The engine's own
        // clock does not move with it.
        hooks.clock = [this] { return juce::Time::getMillisecondCounterHiRes() + clockOffset; };
        client =
            std::make_unique<EngineClient> (root.getChildFile ("state"), "0123456789abcdef0123456789abcdef", hooks);
    }

    void TearDown() override
    {
        // Null after a skipped SetUp. The lease is released before stopEngine(), while there is
        // still an engine to talk to.
        if (client != nullptr)
            client->releaseLease();
        stopEngine();
    }

    /** Ends the engine this test's launcher started, by the pid its discovery record names, and waits
        until it has gone. */
    void stopEngine()
    {
        for (const auto& record : folder.child ("discovery").findChildFiles (juce::File::findFiles, false, "*.json"))
        {
            // A record that does not parse, or has no pid, gives 0 and is passed over below.
            const auto pid = (int) juce::JSON::parse (record.loadFileAsString()).getProperty ("pid", 0);
            // Only ids above 1 may be signalled: kill() takes 0 as the caller's whole process
            // group, negative values as other groups, and 1 is the init process. If the signal
            // cannot be sent, for instance because the engine has already ended, there is nothing
            // to wait for, so a second call after a test has stopped its engine does no harm.
            if (pid > 1 && ::kill (pid, SIGTERM) == 0)
            {
                EXPECT_TRUE (waitUntil ([pid] { return processGone (pid); })) << "engine " << pid << " stays";
            }
        }
    }

    // Connects, then checks health up to 100 times with 100 ms between, so about 10 s plus the
    // time of the checks. The loop ends early when the engine is ready or the connection is lost.
    // A failed ASSERT returns from this helper only, and the calling test goes on after it.
    void connectReady()
    {
        client->connect();
        for (int i = 0; i < 100 && client->state.connected && !client->state.ready; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            client->checkHealth();
        }
        ASSERT_TRUE (client->state.connected) << client->state.notice;
        ASSERT_TRUE (client->state.ready) << client->state.status;
    }

    // Arms a fault in the running engine through its control route. It uses the client's own
    // address and token, so the client must have connected first. The tests count on a fault being
    // used up by the request it hits: the call after a faulty one is expected to succeed without
    // any reset.
    void inject (const juce::String& fault)
    {
        HttpEndpoint control (client->endpoint().baseAddress(), client->endpoint().bearerToken());
        const auto reply = httpPost (control, "POST", "/_control/faults", juce::JSON::parse (fault), 3000);
        ASSERT_TRUE (reply.succeeded()) << reply.status << " " << reply.body << " for " << fault;
    }

    // Adds 16 s to the client's clock, and the sum grows with each call, so two calls make 32 s.
    // The tests rely on this being enough for the client's next lease check to send a heartbeat.
    void forceLeaseRenewal() { clockOffset += 16000.0; }

    GenerateCommand command (int variants = 2) const
    {
        GenerateCommand c;
        c.prompt = "A punchy electronic kick with a short deep tail";
        c.durationSec = 0.5;
        c.variants = variants;
        return c;
    }

    /** Polls until the job ends or the wait runs out. */
    void runJob (double waitMs = 30000.0)
    {
        // Measured on the real clock and not on the shifted one, so forceLeaseRenewal() cannot
        // shorten the wait. Running out of time is not reported here; callers see it in the
        // jobState they check afterwards.
        const auto end = juce::Time::getMillisecondCounterHiRes() + waitMs;
        while (client->state.jobActive && juce::Time::getMillisecondCounterHiRes() < end)
        {
            client->runDueWork();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    void generateAndRun (int variants = 2)
    {
        // Both flags are set by hand, as generate() is called directly. Setting generateInFlight
        // first gives the later checks a meaning, since the client has to clear it when the job
        // ends.
        client->autoSelect = true;
        client->generateInFlight = true;
        client->generate (command (variants));
        // Stops here when the submission was refused, so that the notice of the refusal is shown
        // and no time goes into polling.
        ASSERT_EQ (client->state.jobState, "queued") << client->state.notice;
        runJob();
    }

    // Declared first and so destroyed last: the client and the environment entries go before the
    // folder that they refer to.
    tktest::TempFolder folder;
    std::list<tktest::ScopedEnv> env; // never relocated: each entry restores its variable once
    juce::File launcher;
    std::unique_ptr<EngineClient> client;
    std::vector<EngineClientState> published;
    double clockOffset = 0.0;
};
} // namespace

// Follows one sound through the whole client: connect, generate, download, keep, bounce a render
// and fetch the bounce again. Each stage uses the result of the one before, so the order matters
// and an early failure can bring later ones with it.
TEST_F (RefEngineTest, WholeRoadFromLaunchToBounce)
{
    connectReady();
    // A reference to the live state, so each check below sees what the latest client call has
    // left.
    const auto& s = client->state;
    EXPECT_EQ (s.status, "Engine ready");
    EXPECT_TRUE (s.musicAvailable);
    EXPECT_TRUE (s.fixedLoopLength);
    EXPECT_TRUE (isLowerHex (client->currentLeaseId(), 32));
    // The data folder is new, so the library starts empty. The later counts of 1 after the keep
    // and 2 after the bounce depend on that.
    EXPECT_TRUE (s.library.isEmpty());

    generateAndRun (2);
    EXPECT_EQ (s.jobState, "succeeded") << s.notice;
    ASSERT_EQ (s.results.size(), 2);
    for (const auto& sound : s.results)
    {
        juce::String error;
        EXPECT_TRUE (sound.audioReady);
        // The download must lie where cacheFileFor() points, and its content is then checked
        // against the artifact id.
        EXPECT_EQ (sound.file, client->cacheFileFor (sound.artifactId));
        EXPECT_TRUE (verifyCachedWav (sound.file, sound.artifactId, error)) << error;
        EXPECT_GT (sound.durationSec, 0.0);
    }
    EXPECT_EQ (s.selectedId, s.results[0].artifactId);
    EXPECT_FALSE (client->generateInFlight);

    // Copied, because retrieving the bounce further down changes selectedId. The empty argument to
    // keepSound() stands for the selected sound, as the library check confirms.
    const auto keptId = s.selectedId;
    client->keepSound ({});
    EXPECT_EQ (s.status, "Kept") << s.notice;
    ASSERT_EQ (s.library.size(), 1);
    EXPECT_EQ (s.library[0].artifactId, keptId);
    EXPECT_TRUE (s.library[0].kept);
    EXPECT_TRUE (s.library[0].audioReady);

    const auto render = folder.child ("render_44k1.wav");
    // 44100 frames at the default rate of 44100 Hz make one second of stereo.
    const auto bytes = tktest::makeWav (2, 44100);
    tktest::writeBytes (render, bytes.getData(), bytes.getSize());
    BounceCommand bounce;
    bounce.wav = render;
    bounce.name = "Untitled_r1";
    bounce.requestId = "lab-0123456789ab-bounce";
    // The kept id serves both as artifactId and as sha256, since an artifact is named by the hash
    // of its bytes. The check of the bounced id against sha256Of() below shows the same rule.
    bounce.lineage =
        juce::JSON::parse ("{\"kind\":\"lab_bounce\",\"projectId\":\"p1\",\"projectRevision\":1,\"sources\":"
                           "[{\"artifactId\":\"" +
                           keptId + "\",\"sha256\":\"" + keptId +
                           "\",\"name\":\"k\","
                           "\"lane\":0,\"sourceStartSec\":0,\"sourceEndSec\":0.5,\"timelineSec\":0,"
                           "\"gainDb\":0,\"pan\":0,\"processing\":[]}]}");
    client->bounceToLibrary (bounce);
    EXPECT_TRUE (s.bounceOutcome.succeeded) << s.bounceOutcome.message;
    EXPECT_EQ (s.bounceOutcome.artifactId, tktest::sha256Of (bytes));
    EXPECT_EQ (s.library.size(), 2);

    const auto bounced = s.bounceOutcome.artifactId;
    client->retrieveSound (bounced);
    EXPECT_EQ (s.selectedId, bounced) << s.notice;
    juce::String error;
    EXPECT_TRUE (verifyCachedWav (client->cacheFileFor (bounced), bounced, error)) << error;
}

// Walks one client through health and lease replies, from those it must survive to those that must
// disconnect it. The health part needs the connection to last until the redirect; after that each
// case connects anew.
TEST_F (RefEngineTest, LeaseAndHealthFaults)
{
    connectReady();

    inject ("{\"route\":\"leases.heartbeat\",\"status\":410,\"error\":{\"code\":\"LEASE_EXPIRED\",\"message\":\"x\"}}");
    // The old id has to be read before the check, which replaces it. A 410 means that the lease is
    // gone but the engine is well, so the client must take a new lease and stay connected.
    const auto oldLease = client->currentLeaseId();
    forceLeaseRenewal();
    client->checkHealth();
    EXPECT_TRUE (client->state.connected) << client->state.notice;
    EXPECT_NE (client->currentLeaseId(), oldLease);

    // Here "set" changes a field of an otherwise normal reply. Loading takes away ready but not
    // connected, so the client can go on checking.
    inject ("{\"route\":\"health\",\"set\":{\"status\":\"loading\"}}");
    client->checkHealth();
    EXPECT_TRUE (client->state.connected);
    EXPECT_FALSE (client->state.ready);
    EXPECT_EQ (client->state.status, "Engine loading model");
    EXPECT_FALSE (client->state.musicAvailable);

    inject ("{\"route\":\"health\",\"set\":{\"status\":\"error\",\"error\":{\"code\":\"ENGINE_FILES_MISSING\","
            "\"message\":\"m\"}}}");
    client->checkHealth();
    EXPECT_FALSE (client->state.ready);
    EXPECT_EQ (client->state.notice, "Sound engine files are missing. Repair the installation.");

    // Ready comes back because the error reply was used up by the check before. A failing model
    // list costs only the music feature, not the whole engine.
    inject ("{\"route\":\"models\",\"status\":500}");
    client->checkHealth();
    EXPECT_TRUE (client->state.ready);
    EXPECT_FALSE (client->state.musicAvailable);

    // Four backends must give one profile: the second "warm" is a duplicate, one has an empty id
    // and "cold" is not ready.
    inject ("{\"route\":\"health\",\"set\":{\"backends\":[{\"adapterId\":\"warm\",\"ready\":true},"
            "{\"adapterId\":\"warm\",\"ready\":true},{\"adapterId\":\"\",\"ready\":true},{\"adapterId\":\"cold\","
            "\"ready\":false}]}}");
    client->checkHealth();
    EXPECT_EQ (client->state.profiles, juce::StringArray ({"warm"}));

    // Without the fixedLoopLength capability a loop request must end in the update notice.
    // useOptions is set so that the loop class and tempo count in the command.
    inject ("{\"route\":\"health\",\"set\":{\"capabilities\":{\"fixedLoopLength\":false}}}");
    client->checkHealth();
    auto loop = command (1);
    loop.useOptions = true;
    loop.options.sampleClass = "loop_rhythmic";
    loop.options.bpm = 120.0;
    client->generate (loop);
    EXPECT_EQ (client->state.notice,
               "This engine needs an update for fixed-length loops. Use the current development launcher.");

    // The redirect points to the health route itself, so a client that followed it could find a
    // healthy engine there. The test expects it to be treated as a lost engine instead.
    inject ("{\"route\":\"health\",\"status\":302,\"location\":\"/v1/health\"}");
    client->checkHealth();
    EXPECT_FALSE (client->state.connected);
    EXPECT_EQ (client->state.status, "Engine disconnected");
    EXPECT_EQ (client->state.notice, "Engine stopped or instance changed. Connect to recover without resubmitting.");

    struct Case
    {
        const char* fault;
        const char* notice;
    };
    // A lease id must be 32 lower-case hex digits, so the cases include a missing id, one in upper
    // case and one with 31 digits. The last two cover a server error and a reply that comes too
    // late.
    const std::vector<Case> leaseCases{
        {"{\"route\":\"leases.create\",\"remove\":[\"leaseId\"]}", "Engine returned an invalid lease."},
        {"{\"route\":\"leases.create\",\"set\":{\"leaseId\":\"0123456789ABCDEF0123456789ABCDEF\"}}",
         "Engine returned an invalid lease."},
        {"{\"route\":\"leases.create\",\"set\":{\"leaseId\":\"0123456789abcdef0123456789abcde\"}}",
         "Engine returned an invalid lease."},
        {"{\"route\":\"leases.create\",\"status\":500}", "The sound engine request failed. Reconnect and try again."},
        {"{\"route\":\"leases.create\",\"delayMs\":4500}", "Sound engine connection failed."},
    };
    for (const auto& c : leaseCases)
    {
        // The case before has left the client disconnected, and inject() needs a live endpoint.
        // The second connect() then asks for a lease again and meets the fault.
        connectReady();
        inject (c.fault);
        client->connect();
        EXPECT_FALSE (client->state.connected) << c.fault;
        EXPECT_EQ (client->state.status, "Engine disconnected") << c.fault;
        EXPECT_EQ (client->state.notice, c.notice) << c.fault;
    }

    connectReady();
    // Unlike the expired lease above, a conflict is not cured by taking a new lease: the client
    // must disconnect.
    inject (
        "{\"route\":\"leases.heartbeat\",\"status\":409,\"error\":{\"code\":\"LEASE_CONFLICT\",\"message\":\"x\"}}");
    forceLeaseRenewal();
    client->checkHealth();
    EXPECT_EQ (client->state.status, "Engine disconnected");
    EXPECT_EQ (client->state.notice, "The sound engine request failed. Reconnect and try again.");
}

TEST_F (RefEngineTest, TransportFaults)
{
    connectReady();
    struct Case
    {
        const char* fault;
        const char* notice;
    };
    // The first case is one byte over 4 MiB (4 x 1024 x 1024 = 4194304). The reply of exactly that
    // size after the loop must still be accepted, which fixes the limit on both sides.
    const std::vector<Case> cases{
        {"{\"route\":\"library\",\"padTo\":4194305}", "Sound engine connection failed."},
        {"{\"route\":\"library\",\"transfer\":\"truncate\"}", "Sound engine connection failed."},
        {"{\"route\":\"library\",\"status\":500,\"body\":\"<html>oops</html>\"}",
         "The sound engine request failed. Reconnect and try again."},
        {"{\"route\":\"library\",\"remove\":[\"items\"]}", "Engine returned an invalid Library listing."},
    };
    for (const auto& c : cases)
    {
        // The first two cases expect the same text, so a notice left over from one would let the
        // next pass without doing anything.
        client->state.notice.clear();
        inject (c.fault);
        client->refreshLibrary();
        EXPECT_EQ (client->state.notice, c.notice) << c.fault;
    }

    client->state.notice.clear();
    inject ("{\"route\":\"library\",\"padTo\":4194304}");
    client->refreshLibrary();
    EXPECT_TRUE (client->state.notice.isEmpty()) << client->state.notice;
}

TEST_F (RefEngineTest, SubmitAndPollFaults)
{
    connectReady();
    struct Case
    {
        const char* fault;
        const char* jobState;
        const char* status;
        const char* notice;
    };
    // The rejections say that no job was started, so the job is "failed" and may be sent again.
    // After a plain server error or an unusable job id the job may exist all the same, so the
    // outcome stays unknown and nothing is resubmitted.
    const char* const unknown = "Submission outcome unknown. No automatic retry.";
    const char* const failed = "The sound engine request failed. Reconnect and try again.";
    // Among the 503 replies the error code picks the notice. A job id with a space or with path
    // parts counts as badly as a missing one, and a 200 is refused even though it is a success
    // status.
    const std::vector<Case> submits{
        {"{\"route\":\"jobs.submit\",\"status\":503,\"error\":{\"code\":\"QUEUE_FULL\",\"message\":\"m\"}}", "failed",
         "Request rejected", "The sound engine queue is full. Wait for the current work to finish."},
        {"{\"route\":\"jobs.submit\",\"status\":503,\"error\":{\"code\":\"BACKEND_UNAVAILABLE\",\"message\":\"m\"}}",
         "failed", "Request rejected",
         "The sound engine could not become ready. Reconnect or repair the installation."},
        {"{\"route\":\"jobs.submit\",\"status\":500,\"error\":{\"code\":\"INTERNAL\",\"message\":\"m\"}}",
         "submission_unknown", unknown, failed},
        {"{\"route\":\"jobs.submit\",\"remove\":[\"jobId\"]}", "submission_unknown", unknown, failed},
        {"{\"route\":\"jobs.submit\",\"set\":{\"jobId\":\"job 1\"}}", "submission_unknown", unknown, failed},
        {"{\"route\":\"jobs.submit\",\"set\":{\"jobId\":\"../jobs\"}}", "submission_unknown", unknown, failed},
        {"{\"route\":\"jobs.submit\",\"status\":200}", "failed", "Request rejected", failed},
        {"{\"route\":\"jobs.submit\",\"status\":400,\"error\":{\"code\":\"INVALID_REQUEST\",\"message\":\"m\"}}",
         "failed", "Request rejected",
         "These settings could not be accepted. Check the source, region and generation controls."},
    };
    for (const auto& c : submits)
    {
        inject (c.fault);
        // Raised before each submission so that the check at the end of the loop proves that the
        // client lowers it on every kind of failure.
        client->generateInFlight = true;
        client->generate (command (1));
        const auto& s = client->state;
        EXPECT_EQ (s.jobState, c.jobState) << c.fault;
        EXPECT_EQ (s.status, c.status) << c.fault;
        EXPECT_EQ (s.notice, c.notice) << c.fault;
        EXPECT_FALSE (s.jobActive);
        EXPECT_FALSE (client->generateInFlight);
    }

    // The time-out is libcurl's connect limit plus a 100 B/s low-speed abort over as many seconds,
    // so a silent engine is given up a few seconds after the nominal 3.
    inject ("{\"route\":\"jobs.submit\",\"delayMs\":12000}");
    client->generateInFlight = true;
    client->generate (command (1));
    EXPECT_EQ (client->state.jobState, "submission_unknown");
    EXPECT_EQ (client->state.status, unknown);
    EXPECT_EQ (client->state.notice, "Sound engine connection failed.");
    EXPECT_FALSE (client->generateInFlight);

    // These faults hit a job that was accepted, and each must end it as lost without sending it
    // again. A null status means that the text is not checked for that case.
    const std::vector<Case> polls{
        {"{\"route\":\"jobs.poll\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"m\"}}", "lost",
         "Job is no longer available; no automatic resubmit.", ""},
        {"{\"route\":\"jobs.poll\",\"set\":{\"state\":\"cancelling\"}}", "lost", nullptr, "Invalid job status reply."},
        {"{\"route\":\"jobs.poll\",\"remove\":[\"state\"]}", "lost", nullptr, "Invalid job status reply."},
        {"{\"route\":\"jobs.poll\",\"status\":500}", "lost", "Engine disconnected", failed},
        {"{\"route\":\"jobs.poll\",\"status\":401,\"error\":{\"code\":\"UNAUTHORIZED\",\"message\":\"m\"}}", "lost",
         "Engine disconnected", failed},
    };
    for (const auto& c : polls)
    {
        // The server error and the 401 disconnect the client, so a case that follows one of them
        // has to connect first.
        if (!client->state.connected)
            connectReady();
        client->generateInFlight = true;
        client->generate (command (1));
        ASSERT_EQ (client->state.jobState, "queued");
        // Armed only once the job is queued, and then pollJob() is called directly, so the first
        // poll of this job is the one that meets the fault.
        inject (c.fault);
        client->pollJob();
        const auto& s = client->state;
        EXPECT_EQ (s.jobState, c.jobState) << c.fault;
        if (c.status != nullptr)
        {
            EXPECT_EQ (s.status, c.status) << c.fault;
        }
        EXPECT_EQ (s.notice, c.notice) << c.fault;
        EXPECT_FALSE (s.jobActive);
        EXPECT_FALSE (client->generateInFlight);
    }
}

TEST_F (RefEngineTest, JobEndsAndArtifactFaults)
{
    connectReady();
    // The submission itself succeeds here and the job fails later, so generateAndRun() still sees
    // "queued" before the error arrives through polling.
    inject ("{\"route\":\"jobs.submit\",\"jobError\":{\"code\":\"GPU_OUT_OF_MEMORY\",\"message\":\"m\"}}");
    generateAndRun (1);
    EXPECT_EQ (client->state.jobState, "failed");
    EXPECT_EQ (client->state.notice,
               "There is not enough memory for this generation. Close other heavy applications and try again.");

    // The reply repeats its artifacts up to a count of 1000, yet the two variants must give just
    // two results.
    inject ("{\"route\":\"jobs.poll\",\"duplicateArtifacts\":true,\"count\":1000}");
    generateAndRun (2);
    EXPECT_EQ (client->state.jobState, "succeeded");
    EXPECT_EQ (client->state.results.size(), 2);

    // Metadata that is missing for one artifact must not fail the job as a whole: it still
    // succeeds, with at most the two sounds asked for.
    inject ("{\"route\":\"artifacts.metadata\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"m\"}}");
    client->autoSelect = true;
    client->generate (command (2));
    runJob();
    EXPECT_EQ (client->state.jobState, "succeeded");
    EXPECT_LE (client->state.results.size(), 2);

    const auto id = client->state.results[0].artifactId;
    LibrarySound sound;
    // Replies that parse well but cannot be right: a hash in upper case, a duration of zero and an
    // artifact id other than the one requested. The last case is a plain 404, which has its own
    // notice.
    const std::vector<std::pair<juce::String, juce::String>> metadata{
        {"{\"route\":\"artifacts.metadata\",\"set\":{\"files\":{\"final\":{\"sha256\":\"" + id.toUpperCase() + "\"}}}}",
         "Engine returned invalid sound metadata."},
        {"{\"route\":\"artifacts.metadata\",\"set\":{\"audio\":{\"durationSec\":0}}}",
         "Engine returned invalid sound metadata."},
        {"{\"route\":\"artifacts.metadata\",\"set\":{\"artifactId\":\"" + juce::String::repeatedString ("0", 64) +
             "\"}}",
         "Engine returned invalid sound metadata."},
        {"{\"route\":\"artifacts.metadata\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"m\"}}",
         "That sound or job is no longer available."},
    };
    for (const auto& [fault, notice] : metadata)
    {
        inject (fault);
        EXPECT_FALSE (client->fetchArtifact (id, sound, false)) << fault;
        EXPECT_EQ (client->state.notice, notice) << fault;
    }

    const auto cache = client->cacheFileFor (id);
    juce::MemoryBlock good;
    // Read before the loop overwrites the cache file, so that the final download can be compared
    // with it byte by byte.
    ASSERT_TRUE (cache.loadFileAsData (good));
    // Corrupt or cut-off bytes are found only after the transfer, while a chunked reply carries no
    // content length and is refused for that. A 206 holds only part of a file and counts as a
    // failed download.
    const std::vector<std::pair<juce::String, juce::String>> audio{
        {"{\"route\":\"artifacts.audio\",\"corrupt\":true}", "Audio integrity, WAV decode or cache write failed."},
        {"{\"route\":\"artifacts.audio\",\"transfer\":\"truncate\"}",
         "Audio integrity, WAV decode or cache write failed."},
        {"{\"route\":\"artifacts.audio\",\"transfer\":\"chunked\"}", "Invalid audio content length."},
        {"{\"route\":\"artifacts.audio\",\"transfer\":\"zero-length\"}", "Invalid audio content length."},
        {"{\"route\":\"artifacts.audio\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"m\"}}",
         "Audio download failed."},
        {"{\"route\":\"artifacts.audio\",\"status\":206}", "Audio download failed."},
    };
    for (const auto& [fault, notice] : audio)
    {
        // An older good file is kept through a failed download: make the cache stale but present.
        tktest::writeText (cache, "older");
        inject (fault);
        auto copy = client->state.results[0];
        EXPECT_FALSE (client->ensureLocalAudio (copy)) << fault;
        EXPECT_EQ (client->state.notice, notice) << fault;
        EXPECT_EQ (cache.loadFileAsString(), "older") << fault;
        // A partial download must not stay behind either, or failed attempts would pile up beside
        // the cache.
        EXPECT_TRUE (cache.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());
    }
    // No fault is armed now, so the stale "older" text must give way to the original bytes.
    auto copy = client->state.results[0];
    EXPECT_TRUE (client->ensureLocalAudio (copy)) << client->state.notice;
    juce::MemoryBlock restored;
    cache.loadFileAsData (restored);
    EXPECT_EQ (restored, good);

    // The job renders audio with three channels, which the check of the download must refuse. Only
    // the notice is checked, so the short wait serves merely to let the job get that far.
    inject ("{\"route\":\"jobs.submit\",\"threeChannel\":true}");
    client->generate (command (1));
    runJob (5000.0);
    EXPECT_EQ (client->state.notice, "Audio integrity, WAV decode or cache write failed.");
}

TEST_F (RefEngineTest, CancelKeepAndBounceFaults)
{
    connectReady();
    client->state.notice.clear();
    client->generateInFlight = true;
    // The job renders nothing until the cancel arrives, however long the machine takes to send it.
    inject ("{\"route\":\"jobs.submit\",\"holdJob\":true}");
    client->generate (command (4));
    ASSERT_TRUE (client->state.jobActive);
    // The cancel is only a request: the job counts as cancelled once polling has seen it end, so
    // runJob() has to follow.
    client->cancelJob();
    runJob();
    EXPECT_EQ (client->state.jobState, "cancelled") << client->state.status;
    EXPECT_FALSE (client->generateInFlight);

    generateAndRun (1);
    ASSERT_EQ (client->state.jobState, "succeeded");
    // A 200 is not the success status that the client expects for a keep, so it fails like an
    // error. In each case the sound must stay unkept and the library empty, so that no keep is
    // shown that the engine did not confirm.
    const std::vector<std::pair<const char*, const char*>> keeps{
        {"{\"route\":\"artifacts.feedback\",\"status\":200}",
         "The sound engine request failed. Reconnect and try again."},
        {"{\"route\":\"artifacts.feedback\",\"status\":409,\"error\":{\"code\":\"ARTIFACT_RETAINED\",\"message\":\"m\"}"
         "}",
         "This sound is already retained."},
        {"{\"route\":\"artifacts.feedback\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"m\"}}",
         "That sound or job is no longer available."},
    };
    for (const auto& [fault, notice] : keeps)
    {
        inject (fault);
        client->keepSound ({});
        EXPECT_EQ (client->state.notice, notice) << fault;
        EXPECT_FALSE (client->state.selected.kept);
        EXPECT_TRUE (client->state.library.isEmpty());
    }

    const auto render = folder.child ("render.wav");
    // 4410 frames at 44100 Hz last 0.1 s, which matches sourceEndSec in the lineage. The source
    // has no artifact id there and is named by its hash alone.
    const auto bytes = tktest::makeWav (2, 4410);
    tktest::writeBytes (render, bytes.getData(), bytes.getSize());
    BounceCommand bounce;
    bounce.wav = render;
    bounce.requestId = "lab-000000000000-bounce";
    bounce.lineage =
        juce::JSON::parse ("{\"kind\":\"lab_bounce\",\"projectId\":\"p\",\"projectRevision\":1,\"sources\":"
                           "[{\"artifactId\":null,\"sha256\":\"" +
                           tktest::sha256Of (bytes) +
                           "\",\"name\":\"r\","
                           "\"lane\":0,\"sourceStartSec\":0,\"sourceEndSec\":0.1,\"timelineSec\":0,"
                           "\"gainDb\":0,\"pan\":0,\"processing\":[]}]}");

    // The two 404 replies differ only in their body: an empty one means that the engine lacks the
    // route, while one with an error object is a refusal by a route that exists. For the invalid
    // request the engine's own message is passed on to the user.
    const std::vector<std::pair<const char*, const char*>> bounces{
        {"{\"route\":\"library.bounce\",\"status\":404,\"body\":\"\"}",
         "This sound engine has no Bounce to Library yet. Install the engine and KORVEL from the build with the bounce "
         "(b4bb2fc)."},
        {"{\"route\":\"library.bounce\",\"status\":404,\"error\":{\"code\":\"NOT_FOUND\",\"message\":\"\"}}",
         "Bounce to Library refused: That sound or job is no longer available."},
        {"{\"route\":\"library.bounce\",\"status\":400,\"error\":{\"code\":\"INVALID_REQUEST\",\"message\":\"The "
         "render file could not be read as a WAV.\"}}",
         "Bounce to Library refused: The render file could not be read as a WAV."},
        {"{\"route\":\"library.bounce\",\"set\":{\"artifactId\":\"../x\"}}",
         "Bounce to Library refused: The sound engine request failed. Reconnect and try again."},
    };
    for (const auto& [fault, message] : bounces)
    {
        inject (fault);
        client->bounceToLibrary (bounce);
        EXPECT_FALSE (client->state.bounceOutcome.succeeded) << fault;
        EXPECT_EQ (client->state.bounceOutcome.message, message) << fault;
        EXPECT_EQ (client->state.bounceOutcome.requestId, bounce.requestId);
    }

    // A new id tells the snapshots of this bounce from those of the loop above. The failing
    // heartbeat, forced by the clock, has to stop the bounce at its lease check.
    bounce.requestId = "lab-111111111111-bounce";
    inject ("{\"route\":\"leases.heartbeat\",\"status\":500}");
    forceLeaseRenewal();
    published.clear();
    client->bounceToLibrary (bounce);
    EXPECT_EQ (client->state.bounceOutcome.message,
               "The sound engine session is not available. Reconnect and try again.");
    // Whoever waits for an outcome finds it by its request id, so no published state may carry
    // this id while the message is still empty.
    for (const auto& snapshot : published)
        if (snapshot.bounceOutcome.requestId == bounce.requestId)
        {
            EXPECT_TRUE (snapshot.bounceOutcome.message.isNotEmpty());
        }
}

TEST_F (RefEngineTest, LauncherAndDiscoveryFaults)
{
    const char* const unavailable = "The sound engine could not start. Reconnect or repair the installation.";
    struct Case
    {
        const char* fault;
        const char* status;
        const char* notice;
    };
    // The first seven cases fail in the launcher or its reply, before a discovery file is read,
    // and give "Engine unavailable". In the rest the launcher has answered, so the status stays at
    // "Connecting" and the notice tells an unreadable file from a record with bad values. Port
    // 65536 is one above the highest TCP port.
    const std::vector<Case> cases{
        {"fail", "Engine unavailable", unavailable},
        {"exit-nonzero", "Engine unavailable", unavailable},
        {"error-object", "Engine unavailable", unavailable},
        {"protocol-2", "Engine unavailable", unavailable},
        {"oversize", "Engine unavailable", unavailable},
        {"no-json", "Engine unavailable", unavailable},
        {"relative-discovery", "Engine unavailable", unavailable},
        {"discovery-missing", "Connecting", "Discovery file missing or invalid."},
        {"discovery-empty", "Connecting", "Discovery file missing or invalid."},
        {"discovery-oversize", "Connecting", "Discovery file missing or invalid."},
        {"discovery-port-zero", "Connecting", "Discovery record rejected."},
        {"discovery-port-65536", "Connecting", "Discovery record rejected."},
        {"discovery-port-text", "Connecting", "Discovery record rejected."},
        {"discovery-token-lf", "Connecting", "Discovery record rejected."},
        {"discovery-empty-instance", "Connecting", "Discovery record rejected."},
        {"discovery-schema-2", "Connecting", "Discovery record rejected."},
    };
    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so the variable is restored before the next case sets
        // its own.
        tktest::ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", c.fault);
        client->connect();
        EXPECT_FALSE (client->state.connected) << c.fault;
        EXPECT_EQ (client->state.status, c.status) << c.fault;
        EXPECT_EQ (client->state.notice, c.notice) << c.fault;
    }

    {
        // Progress output from the launcher is no failure: the client must get past it and still
        // become ready.
        tktest::ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", "progress");
        connectReady();
    }

    {
        // Hides the absolute path from SetUp for this block only. The program name is right, but a
        // relative path must be refused; the absolute one is back when findLauncher() runs below.
        tktest::ScopedEnv relative ("TK_LAUNCHER_PATH", "tk-launcher");
        client->connect();
        EXPECT_EQ (client->state.status, "Engine unavailable");
        EXPECT_EQ (client->state.notice, unavailable);
    }

    // A hanging launcher is killed as soon as the worker is asked to stop: here at the third check.
    tktest::ScopedEnv fault ("TK_REFENGINE_LAUNCHER_FAULT", "hang");
    int checks = 0;
    // Calls startEngine() directly, so the test can supply the stop question itself. It answers
    // true on the third call only, and the count of exactly 3 shows that the launcher is given up
    // at the first yes and not asked about again.
    const auto result =
        startEngine (findLauncher(), "0123456789abcdef0123456789abcdef", [&checks] { return ++checks == 3; });
    EXPECT_EQ (result.failure, EngineStartFailure::cancelled);
    EXPECT_EQ (checks, 3);
}

// Takes the engine away under a submitted job. The job is not polled in between, so the client
// still holds it as active until the health check finds nobody there and must end connection and
// job together.
TEST_F (RefEngineTest, AStoppedEngineIsLostWithItsJob)
{
    connectReady();
    client->generateInFlight = true;
    auto slow = command (4);
    client->generate (slow);
    ASSERT_TRUE (client->state.jobActive);

    // Returns only when the process has gone, so the health check cannot reach an engine that is
    // still shutting down.
    stopEngine();
    client->checkHealth();
    EXPECT_FALSE (client->state.connected);
    EXPECT_EQ (client->state.status, "Engine disconnected");
    EXPECT_EQ (client->state.notice, "Engine stopped or instance changed. Connect to recover without resubmitting.");
    EXPECT_EQ (client->state.jobState, "lost");
    EXPECT_FALSE (client->state.jobActive);
    EXPECT_FALSE (client->generateInFlight);

    // Connecting again has to start a new engine, which shows that the dead one's discovery record
    // does not block recovery.
    connectReady();
    EXPECT_EQ (client->state.status, "Engine ready");
}
