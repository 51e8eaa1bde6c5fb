/*
 * Drives a real EngineClient over HTTP against a scripted engine on the loopback address. The
 * fixture writes a launcher script and a discovery file, so connect follows the full path: start
 * the launcher, read the discovery record, take a lease, check health, list models and library.
 * Tests replace single routes to inject replies, move a fake clock to make timed work due, and
 * then compare the client's state, the published snapshots and the request log. Nearly every test
 * has to connect before it generates, polls, keeps or bounces.
 */
#include "engine/EngineClient.h"
#include "LoopbackServer.h"
#include "base/JsonWriter.h"
#include "engine/CachedWavCheck.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sys/stat.h>

using namespace tonekiln;

namespace
{
using Handler = std::function<void (const httplib::Request&, httplib::Response&)>;

// Lease ids are 32 lowercase hex digits; the same digits in upper case are refused in LeaseFaults.
// The fake hands out this one lease each time, so expected request paths stay the same after a
// renewal.
const juce::String goodLease = "0123456789abcdef0123456789abcdef";
const juce::String goodToken = juce::String::repeatedString ("5a", 32);

void json (httplib::Response& r, int status, const juce::String& body)
{
    r.status = status;
    r.set_content (body.toStdString(), "application/json");
}

// The status and body are captured by value, so the handler can answer many requests and outlive
// the strings it was made from.
Handler reply (int status, const juce::String& body)
{
    return [status, body] (const httplib::Request&, httplib::Response& r) { json (r, status, body); };
}

// The message is left empty, so the sentences the tests expect have to come from the client's own
// wording for the code.
juce::String errorBody (const juce::String& code)
{
    return "{\"error\":{\"code\":\"" + code + "\",\"message\":\"\"}}";
}

/** A scripted stand-in for the engine: every route answers normally unless a test overrides it. */
class FakeEngine
{
public:
    // The two sounds differ only in amplitude, which is enough to give them different hashes and
    // so different ids. The ids must exist before the routes are set up, because the job and
    // bounce replies are built from them at once.
    FakeEngine()
    {
        sounds.push_back (tktest::makeWav (2, 4410, 44100.0, 0.5f));
        sounds.push_back (tktest::makeWav (2, 4410, 44100.0, 0.25f));
        for (const auto& s : sounds)
            ids.add (tktest::sha256Of (s));

        auto& s = server.server();
        route (s, "POST", "/v1/clients/leases", "lease",
               reply (201, "{\"leaseId\":\"" + goodLease + "\",\"sessionToken\":\"" + goodToken + "\"}"));
        route (s, "POST", "/v1/clients/leases/([^/]+)/heartbeat", "heartbeat", reply (200, "{}"));
        route (s, "DELETE", "/v1/clients/leases/([^/]+)", "release", reply (204, {}));
        // The backend list holds the cases the client has to filter: an empty id, the same id
        // twice and one that is not ready. Only a single "warm" may remain in the profiles.
        route (s, "GET", "/v1/health", "health",
               reply (200, "{\"status\":\"ok\",\"instanceId\":\"inst-1\",\"capabilities\":{\"fixedLoopLength\":true},"
                           "\"backends\":[{\"adapterId\":\"\",\"ready\":true},{\"adapterId\":\"warm\",\"ready\":true},"
                           "{\"adapterId\":\"warm\",\"ready\":true},{\"adapterId\":\"cold\",\"ready\":false}]}"));
        route (s, "GET", "/v1/models", "models",
               reply (200, "{\"models\":[{\"id\":\"small-sfx\",\"installed\":true,\"qualified\":true},"
                           "{\"id\":\"small-music\",\"installed\":true,\"qualified\":true}]}"));
        route (s, "POST", "/v1/jobs", "submit", reply (202, "{\"jobId\":\"job_1\"}"));
        // By default a job has already succeeded with both sounds, so one poll finishes it. Tests
        // that need a running job override this route.
        route (s, "GET", "/v1/jobs/([^/]+)", "job",
               reply (200, "{\"state\":\"succeeded\",\"variantsDone\":2,\"variantsTotal\":2,\"stage\":\"\","
                           "\"artifacts\":[\"" +
                               ids[0] + "\",\"" + ids[1] + "\"]}"));
        route (s, "POST", "/v1/jobs/([^/]+)/cancel", "cancel", reply (200, "{}"));
        route (s, "GET", "/v1/artifacts/([0-9a-f]{64})", "artifact",
               [this] (const httplib::Request& q, httplib::Response& r)
               { json (r, 200, record (juce::String (q.matches[1].str()))); });
        route (s, "GET", "/v1/artifacts/([0-9a-f]{64})/audio", "audio", audio());
        // Keeping a sound here changes what the library route lists and what record writes as its
        // feedback, so a later listing agrees with the earlier keep.
        route (s, "POST", "/v1/artifacts/([0-9a-f]{64})/feedback", "feedback",
               [this] (const httplib::Request& q, httplib::Response& r)
               {
                   kept.addIfNotAlreadyThere (juce::String (q.matches[1].str()));
                   r.status = 204;
               });
        route (s, "GET", "/v1/library", "library",
               [this] (const httplib::Request&, httplib::Response& r)
               {
                   juce::StringArray items;
                   for (const auto& id : kept)
                       items.add (record (id));
                   json (r, 200, "{\"items\":[" + items.joinIntoString (",") + "]}");
               });
        route (s, "POST", "/v1/library/bounce", "bounce", reply (201, "{\"artifactId\":\"" + ids[1] + "\"}"));
        // The server starts last, so no request can arrive before its route exists and the port is
        // known once the constructor returns.
        server.start();
    }

    // The final hash equals the id, because a sound is named by the hash of its bytes. The
    // feedback is "keep" or null depending on the kept list at the moment of the request.
    juce::String record (const juce::String& id) const
    {
        const bool isKept = kept.contains (id);
        return "{\"artifactId\":\"" + id +
               "\",\"jobId\":\"job_1\",\"createdAt\":\"2025-01-05T10:11:12.345Z\","
               "\"sampleClass\":\"kick\",\"naming\":{\"suggestedName\":\"kick_" +
               id.substring (0, 4) +
               ".wav\"},"
               "\"audio\":{\"durationSec\":0.1,\"sampleRate\":44100,\"channels\":2},\"files\":{\"final\":{\"sha256\":"
               "\"" +
               id + "\"}},\"feedback\":" + (isKept ? "{\"decision\":\"keep\"}" : "null") + "}";
    }

    /** The normal audio route: the sound's WAV bytes. */
    Handler audio()
    {
        return [this] (const httplib::Request& q, httplib::Response& r)
        {
            // The path has already matched 64 hex digits, but they may belong to no known sound,
            // and that gets a 404 with a code.
            const auto index = ids.indexOf (juce::String (q.matches[1].str()));
            if (index < 0)
                return json (r, 404, errorBody ("NOT_FOUND"));
            const auto& b = sounds[(size_t) index];
            r.set_content (std::string (static_cast<const char*> (b.getData()), b.getSize()), "audio/wav");
        };
    }

    // A list of one handler that is not used up, so the route keeps answering this way. Calling it
    // again for the same key replaces the reply.
    void override (const std::string& key, Handler handler)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        overrides[key] = {std::move (handler)};
    }

    /** Answers the next requests of a route from the list, then normally again. */
    void overrideNext (const std::string& key, std::vector<Handler> handlers)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        overrides[key] = std::move (handlers);
        oneShot.insert (key);
    }

    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    // Both lists are cleared together, so the same index in them still refers to the same request.
    void clearLog()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        log.clear();
        leaseHeaders.clear();
    }

    juce::StringArray leaseHeaders; // X-TK-Lease-Id of each request, in order
    juce::StringArray kept;
    std::vector<juce::MemoryBlock> sounds;
    juce::StringArray ids;
    tktest::LoopbackServer server;

private:
    // Wraps each route so that a request is logged first and then answered by an override or by
    // the normal handler. The choice is made per request, so a test may change replies while the
    // server runs.
    void route (httplib::Server& s, const std::string& method, const std::string& pattern, const std::string& key,
                Handler normal)
    {
        auto handler = [this, key, normal, method] (const httplib::Request& q, httplib::Response& r)
        {
            Handler chosen = normal;
            {
                // The lock covers the log and the choice, not the answer. The handler is copied
                // out first, so it runs without the lock and stays valid after it is erased from
                // the list.
                const std::lock_guard<std::mutex> lock (mutex);
                log.add (juce::String (method) + " " + juce::String (q.path));
                leaseHeaders.add (juce::String (q.get_header_value ("X-TK-Lease-Id")));
                auto found = overrides.find (key);
                // An empty list means a one-shot script has run out, and the normal reply returns.
                if (found != overrides.end() && !found->second.empty())
                {
                    chosen = found->second.front();
                    if (oneShot.count (key) != 0)
                        found->second.erase (found->second.begin());
                }
            }
            chosen (q, r);
        };

        if (method == "GET")
            s.Get (pattern, handler);
        else if (method == "POST")
            s.Post (pattern, handler);
        else
            s.Delete (pattern, handler);
    }

    mutable std::mutex mutex;
    std::map<std::string, std::vector<Handler>> overrides;
    std::set<std::string> oneShot;
    juce::StringArray log;
};

// Gives each test its own folder, engine and client. The member order matters: folder comes first
// because the environment values are built from its path, and engine comes before client so that
// the client is destroyed while the server still exists.
class EngineClientTest : public ::testing::Test
{
protected:
    EngineClientTest()
        : home ("HOME", folder.path().getFullPathName()),
          launcherEnv ("TK_LAUNCHER_PATH", folder.child ("launcher").getFullPathName()),
          noProxy ("no_proxy", "127.0.0.1,localhost")
    {
        // The port is that of the running fake, and the instance id matches the one in its health
        // reply. A different id there would count as a changed engine.
        writeDiscovery ("{\"schemaVersion\":1,\"port\":" + juce::String (engine.server.port()) +
                        ",\"token\":\"secret\",\"instanceId\":\"inst-1\"}");
        const auto launcher = folder.child ("launcher");
        // The launcher is a shell script that prints one JSON line naming the discovery file. It
        // needs the execute permission set below, or it could not be started.
        tktest::writeText (launcher, "#!/bin/sh\necho '{\"protocolVersion\":1,\"discovery\":\"" +
                                         discoveryFile().getFullPathName() + "\"}'\n");
        ::chmod (launcher.getFullPathName().toRawUTF8(), 0755);

        EngineClientHooks hooks;
        // Each publish stores a copy of the state, so tests can check what was shown along the way
        // and not just the end. The hook reads the client pointer, so it may run only after the
        // construction below has finished.
        hooks.publish = [this]
        {
            ++publishes;
            published.push_back (client->state);
        };
        hooks.markSessionDirty = [this] { ++dirtyMarks; };
        hooks.writeSessionNow = [this] { ++sessionWrites; };
        hooks.clock = [this] { return clock.load(); };
        hooks.sourceUnchanged = [this] (const GenerateCommand&, const GenerationOptions&) { return sourceUnchanged; };
        client = std::make_unique<EngineClient> (folder.child ("state"), "fedcba9876543210fedcba9876543210", hooks);
    }

    juce::File discoveryFile() const { return folder.child ("discovery.json"); }
    void writeDiscovery (const juce::String& text) { tktest::writeText (discoveryFile(), text); }

    // Connects and then empties the log, so a test sees only its own requests. A failed ASSERT in
    // a helper like this leaves the helper, not the test that called it.
    void connectReady()
    {
        client->connect();
        ASSERT_TRUE (client->state.connected);
        ASSERT_TRUE (client->state.ready);
        engine.clearLog();
    }

    // Asks for two variants, matching the two sounds of the fake. The options are not switched on
    // and the job does not come from the LAB, so it belongs to the kiln surface.
    GenerateCommand kilnCommand() const
    {
        GenerateCommand command;
        command.prompt = "A punchy kick";
        command.durationSec = 1.0;
        command.variants = 2;
        return command;
    }

    // Runs one whole job: generate leaves it queued, and the single poll meets the default
    // succeeded reply and fetches both sounds. With autoSelect on, the first of them becomes the
    // selected sound. The job route must not be overridden to a running state when this is used.
    void submitAndFinish()
    {
        client->autoSelect = true;
        client->generateInFlight = true;
        client->generate (kilnCommand());
        ASSERT_TRUE (client->state.jobActive);
        client->pollJob();
    }

    juce::File cacheFile (int index) const { return client->cacheFileFor (engine.ids[index]); }

    tktest::TempFolder folder;
    tktest::ScopedEnv home, launcherEnv, noProxy;
    FakeEngine engine;
    std::unique_ptr<EngineClient> client;
    std::vector<EngineClientState> published;
    int publishes = 0, dirtyMarks = 0, sessionWrites = 0;
    std::atomic<double> clock{1000.0}; // engine handlers may move it while the client waits
    bool sourceUnchanged = true;
};
} // namespace

// Fixes the order of the connection requests. Health has to come after the lease because it
// already carries the lease id in its header, while the lease request itself cannot have one.
TEST_F (EngineClientTest, ConnectTakesALeaseChecksHealthAndListsTheLibrary)
{
    client->connect();
    const auto& s = client->state;
    EXPECT_TRUE (s.connected);
    EXPECT_TRUE (s.ready);
    EXPECT_EQ (s.status, "Engine ready");
    EXPECT_TRUE (s.notice.isEmpty());
    EXPECT_TRUE (s.musicAvailable);
    EXPECT_TRUE (s.fixedLoopLength);
    EXPECT_EQ (s.profiles, juce::StringArray ({"warm"}));
    EXPECT_EQ (client->engineInstanceId(), "inst-1");
    EXPECT_EQ (engine.requests(),
               juce::StringArray ({"POST /v1/clients/leases", "GET /v1/health", "GET /v1/models", "GET /v1/library"}));
    EXPECT_EQ (engine.leaseHeaders[0], "");
    EXPECT_EQ (engine.leaseHeaders[1], goodLease);
    ASSERT_FALSE (published.empty());
    // The first snapshot appears before the replies are in, so the user sees that a connection is
    // being made.
    EXPECT_EQ (published.front().status, "Connecting");

    engine.clearLog();
    client->connect();
    // A second connect gives the old lease back before it takes a new one, so the engine is not
    // left with both.
    EXPECT_EQ (engine.requests()[0], "DELETE /v1/clients/leases/" + goodLease);
    EXPECT_EQ (engine.requests()[1], "POST /v1/clients/leases");

    // A lost engine offers no model, music included, until it is ready again.
    ASSERT_TRUE (s.musicAvailable);
    client->engineLost ("gone");
    EXPECT_FALSE (s.musicAvailable);
    client->connect();
    EXPECT_TRUE (s.musicAvailable);
}

// Covers the steps before any HTTP traffic. The address comes from the discovery file, so a
// launcher that cannot start or a bad record must end the attempt with an empty request log.
TEST_F (EngineClientTest, StartAndDiscoveryFailures)
{
    {
        // A relative launcher path is refused. The block limits the changed variable, so the valid
        // absolute path is back for the cases below.
        tktest::ScopedEnv relative ("TK_LAUNCHER_PATH", "launcher");
        client->connect();
        EXPECT_EQ (client->state.status, "Engine unavailable");
        EXPECT_EQ (client->state.notice, "The sound engine could not start. Reconnect or repair the installation.");
        EXPECT_FALSE (client->state.connected);
    }

    discoveryFile().deleteFile();
    client->connect();
    EXPECT_EQ (client->state.status, "Connecting");
    EXPECT_EQ (client->state.notice, "Discovery file missing or invalid.");
    EXPECT_FALSE (client->state.connected);

    writeDiscovery ("{\"schemaVersion\":1,\"port\":0,\"token\":\"secret\",\"instanceId\":\"inst-1\"}");
    client->connect();
    EXPECT_EQ (client->state.notice, "Discovery record rejected.");
    EXPECT_FALSE (client->state.connected);
    EXPECT_TRUE (engine.requests().isEmpty());
}

// The lease id becomes part of later URLs, so a missing one, one in upper case and one with path
// characters are all refused. After each fault the endpoint must hold no lease id, or later
// requests would carry a broken one.
TEST_F (EngineClientTest, LeaseFaults)
{
    struct Case
    {
        Handler lease;
        const char* notice;
    };
    const std::vector<Case> cases{
        {reply (201, "{\"sessionToken\":\"" + goodToken + "\"}"), "Engine returned an invalid lease."},
        {reply (201, "{\"leaseId\":\"" + goodLease.toUpperCase() + "\",\"sessionToken\":\"" + goodToken + "\"}"),
         "Engine returned an invalid lease."},
        {reply (201, "{\"leaseId\":\"../jobs/x\",\"sessionToken\":\"" + goodToken + "\"}"),
         "Engine returned an invalid lease."},
        {reply (500, errorBody ("INTERNAL")), "The sound engine request failed. Reconnect and try again."},
        {reply (409, "not json"), "The sound engine request failed. Reconnect and try again."},
    };
    for (const auto& c : cases)
    {
        engine.override ("lease", c.lease);
        client->connect();
        EXPECT_FALSE (client->state.connected) << c.notice;
        EXPECT_EQ (client->state.status, "Engine disconnected");
        EXPECT_EQ (client->state.notice, c.notice);
        EXPECT_TRUE (client->endpoint().leaseId().isEmpty());
    }
}

// A refusal with 410, 404 or 401 says the lease is gone, which a new lease can cure, so the client
// recovers without dropping the connection. Any other failure, such as the 409 at the end,
// disconnects.
TEST_F (EngineClientTest, HeartbeatRefusalTakesANewLeaseInTheSameStep)
{
    connectReady();
    for (const int status : {410, 404, 401})
    {
        engine.clearLog();
        engine.overrideNext ("heartbeat", {reply (status, errorBody ("LEASE_EXPIRED"))});
        // 15000 on the clock makes the heartbeat due. The later step of 1000 does not, so that
        // check sends only the health request.
        clock += 15000.0;
        client->checkHealth();
        EXPECT_TRUE (client->state.connected) << status;
        EXPECT_EQ (engine.requests().joinIntoString (","),
                   "POST /v1/clients/leases/" + goodLease + "/heartbeat,POST /v1/clients/leases,GET /v1/health");
    }

    engine.clearLog();
    clock += 1000.0;
    client->checkHealth();
    EXPECT_EQ (engine.requests().joinIntoString (","), "GET /v1/health");

    engine.overrideNext ("heartbeat", {reply (409, errorBody ("LEASE_CONFLICT"))});
    clock += 15000.0;
    client->checkHealth();
    EXPECT_EQ (client->state.status, "Engine disconnected");
    EXPECT_EQ (client->state.notice, "The sound engine request failed. Reconnect and try again.");
}

// Separates connected from ready: a loading or failing engine keeps its lease but is not ready.
// Each reply replaces what the previous one said, so music and fixed loops are not offered on the
// strength of older answers.
TEST_F (EngineClientTest, HealthStates)
{
    engine.override ("health", reply (200, "{\"status\":\"loading\",\"instanceId\":\"inst-1\"}"));
    client->connect();
    EXPECT_TRUE (client->state.connected);
    EXPECT_FALSE (client->state.ready);
    EXPECT_EQ (client->state.status, "Engine loading model");
    EXPECT_FALSE (client->state.musicAvailable);
    EXPECT_FALSE (client->state.fixedLoopLength);

    engine.override ("health", reply (200, "{\"status\":\"error\",\"instanceId\":\"inst-1\","
                                           "\"error\":{\"code\":\"ENGINE_FILES_MISSING\"}}"));
    client->checkHealth();
    EXPECT_FALSE (client->state.ready);
    EXPECT_EQ (client->state.notice, "Sound engine files are missing. Repair the installation.");

    // Models are listed again as the engine becomes ready. A music model that is installed but not
    // qualified does not count as available.
    engine.override ("models",
                     reply (200, "{\"models\":[{\"id\":\"small-music\",\"installed\":true,\"qualified\":false}]}"));
    engine.override ("health", reply (200, "{\"status\":\"ok\",\"instanceId\":\"inst-1\"}"));
    client->checkHealth();
    EXPECT_TRUE (client->state.ready);
    EXPECT_EQ (client->state.status, "Engine ready");
    EXPECT_FALSE (client->state.musicAvailable);

    const char* const lost = "Engine stopped or instance changed. Connect to recover without resubmitting.";
    // The discovery file still says inst-1, so inst-2 means another engine answers at this address
    // and the connection is dropped.
    engine.override ("health", reply (200, "{\"status\":\"ok\",\"instanceId\":\"inst-2\"}"));
    client->checkHealth();
    EXPECT_FALSE (client->state.connected);
    EXPECT_EQ (client->state.status, "Engine disconnected");
    EXPECT_EQ (client->state.notice, lost);

    engine.override ("health", reply (503, "{}"));
    engine.override ("models", reply (500, "{}"));
    client->connect();
    EXPECT_FALSE (client->state.connected);
    EXPECT_EQ (client->state.notice, lost);
}

// Follows one job from queued over running to succeeded. The first poll brings one sound and the
// second both, so the results have to grow without losing the first or its selection.
TEST_F (EngineClientTest, GenerationRoadFillsResultsFromVerifiedAudio)
{
    connectReady();
    engine.overrideNext ("job", {reply (200, "{\"state\":\"running\",\"variantsDone\":1,\"variantsTotal\":2,"
                                             "\"stage\":\"rendering\",\"artifacts\":[\"" +
                                                 engine.ids[0] + "\"]}")});
    client->autoSelect = true;
    client->generateInFlight = true;
    client->generate (kilnCommand());

    // This is a reference, so the checks below read the state as it is after each later call.
    auto& s = client->state;
    EXPECT_TRUE (s.jobActive);
    EXPECT_EQ (s.jobId, "job_1");
    EXPECT_EQ (s.jobState, "queued");
    EXPECT_EQ (s.status, "Queued");
    EXPECT_EQ (s.jobSurface, "kiln");
    EXPECT_TRUE (client->generateInFlight);

    client->pollJob();
    EXPECT_EQ (s.jobState, "running");
    // The separator is a middle dot in UTF-8, which needs CharPointer_UTF8 because a plain literal
    // is taken as ASCII. When the stage is empty its part is left out, as in the final "2/2"
    // status.
    EXPECT_EQ (s.status, juce::String (juce::CharPointer_UTF8 ("running \xc2\xb7 1/2 \xc2\xb7 rendering")));
    ASSERT_EQ (s.results.size(), 1);
    EXPECT_EQ (s.selectedId, engine.ids[0]);
    EXPECT_TRUE (s.selected.audioReady);
    EXPECT_FALSE (s.reviewPending);

    // A step of 250 is enough for the next poll to be due, so runDueWork makes it without a direct
    // call.
    clock += 250.0;
    client->runDueWork();
    EXPECT_EQ (s.jobState, "succeeded");
    EXPECT_FALSE (s.jobActive);
    EXPECT_FALSE (client->generateInFlight);
    EXPECT_EQ (s.status, juce::String (juce::CharPointer_UTF8 ("succeeded \xc2\xb7 2/2")));
    ASSERT_EQ (s.results.size(), 2);
    EXPECT_EQ (s.selectedId, engine.ids[0]);
    for (int i = 0; i < 2; ++i)
    {
        juce::String error;
        EXPECT_TRUE (verifyCachedWav (cacheFile (i), engine.ids[i], error)) << error;
        EXPECT_EQ (s.results[i].file, cacheFile (i));
    }
    // The records of both results are stored by id, although neither sound has been kept yet.
    EXPECT_EQ (client->keptRecords.size(), 2u);

    const auto body = engine.requests();
    EXPECT_TRUE (body.contains ("POST /v1/jobs"));
}

// Sorts replies by whether a job may exist. A clear refusal is "failed"; a server error or a 202
// without a usable job id is "submission_unknown", because the engine may be working on it and
// sending again could make the job twice. In both cases the flight flag has to drop, or no further
// generation could start.
TEST_F (EngineClientTest, SubmitRepliesAreClassified)
{
    connectReady();
    struct Case
    {
        Handler submit;
        const char* jobState;
        const char* status;
        const char* notice;
    };
    const char* const unknown = "Submission outcome unknown. No automatic retry.";
    const char* const failedText = "The sound engine request failed. Reconnect and try again.";
    // Within the 503 replies the code decides: QUEUE_FULL and BACKEND_UNAVAILABLE mean that
    // nothing was accepted, ENGINE_LOAD_FAILED leaves it open. Only 202 counts as acceptance, so
    // 200 and 201 are rejected even with a good id. Job ids go into URLs, so a space or a slash
    // makes them unusable.
    const std::vector<Case> cases{
        {reply (503, errorBody ("QUEUE_FULL")), "failed", "Request rejected",
         "The sound engine queue is full. Wait for the current work to finish."},
        {reply (503, errorBody ("BACKEND_UNAVAILABLE")), "failed", "Request rejected",
         "The sound engine could not become ready. Reconnect or repair the installation."},
        {reply (503, errorBody ("ENGINE_LOAD_FAILED")), "submission_unknown", unknown,
         "The sound engine could not become ready. Reconnect or repair the installation."},
        {reply (500, "oops"), "submission_unknown", unknown, failedText},
        {reply (202, "{}"), "submission_unknown", unknown, failedText},
        {reply (202, "{\"jobId\":\"job 1\"}"), "submission_unknown", unknown, failedText},
        {reply (202, "{\"jobId\":\"job/1\"}"), "submission_unknown", unknown, failedText},
        {reply (202, "{\"jobId\":\"" + juce::String::repeatedString ("j", 129) + "\"}"), "submission_unknown", unknown,
         failedText},
        {reply (200, "{\"jobId\":\"job_1\"}"), "failed", "Request rejected", failedText},
        {reply (201, "{\"jobId\":\"job_1\"}"), "failed", "Request rejected", failedText},
        {reply (400, errorBody ("INVALID_REQUEST")), "failed", "Request rejected",
         "These settings could not be accepted. Check the source, region and generation controls."},
    };
    for (const auto& c : cases)
    {
        engine.override ("submit", c.submit);
        client->generateInFlight = true;
        client->generate (kilnCommand());
        const auto& s = client->state;
        EXPECT_EQ (s.jobState, c.jobState) << c.notice;
        EXPECT_EQ (s.status, c.status);
        EXPECT_EQ (s.notice, c.notice);
        EXPECT_FALSE (s.jobActive);
        EXPECT_EQ (s.submissionUnknown, juce::String (c.jobState) == "submission_unknown");
        EXPECT_FALSE (client->generateInFlight);
    }

    // 128 characters is the longest id accepted; the row with 129 above was not.
    engine.override ("submit", reply (202, "{\"jobId\":\"" + juce::String::repeatedString ("j", 128) + "\"}"));
    client->generate (kilnCommand());
    EXPECT_EQ (client->state.jobState, "queued");
}

// Checks the conditions in generate one by one: a ready engine, support for fixed loops, the music
// model, a usable profile and no active job. Each refusal leaves its own notice and must not leave
// a job behind that would block the next case.
TEST_F (EngineClientTest, GenerateRefusesBeforeSending)
{
    auto loop = kilnCommand();
    loop.useOptions = true;
    loop.options.loop = true;
    loop.options.bpm = 120.0;

    client->generate (kilnCommand());
    EXPECT_EQ (client->state.notice, "Connect and wait for the engine to become ready.");

    // This health reply has no capabilities and the model listing fails. The engine still becomes
    // ready, but it offers neither fixed loops nor music.
    engine.override ("health", reply (200, "{\"status\":\"ok\",\"instanceId\":\"inst-1\",\"backends\":["
                                           "{\"adapterId\":\"warm\",\"ready\":true}]}"));
    engine.override ("models", reply (500, "{}"));
    connectReady();

    client->generate (loop);
    EXPECT_EQ (client->state.notice,
               "This engine needs an update for fixed-length loops. Use the current development launcher.");

    auto music = kilnCommand();
    music.useOptions = true;
    music.options.modelId = "small-music";
    client->generate (music);
    EXPECT_EQ (client->state.notice, "Music is not available on this engine. Choose Sound, or update the engine.");

    auto profile = kilnCommand();
    profile.useOptions = true;
    profile.options.strength = 1.0;
    profile.options.adapterId = "cold";
    client->generate (profile);
    EXPECT_EQ (client->state.notice, "The selected custom profile is unavailable. Use Base or reconnect.");

    // With a strength set and no profile named, the client fills in the ready one. Naming "cold",
    // which the engine does not list, was refused instead of being replaced.
    profile.options.adapterId.clear();
    client->generate (profile);
    EXPECT_EQ (client->state.jobState, "queued");
    EXPECT_EQ (client->state.jobOptions.adapterId, "warm");
    EXPECT_TRUE (engine.requests().contains ("POST /v1/jobs"));

    client->generate (kilnCommand());
    EXPECT_EQ (client->state.notice, "A generation is already active.");
}

// Shows which poll faults end only the job and which also end the connection. A 404 or an
// unreadable status loses the job while the engine stays connected; a 500 loses both. In every row
// the job must stop being active.
TEST_F (EngineClientTest, PollFaults)
{
    connectReady();
    struct Case
    {
        Handler job;
        const char* jobState;
        bool connected;
        const char* status;
        const char* notice;
    };
    // The unknown state "cancelling" is treated like a reply without a state. A null status means
    // that the text is not checked for that row.
    const std::vector<Case> cases{
        {reply (404, errorBody ("NOT_FOUND")), "lost", true, "Job is no longer available; no automatic resubmit.", ""},
        {reply (200, "{\"state\":\"cancelling\"}"), "lost", true, "Queued", "Invalid job status reply."},
        {reply (200, "{}"), "lost", true, "Queued", "Invalid job status reply."},
        {reply (200, "{\"state\":\"failed\",\"variantsDone\":0,\"variantsTotal\":2,\"error\":{\"code\":\"GPU_OUT_OF_"
                     "MEMORY\"}}"),
         "failed", true, nullptr,
         "There is not enough memory for this generation. Close other heavy applications and try again."},
        {reply (500, "{}"), "lost", false, "Engine disconnected",
         "The sound engine request failed. Reconnect and try again."},
    };
    for (const auto& c : cases)
    {
        // A row that drops the connection would leave later rows unable to generate, so the loop
        // connects again when needed.
        if (!client->state.connected)
            connectReady();
        engine.override ("job", c.job);
        client->generateInFlight = true;
        client->generate (kilnCommand());
        ASSERT_TRUE (client->state.jobActive);
        client->pollJob();
        const auto& s = client->state;
        EXPECT_EQ (s.jobState, c.jobState) << c.notice;
        EXPECT_FALSE (s.jobActive);
        EXPECT_FALSE (client->generateInFlight);
        EXPECT_EQ (s.connected, c.connected);
        if (c.status != nullptr)
        {
            EXPECT_EQ (s.status, c.status);
        }
        EXPECT_EQ (s.notice, c.notice);
    }
}

// A sound that fails its checks must not enter the results, must not damage the cache and must not
// be written off, since the next poll lists it again. Here each sound fails in a different place:
// one in its record, the other in its audio.
TEST_F (EngineClientTest, BadArtifactsAreSkippedAndTriedAgain)
{
    connectReady();
    const auto running = [] (const juce::StringArray& ids)
    {
        return reply (200, "{\"state\":\"running\",\"variantsDone\":2,\"variantsTotal\":2,\"stage\":\"\","
                           "\"artifacts\":[\"" +
                               ids.joinIntoString ("\",\"") + "\"]}");
    };
    // The second reply names the first sound twice, yet it may appear only once in the results.
    engine.overrideNext (
        "job", {running ({engine.ids[0], engine.ids[1]}), running ({engine.ids[0], engine.ids[0], engine.ids[1]})});
    // The first record carries its hash in upper case, so it is refused before its audio is
    // requested. The one-shot audio reply below is therefore used up by the second sound.
    engine.overrideNext ("artifact", {reply (200, engine.record (engine.ids[0])
                                                      .replace ("\"sha256\":\"" + engine.ids[0],
                                                                "\"sha256\":\"" + engine.ids[0].toUpperCase()))});
    const juce::String older = "older cache bytes";
    tktest::writeText (cacheFile (1), older);
    engine.overrideNext ("audio", {reply (200, "not the sound")});

    client->generate (kilnCommand());
    client->pollJob();
    EXPECT_TRUE (client->state.results.isEmpty());
    EXPECT_EQ (client->state.notice, "Audio integrity, WAV decode or cache write failed.");
    // A download is checked before it takes the place of the cached file, so a bad one leaves the
    // older bytes alone, and no partial file stays behind.
    EXPECT_EQ (cacheFile (1).loadFileAsString(), older);
    EXPECT_EQ (cacheFile (1).getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.part").size(), 0);

    client->pollJob();
    ASSERT_EQ (client->state.results.size(), 2);
    EXPECT_EQ (client->state.results[0].artifactId, engine.ids[0]);
    EXPECT_EQ (client->state.results[1].artifactId, engine.ids[1]);
    // Nothing asked for automatic selection in this test, so finished sounds wait for review and
    // none is selected.
    EXPECT_TRUE (client->state.reviewPending);
    EXPECT_TRUE (client->state.selectedId.isEmpty());
    juce::String error;
    EXPECT_TRUE (verifyCachedWav (cacheFile (1), engine.ids[1], error));
}

// The connection breaks in the middle of pollJob, between two downloads. The rest of that poll
// holds a "running" reply and must not write it over the "lost" state set by the failure.
TEST_F (EngineClientTest, AnEngineLostInsideAPollKeepsTheJobLost)
{
    connectReady();
    engine.override ("job", reply (200, "{\"state\":\"running\",\"variantsDone\":2,\"variantsTotal\":2,\"stage\":\"\","
                                        "\"artifacts\":[\"" +
                                            engine.ids[0] + "\",\"" + engine.ids[1] + "\"]}"));
    // The first download takes long enough that the next request must renew the lease, which fails.
    engine.overrideNext ("audio", {[this, serve = engine.audio()] (const httplib::Request& q, httplib::Response& r)
                                   {
                                       // This runs on the server's thread while the client waits,
                                       // which is why the clock is atomic.
                                       clock += 20000.0;
                                       serve (q, r);
                                   }});
    engine.override ("heartbeat", reply (500, "{}"));

    client->generateInFlight = true;
    client->generate (kilnCommand());
    client->pollJob();

    // The last snapshot is checked as well as the state, since a stale publish at the end of the
    // poll would show the job as alive. The sound fetched before the break stays in the results.
    for (const auto* s : {&client->state, &published.back()})
    {
        EXPECT_FALSE (s->connected);
        EXPECT_FALSE (s->jobActive);
        EXPECT_EQ (s->jobState, "lost");
        EXPECT_EQ (s->status, "Engine disconnected");
        EXPECT_EQ (s->notice, "The sound engine request failed. Reconnect and try again.");
        EXPECT_EQ (s->results.size(), 1);
    }
    EXPECT_FALSE (client->generateInFlight);
}

// A finished job is no longer polled, so a sound missed by the last poll needs its own retries.
// These are spaced by the clock and limited in number.
TEST_F (EngineClientTest, ResultsMissedByTheLastPollAreFetchedAgainThenReported)
{
    connectReady();
    const auto audioRequests = [this]
    {
        int n = 0;
        for (const auto& r : engine.requests())
            n += r.endsWith ("/audio") ? 1 : 0;
        return n;
    };
    const Handler broken = reply (200, "not the sound");

    // A download that fails once is taken at the first retry.
    engine.overrideNext ("audio", {engine.audio(), broken});
    submitAndFinish();
    EXPECT_EQ (client->state.jobState, "succeeded");
    EXPECT_FALSE (client->state.jobActive);
    EXPECT_EQ (client->state.results.size(), 1);
    EXPECT_EQ (client->unfetchedArtifacts(), juce::StringArray (engine.ids[1]));
    client->runDueWork();
    EXPECT_EQ (client->state.results.size(), 1) << "retries wait their turn";
    clock += 1000.0;
    client->runDueWork();
    ASSERT_EQ (client->state.results.size(), 2);
    EXPECT_EQ (client->state.results[1].artifactId, engine.ids[1]);
    EXPECT_TRUE (client->unfetchedArtifacts().isEmpty());

    // One that keeps failing is given up after three retries, with a notice.
    cacheFile (0).deleteFile();
    cacheFile (1).deleteFile();
    // The script holds one good download and four bad ones. The poll uses the good one and the
    // first bad one, and the three retries use the rest. Both cache files were deleted above so
    // that each sound has to be downloaded again.
    engine.overrideNext ("audio", {engine.audio(), broken, broken, broken, broken});
    submitAndFinish();
    const int before = audioRequests();
    // Five steps are more than the retries allowed, so a count of exactly 3 shows that they stop.
    for (int i = 0; i < 5; ++i)
    {
        clock += 1000.0;
        client->runDueWork();
    }
    EXPECT_EQ (audioRequests() - before, 3);
    EXPECT_EQ (client->state.results.size(), 1);
    EXPECT_TRUE (client->unfetchedArtifacts().isEmpty());
    EXPECT_EQ (client->state.notice, "1 result of the last generation could not be fetched from the engine.");
    EXPECT_EQ (published.back().notice, client->state.notice);
}

// Follows a keep from refusal to success and then the library listing it leads to. Local flags and
// the library change only after the engine has agreed.
TEST_F (EngineClientTest, KeepAndLibrary)
{
    connectReady();
    submitAndFinish();
    ASSERT_EQ (client->state.selectedId, engine.ids[0]);

    // Success is 204, so even a 200 counts as a failure. The third request finds the script used
    // up and gets the normal 204.
    engine.overrideNext ("feedback", {reply (200, "{}"), reply (409, errorBody ("ARTIFACT_RETAINED"))});
    client->keepSound ({});
    EXPECT_FALSE (client->state.selected.kept);
    EXPECT_EQ (client->state.notice, "The sound engine request failed. Reconnect and try again.");
    client->keepSound ({});
    EXPECT_EQ (client->state.notice, "This sound is already retained.");
    EXPECT_TRUE (client->state.library.isEmpty());

    client->keepSound ({});
    const auto& s = client->state;
    EXPECT_EQ (s.status, "Kept");
    EXPECT_FALSE (s.keeping);
    EXPECT_TRUE (s.selected.kept);
    // The same sound exists as the selection, as a result and as a library entry, and all three
    // have to show it as kept.
    EXPECT_TRUE (s.results[0].kept);
    ASSERT_EQ (s.library.size(), 1);
    EXPECT_TRUE (s.library[0].audioReady);
    EXPECT_EQ (client->keptRecords[engine.ids[0]].getProperty ("feedback", {}).getProperty ("decision", {}).toString(),
               "keep");

    engine.clearLog();
    // Keeping a kept sound is answered locally, without a request.
    client->keepSound ({});
    EXPECT_TRUE (engine.requests().isEmpty());

    // One sound is listed twice and one item has no valid identity, so a single entry remains. Its
    // record has null feedback because the fake never kept it; being in the listing is what marks
    // it as kept.
    engine.override ("library", reply (200, "{\"items\":[" + engine.record (engine.ids[1]) + "," +
                                                engine.record (engine.ids[1]) + ",{\"artifactId\":\"x\"}]}"));
    client->refreshLibrary();
    ASSERT_EQ (s.library.size(), 1);
    EXPECT_EQ (s.library[0].artifactId, engine.ids[1]);
    EXPECT_TRUE (s.library[0].kept);
    EXPECT_EQ (s.results.size(), 2);

    engine.override ("library", reply (200, "{\"list\":[]}"));
    client->refreshLibrary();
    EXPECT_EQ (s.notice, "Engine returned an invalid Library listing.");
    EXPECT_EQ (s.library.size(), 1);

    // With 14 characters of JSON around it the body is 4194314 bytes, 10 over 4 MiB. Such a reply
    // is reported as a failed connection, and the library shown before stays in place.
    engine.override ("library", reply (200, "{\"items\":[\"" + juce::String::repeatedString ("x", 4194300) + "\"]}"));
    client->refreshLibrary();
    EXPECT_EQ (s.notice, "Sound engine connection failed.");
    EXPECT_EQ (s.library.size(), 1);
}

// Each request may clear a notice that its own failure left, and nothing else. Without that limit
// a routine health check or listing would wipe a message the user still needs.
TEST_F (EngineClientTest, ALaterSuccessTakesBackTheNoticeItAnswersAndNoOther)
{
    connectReady();
    auto& s = client->state;

    // The listing's own failure goes with its next success, paging and visits between them or not.
    engine.overrideNext ("library", {reply (200, "{\"list\":[]}")});
    client->refreshLibrary();
    EXPECT_EQ (s.notice, "Engine returned an invalid Library listing.");
    client->refreshLibrary();
    EXPECT_TRUE (s.notice.isEmpty()) << s.notice;

    // A health error goes once the engine reports itself healthy again.
    engine.overrideNext ("health", {reply (200, "{\"status\":\"error\",\"instanceId\":\"inst-1\","
                                                "\"error\":{\"code\":\"ENGINE_FILES_MISSING\"}}")});
    client->checkHealth();
    EXPECT_EQ (s.notice, "Sound engine files are missing. Repair the installation.");
    clock += 1000.0;
    client->checkHealth();
    EXPECT_TRUE (s.notice.isEmpty()) << s.notice;

    // A notice that no request answers (as the session restore leaves one) outlives their successes,
    // the reconnect with its fetch of the selected sound included.
    const juce::String restored = "Saved source is unavailable or changed. Choose it again before generating.";
    s.notice = restored;
    client->refreshLibrary();
    clock += 1000.0;
    client->checkHealth();
    EXPECT_EQ (s.notice, restored);
    submitAndFinish();
    ASSERT_TRUE (s.selectedId.isNotEmpty());
    // The notice is set once more after the job, so only the reconnect stands between it and the
    // check.
    s.notice = restored;
    client->connect();
    EXPECT_TRUE (s.ready);
    EXPECT_EQ (s.notice, restored);

    // A failed connection's notice goes with the next attempt.
    client->engineLost ("Engine stopped or instance changed. Connect to recover without resubmitting.");
    client->connect();
    EXPECT_TRUE (s.notice.isEmpty()) << s.notice;
}

// Retrieval depends on both the connection and the cache. Offline with nothing fetched before it
// simply fails; offline with a damaged file it asks the user to connect, and once connected it
// replaces that file with verified audio.
TEST_F (EngineClientTest, RetrieveOfflineAndOnline)
{
    client->retrieveSound (engine.ids[0]);
    EXPECT_EQ (client->state.notice, "Sound could not be retrieved.");

    connectReady();
    client->retrieveSound (engine.ids[0]);
    EXPECT_EQ (client->state.selectedId, engine.ids[0]);
    ASSERT_EQ (client->state.results.size(), 1);
    EXPECT_TRUE (client->state.notice.isEmpty());

    tktest::writeText (cacheFile (0), "truncated");
    client->engineLost ("gone");
    client->retrieveSound (engine.ids[0]);
    EXPECT_EQ (client->state.notice, "Connect to retrieve this sound.");

    connectReady();
    client->retrieveSound (engine.ids[0]);
    juce::String error;
    EXPECT_TRUE (verifyCachedWav (cacheFile (0), engine.ids[0], error));

    LibrarySound sound;
    // An id that is not a hash is refused by the client itself, as it would otherwise become part
    // of a URL and a file name.
    EXPECT_FALSE (client->fetchArtifact ("../../etc", sound, true));
    EXPECT_EQ (client->state.notice, "Invalid artifact identity.");
}

// Every bounce ends in an outcome that carries its request id, so whoever asked can match the
// answer. The cases go from no connection over an engine without the route and refused requests to
// success, and end with a lease lost on the way.
TEST_F (EngineClientTest, BounceOutcomes)
{
    BounceCommand command;
    command.wav = folder.child ("render.wav");
    command.name = "Untitled_r1";
    command.requestId = "lab-0123456789ab-bounce";
    command.lineage =
        juce::JSON::parse ("{\"kind\":\"lab_bounce\",\"projectId\":\"p\",\"projectRevision\":3,\"sources\":[]}");

    client->bounceToLibrary (command);
    EXPECT_EQ (client->state.bounceOutcome.message, "Connect the sound engine first.");
    EXPECT_EQ (client->state.bounceOutcome.requestId, command.requestId);

    connectReady();
    std::string sentBody;
    engine.overrideNext ("bounce", {[&sentBody] (const httplib::Request& q, httplib::Response& r)
                                    {
                                        // The body is stored by the server's thread and read after
                                        // the bounce has returned, when the reply is complete. The
                                        // comparison is on the exact text, so the order of the
                                        // fields counts too.
                                        sentBody = q.body;
                                        json (r, 404, "{}");
                                    }});
    client->bounceToLibrary (command);
    EXPECT_EQ (juce::String (sentBody),
               "{\"schema\":\"tonekiln.bounce_request.v1\",\"requestId\":\"lab-0123456789ab-bounce\","
               "\"path\":\"" +
                   command.wav.getFullPathName() +
                   "\",\"keep\":true,"
                   "\"lineage\":{\"kind\":\"lab_bounce\",\"projectId\":\"p\",\"projectRevision\":3,"
                   "\"sources\":[]},\"name\":\"Untitled_r1\"}");
    EXPECT_EQ (client->state.bounceOutcome.message,
               "This sound engine has no Bounce to Library yet. Install the engine "
               "and KORVEL from the build with the bounce (b4bb2fc).");

    struct Case
    {
        Handler bounce;
        const char* message;
    };
    // A 404 with a NOT_FOUND code is a refusal, while the bare 404 above means that the route does
    // not exist. A message from the engine is shown when it has one; otherwise the client's own
    // sentence is used. A success needs status 201 and a valid id.
    const std::vector<Case> refusals{
        {reply (404, errorBody ("NOT_FOUND")), "Bounce to Library refused: That sound or job is no longer available."},
        {reply (
             400,
             "{\"error\":{\"code\":\"INVALID_REQUEST\",\"message\":\"The render file could not be read as a WAV.\"}}"),
         "Bounce to Library refused: The render file could not be read as a WAV."},
        {reply (201, "{\"artifactId\":\"../../x\"}"),
         "Bounce to Library refused: The sound engine request failed. Reconnect and try again."},
        {reply (200, "{}"), "Bounce to Library refused: The sound engine request failed. Reconnect and try again."},
    };
    for (const auto& c : refusals)
    {
        engine.overrideNext ("bounce", {c.bounce});
        client->bounceToLibrary (command);
        EXPECT_FALSE (client->state.bounceOutcome.succeeded);
        EXPECT_EQ (client->state.bounceOutcome.message, c.message);
    }

    // The fake's bounce route does not mark anything as kept, so the test does it to let the
    // listing that follows contain the new sound.
    engine.kept.add (engine.ids[1]);
    engine.clearLog();
    client->bounceToLibrary (command);
    EXPECT_TRUE (client->state.bounceOutcome.succeeded);
    EXPECT_EQ (client->state.bounceOutcome.artifactId, engine.ids[1]);
    EXPECT_TRUE (client->state.bounceOutcome.message.isEmpty());
    EXPECT_EQ (engine.requests()[engine.requests().size() - 1], "GET /v1/library");
    ASSERT_EQ (client->state.library.size(), 1);

    // A lease failure during a bounce never publishes this request id without its message.
    command.requestId = "lab-ffffffffffff-bounce";
    engine.override ("heartbeat", reply (500, "{}"));
    clock += 15000.0;
    // Older snapshots are removed so that the loop below looks only at this bounce. The lost lease
    // publishes while the bounce is still going on, and that snapshot must not show the new id
    // with an empty message.
    published.clear();
    client->bounceToLibrary (command);
    EXPECT_EQ (client->state.bounceOutcome.message,
               "The sound engine session is not available. Reconnect and try again.");
    ASSERT_FALSE (published.empty());
    for (const auto& snapshot : published)
        if (snapshot.bounceOutcome.requestId == command.requestId)
        {
            EXPECT_TRUE (snapshot.bounceOutcome.message.isNotEmpty());
        }
}

// A job outlives a spell in which the engine is not ready, and also a refused cancel, but not a
// change of instance. The restarted engine knows nothing of the job, so it is lost and not sent
// again.
TEST_F (EngineClientTest, EngineLostEndsTheActiveJob)
{
    connectReady();
    engine.override (
        "job",
        reply (200, "{\"state\":\"running\",\"variantsDone\":0,\"variantsTotal\":2,\"stage\":\"\",\"artifacts\":[]}"));
    client->generateInFlight = true;
    client->generate (kilnCommand());
    client->pollJob();
    ASSERT_TRUE (client->state.jobActive);

    const auto jobStatus = client->state.status;
    engine.override ("health", reply (200, "{\"status\":\"loading\",\"instanceId\":\"inst-1\"}"));
    clock += 1000.0;
    client->checkHealth();
    EXPECT_FALSE (client->state.ready);
    engine.override ("health", reply (200, "{\"status\":\"ok\",\"instanceId\":\"inst-1\"}"));
    clock += 1000.0;
    client->checkHealth();
    EXPECT_TRUE (client->state.ready);
    // Readiness returns during a job, so the job's status has to stay instead of being replaced by
    // "Engine ready".
    EXPECT_EQ (client->state.status, jobStatus);

    engine.override ("cancel", reply (404, errorBody ("NOT_FOUND")));
    client->cancelJob();
    EXPECT_EQ (client->state.notice, "That sound or job is no longer available.");
    // The refused cancel leaves the job active; a poll or a lost engine decides its end.
    EXPECT_TRUE (client->state.jobActive);

    engine.override ("health", reply (200, "{\"status\":\"ok\",\"instanceId\":\"restarted\"}"));
    clock += 1000.0;
    client->runDueWork();
    EXPECT_FALSE (client->state.connected);
    EXPECT_EQ (client->state.jobState, "lost");
    EXPECT_FALSE (client->state.jobActive);
    EXPECT_FALSE (client->generateInFlight);
    EXPECT_TRUE (client->state.profiles.isEmpty());
}

// Results go to the surface that asked for them. The kiln job runs first, so its two results and
// its selection can be seen to survive the LAB job.
TEST_F (EngineClientTest, LabSourceJobsFillOnlyTheLabResults)
{
    connectReady();
    submitAndFinish();
    ASSERT_EQ (client->state.results.size(), 2);
    const auto selected = client->state.selectedId;

    GenerateCommand lab;
    lab.prompt = "Vary it";
    lab.fromLab = true;
    lab.useOptions = true;
    lab.options.operation = "inpaint";
    lab.options.sourceArtifactId = engine.ids[1];
    lab.options.sourceSha256 = engine.ids[1];
    lab.options.sourceDurationSec = 0.1;
    lab.options.startSec = 0.02;
    lab.options.endSec = 0.08;
    // The root note and tempo are set on purpose, to show that an inpaint job drops them to -1 and
    // 0. The region from 0.02 to 0.08 lies inside the 0.1-second source and is kept.
    lab.options.rootMidi = 60;
    lab.options.bpm = 100.0;

    client->generate (lab);
    ASSERT_EQ (client->state.jobState, "queued") << client->state.notice;
    EXPECT_EQ (client->state.jobSurface, "lab");
    EXPECT_EQ (client->state.jobOptions.rootMidi, -1);
    EXPECT_EQ (client->state.jobOptions.bpm, 0.0);
    EXPECT_DOUBLE_EQ (client->state.jobOptions.endSec, 0.08);
    client->pollJob();
    EXPECT_EQ (client->state.labResults.size(), 2);
    EXPECT_EQ (client->state.results.size(), 2);
    EXPECT_EQ (client->state.selectedId, selected);

    // The hook is asked just before sending, and a source that has changed since fails the job
    // with the LAB's wording.
    sourceUnchanged = false;
    client->generate (lab);
    EXPECT_EQ (client->state.jobState, "failed");
    EXPECT_FALSE (client->state.jobActive);
    EXPECT_EQ (client->state.notice, "The LAB clip changed before submission. Try again.");

    sourceUnchanged = true;
    auto kiln = lab;
    kiln.fromLab = false;
    // The hook reports no change this time, so the refusal comes from the upper-case hash, and the
    // notice uses the kiln's wording.
    kiln.options.sourceSha256 = engine.ids[1].toUpperCase();
    client->generate (kiln);
    EXPECT_EQ (client->state.notice, "The source changed before submission. Choose it again.");
    EXPECT_FALSE (client->generateInFlight);
}
