// The engine's HTTP interface over real connections: every route's success and refusal paths.

#include "EngineProcess.h"

#include "base/HexIds.h"
#include "base/JsonWriter.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace tktest;

namespace
{
// Reads the code from the error object of a refusal. The result must hold a response, so a request
// that may fail to connect has to be checked first.
juce::String codeOf (const httplib::Result& result)
{
    return parseJson (result->body)["error"]["code"].toString();
}

/** Downloads an artifact's audio; true when its bytes hash to the id and decode as float stereo 44.1 kHz. */
bool audioMatchesId (const EngineProcess& engine, const juce::String& id, double* durationSec = nullptr)
{
    const auto result = engine.get ("/v1/artifacts/" + id.toStdString() + "/audio");
    // A reply without a Content-Length fails here as well, since the missing header reads as an
    // empty string. A chunked transfer therefore has to be checked by its hash alone.
    if (!result || result->status != 200 ||
        result->get_header_value ("Content-Length") != std::to_string (result->body.size()))
        return false;
    if (tonekiln::sha256Hex (result->body.data(), result->body.size()) != id)
        return false;
    juce::WavAudioFormat wav;
    // The stream reads the body in place without copying it, so the result must outlive the
    // reader. The reader owns the stream, and the final true has the stream deleted if the format
    // is not recognised.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (result->body.data(), result->body.size(), false), true));
    if (reader == nullptr || reader->numChannels != 2 || reader->sampleRate != 44100.0 || reader->bitsPerSample != 32 ||
        !reader->usesFloatingPointData || reader->lengthInSamples <= 0)
        return false;
    // Written only on success, so callers start from 0.0 and see that value after a failure.
    if (durationSec != nullptr)
        *durationSec = (double) reader->lengthInSamples / reader->sampleRate;
    return true;
}

/** Checks the condition every 10 ms until it holds (true) or the time runs out (false). */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    // The condition is tested before the clock, so it runs at least once, and a check that
    // succeeds late still counts as success.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

// Gives an empty string when there is no response, so a comparison with "ok" or "loading" simply
// fails and waitUntil can go on polling.
juce::String healthStatus (const EngineProcess& engine)
{
    const auto result = engine.get ("/v1/health");
    return result ? parseJson (result->body)["status"].toString() : juce::String();
}

// Writes a sine to each channel, the second at twice the frequency of the first, so the channels
// differ. The length is cut to whole frames: 0.4 s gives 17640.
void writeStereoWav (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * 44100.0));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f * (float) (c + 1)));
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the file when it is destroyed, so the WAV is
    // whole once this function returns. At 32 bits the format stores floats.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Gives each test its own folder and a running engine that holds a lease. Members are destroyed in
// reverse order, so the engine goes before the folder it works in. Tests that need other command
// line options reset this engine first and start their own on the same folder.
class EngineContract : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a live
    // engine and a lease.
    void SetUp() override
    {
        engine = std::make_unique<EngineProcess> (folder.path());
        ASSERT_TRUE (engine->running());
        ASSERT_TRUE (engine->takeLease());
    }

    /** A finished text job's first artifact id. */
    juce::String generate (const juce::String& prompt, const juce::var& sampleClass = "kick", double seconds = 0.5)
    {
        // Asks for one variant and leaves the seed void.
        const auto status =
            engine->waitForJob (engine->submit (textRequest (prompt, sampleClass, 1, juce::var(), seconds)));
        return status["artifacts"][0].toString();
    }

    TempFolder folder;
    std::unique_ptr<EngineProcess> engine;
};
} // namespace

// Sends each route without a token, with a wrong one and with one that is nearly right, and
// expects the same refusal throughout.
TEST_F (EngineContract, EveryRouteNeedsTheBearerToken)
{
    // The unknown route is part of the list on purpose: without the token it answers 401, not the
    // 404 it gives to a caller who has one. The DELETE names the lease that is really held.
    const std::pair<const char*, std::string> routes[] = {
        {"GET", "/v1/health"},
        {"GET", "/v1/models"},
        {"POST", "/v1/clients/leases"},
        {"POST", "/v1/jobs"},
        {"GET", "/v1/jobs/job_x"},
        {"GET", "/v1/library"},
        {"POST", "/v1/library/bounce"},
        {"POST", "/_control/faults"},
        {"DELETE", "/v1/clients/leases/" + engine->leaseId.toStdString()},
        {"GET", "/no/such/route"},
    };
    // The last value is the real token with one more character, which a comparison of the
    // beginning alone would accept.
    for (const auto& bearer :
         {std::string(), std::string ("Bearer wrong"), "Bearer " + engine->token.toStdString() + "x"})
    {
        httplib::Headers headers{{"Accept", "application/json"}};
        if (!bearer.empty())
            headers.emplace ("Authorization", bearer);
        for (const auto& [method, path] : routes)
        {
            auto client = engine->client();
            const auto result = std::string (method) == "GET" ? client->Get (path.c_str(), headers)
                                : std::string (method) == "POST"
                                    ? client->Post (path.c_str(), headers, "{}", "application/json")
                                    : client->Delete (path.c_str(), headers);
            // Stops the test when there was no response, because the lines below dereference the
            // result.
            ASSERT_TRUE (result) << path;
            EXPECT_EQ (result->status, 401) << method << " " << path;
            EXPECT_EQ (codeOf (result), "UNAUTHORIZED") << path;
        }
    }
}

TEST_F (EngineContract, HealthAndModelsDescribeAReadyEngine)
{
    const auto health = engine->get ("/v1/health");
    ASSERT_TRUE (health);
    EXPECT_EQ (health->status, 200);
    EXPECT_EQ (health->get_header_value ("Connection"), "close");
    EXPECT_EQ (health->get_header_value ("Content-Length"), std::to_string (health->body.size()));
    const auto body = parseJson (health->body);
    EXPECT_EQ (body["status"].toString(), "ok");
    EXPECT_EQ (body["instanceId"].toString(), engine->instanceId);
    EXPECT_TRUE ((bool) body["capabilities"]["fixedLoopLength"]);
    EXPECT_EQ (body["backends"][1]["adapterId"].toString(), "warm-tape");

    const auto models = parseJson (engine->get ("/v1/models")->body)["models"];
    ASSERT_EQ (models.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        // The type is checked as well, because a var holding the number 1 or the text "true" also
        // converts to true.
        EXPECT_TRUE (models[i]["installed"].isBool() && (bool) models[i]["installed"]);
        EXPECT_TRUE (models[i]["qualified"].isBool() && (bool) models[i]["qualified"]);
    }
    EXPECT_EQ (models[1]["id"].toString(), "small-music");

    // With a valid token the unknown route is told apart from a refused one.
    const auto unknown = engine->get ("/v1/nothing");
    EXPECT_EQ (unknown->status, 404);
    EXPECT_EQ (codeOf (unknown), "NOT_FOUND");
}

TEST_F (EngineContract, LoadingPhaseRefusesWorkUntilReady)
{
    // The phase runs on the engine's own clock from its start. A refusal followed by a "loading"
    // health came inside it; when the engine took longer than the phase to answer, a longer one is tried.
    engine.reset();
    // Each pass allows four times the loading time of the one before, so a slow machine gets up to
    // 16 s to answer inside the phase.
    for (const auto* loadingMs : {"1000", "4000", "16000"})
    {
        EngineProcess loading (folder.path(), {"--loading-ms", loadingMs});
        ASSERT_TRUE (loading.takeLease());
        // Sent before the health check and judged after it; the order matters, because a "loading"
        // read first would not prove that the job arrived in time.
        const auto refused = loading.post ("/v1/jobs", textRequest ("kick", "kick", 1, 1, 0.3));
        // Leaving the pass destroys this engine before the next one starts on the same folder.
        if (healthStatus (loading) != "loading")
            continue;
        EXPECT_EQ (refused->status, 503);
        EXPECT_EQ (codeOf (refused), "BACKEND_UNAVAILABLE");
        EXPECT_TRUE (waitUntil ([&] { return healthStatus (loading) == "ok"; }));
        // The same kind of request that was refused goes through under the same lease, so loading
        // alone was the reason.
        EXPECT_EQ (loading.post ("/v1/jobs", textRequest ("kick", "kick", 1, 1, 0.3))->status, 202);
        return;
    }
    FAIL() << "the engine never answered within its loading phase";
}

// Follows a lease through renewal, replacement and release, and tries each step with wrong
// credentials too. The order counts: the release comes last, as nothing can be renewed after it.
TEST_F (EngineContract, LeasesRenewReplaceAndRelease)
{
    EXPECT_TRUE (tonekiln::isLowerHex (engine->leaseId, 32));
    EXPECT_TRUE (tonekiln::isLowerHex (engine->sessionToken, 64));
    // This is the id the lease was taken with: the heartbeat succeeds with it and is refused for
    // another id below.
    const std::string clientBody = "{\"clientId\":\"0123456789abcdef0123456789abcdef\",\"client\":\"tonekiln\"}";
    const auto heartbeatPath = "/v1/clients/leases/" + engine->leaseId.toStdString() + "/heartbeat";
    EXPECT_EQ (engine->post (heartbeatPath, clientBody)->status, 200);

    const auto otherClient = engine->post (
        heartbeatPath, std::string ("{\"clientId\":\"ffffffffffffffffffffffffffffffff\",\"client\":\"tonekiln\"}"));
    EXPECT_EQ (otherClient->status, 401);
    EXPECT_EQ (codeOf (otherClient), "LEASE_INVALID");
    auto wrongToken = engine->headers();
    // headers() carries no session token, so this adds a wrong one of the right length instead of
    // a second one beside the real one.
    wrongToken.emplace ("X-TK-Session-Token", std::string (64, 'a'));
    EXPECT_EQ (engine->client()->Post (heartbeatPath.c_str(), wrongToken, clientBody, "application/json")->status, 401);
    // The headers still carry the valid lease, but the lease named in the path decides, and an
    // unknown one is 404 rather than 401.
    EXPECT_EQ (engine->post ("/v1/clients/leases/" + std::string (32, 'a') + "/heartbeat", clientBody)->status, 404);
    EXPECT_EQ (
        engine->post ("/v1/clients/leases", std::string ("{\"clientId\":\"ABC\",\"client\":\"tonekiln\"}"), false)
            ->status,
        400);

    // Taking a lease again replaces the client's earlier one. The old id is kept to show that it
    // is then unknown, even though it had not run out.
    const auto oldLease = engine->leaseId;
    ASSERT_TRUE (engine->takeLease());
    EXPECT_NE (engine->leaseId, oldLease);
    EXPECT_EQ (engine->post ("/v1/clients/leases/" + oldLease.toStdString() + "/heartbeat", clientBody)->status, 404);

    // Only the holder of the session token ends a lease; the bearer token alone does not.
    const auto leasePath = "/v1/clients/leases/" + engine->leaseId.toStdString();
    auto withoutToken = engine->headers();
    withoutToken.emplace ("X-TK-Lease-Id", engine->leaseId.toStdString());
    // One request has the lease id but no session token, the other a wrong session token; both
    // must be refused with the same code.
    for (const auto& refused : {withoutToken, wrongToken})
    {
        const auto result = engine->client()->Delete (leasePath.c_str(), refused);
        EXPECT_EQ (result->status, 401);
        EXPECT_EQ (codeOf (result), "LEASE_INVALID");
    }
    EXPECT_EQ (engine->post (leasePath + "/heartbeat", clientBody)->status, 200) << "the lease still stands";

    const auto release = engine->client()->Delete (leasePath.c_str(), engine->headersWithLease());
    EXPECT_EQ (release->status, 204);
    // A 204 has no body, and it must not announce a length either.
    EXPECT_FALSE (release->has_header ("Content-Length"));
    EXPECT_TRUE (release->body.empty());
    // The released lease is gone, so ending it twice is 404 and not a second 204.
    EXPECT_EQ (engine->client()
                   ->Delete (("/v1/clients/leases/" + engine->leaseId).toRawUTF8(), engine->headersWithLease())
                   ->status,
               404);
}

// Lets a short lease run out, checks that both the heartbeat and a submission are refused, and
// then recovers with a new lease on the same engine.
TEST_F (EngineContract, ExpiredLeaseIsRefusedUntilANewOneIsTaken)
{
    engine.reset();
    EngineProcess shortLived (folder.path(), {"--lease-ttl-ms", "300"});
    ASSERT_TRUE (shortLived.takeLease());
    // A guarded route checks the lease without renewing it.
    const auto cancelPath = std::string ("/v1/jobs/job_none/cancel");
    // The job does not exist, so the answer can turn into 410 only because the lease is judged
    // before the job. Polling with heartbeats would not do, as they keep the lease alive.
    ASSERT_TRUE (waitUntil ([&] { return shortLived.post (cancelPath, std::string ("{}"))->status == 410; }));
    const std::string clientBody = "{\"clientId\":\"0123456789abcdef0123456789abcdef\",\"client\":\"tonekiln\"}";
    const auto heartbeat =
        shortLived.post ("/v1/clients/leases/" + shortLived.leaseId.toStdString() + "/heartbeat", clientBody);
    // An expired lease is still recognised and answers 410, unlike a replaced or released one,
    // which answers 404.
    EXPECT_EQ (heartbeat->status, 410);
    EXPECT_EQ (codeOf (heartbeat), "LEASE_EXPIRED");
    EXPECT_EQ (shortLived.post ("/v1/jobs", textRequest ("kick", "kick", 1, 1, 0.3))->status, 410);

    ASSERT_TRUE (shortLived.takeLease());
    EXPECT_EQ (
        shortLived.post ("/v1/clients/leases/" + shortLived.leaseId.toStdString() + "/heartbeat", clientBody)->status,
        200);
    EXPECT_FALSE (shortLived.submit (textRequest ("kick", "kick", 1, 1, 0.3)).isEmpty());
}

TEST_F (EngineContract, LeaseHeadersAreRequiredOnGuardedRoutesOrEverywhereWhenStrict)
{
    // The final false leaves out the lease headers, so the bearer token alone has to be too little
    // for a submission while health still accepts it.
    const auto submit = engine->post ("/v1/jobs", textRequest ("kick", "kick", 1, 1, 0.3), false);
    EXPECT_EQ (submit->status, 401);
    EXPECT_EQ (codeOf (submit), "LEASE_REQUIRED");
    EXPECT_EQ (engine->client()->Get ("/v1/health", engine->headers())->status, 200);

    engine.reset();
    EngineProcess strict (folder.path(), {"--strict-leases"});
    EXPECT_EQ (strict.client()->Get ("/v1/health", strict.headers())->status, 401);
    // Taking a lease has to work without one even in strict mode, or no client could ever begin.
    ASSERT_TRUE (strict.takeLease());
    EXPECT_EQ (strict.get ("/v1/health")->status, 200);
}

// Follows one request from submission to its stored audio, then checks what makes a result
// repeatable and how long a loop comes out.
TEST_F (EngineContract, JobRunsFromQueuedToSucceededWithVerifiedArtifacts)
{
    // The void sample class leaves the choice to the engine, which is checked further down; the
    // request asks for three variants with seed 1234.
    const auto request = textRequest ("A punchy electronic kick with a short deep tail", juce::var(), 3, 1234, 1.0);
    const auto submitted = engine->post ("/v1/jobs", request);
    ASSERT_EQ (submitted->status, 202);
    const auto jobId = parseJson (submitted->body)["jobId"].toString();
    EXPECT_TRUE (jobId.startsWith ("job_") && jobId.length() <= 128);
    EXPECT_EQ (parseJson (engine->post ("/v1/jobs", request)->body)["jobId"].toString(), jobId)
        << "same request id, same job";
    EXPECT_EQ (folder.path().getChildFile ("data/jobs/" + jobId + ".request.json").loadFileAsString(),
               tonekiln::toJsonOneLine (request))
        << "the body is kept beside the job as it arrived";

    const auto status = engine->waitForJob (jobId);
    EXPECT_EQ (status["state"].toString(), "succeeded");
    EXPECT_EQ ((int) status["variantsDone"], 3);
    EXPECT_EQ ((int) status["variantsTotal"], 3);
    ASSERT_EQ (status["artifacts"].size(), 3);
    juce::StringArray ids;
    for (const auto& idValue : *status["artifacts"].getArray())
    {
        const auto id = idValue.toString();
        // Adds an id only if it is new, so two equal variants would leave fewer than three in the
        // list.
        ids.addIfNotAlreadyThere (id);
        const auto record = parseJson (engine->get ("/v1/artifacts/" + id.toStdString())->body);
        EXPECT_EQ (record["artifactId"].toString(), id);
        EXPECT_EQ (record["files"]["final"]["sha256"].toString(), id);
        EXPECT_EQ (record["sampleClass"].toString(), "kick") << "Auto reads the prompt";
        EXPECT_EQ (record["generation"]["backend"].toString(), "sa3");
        // The hash, the format and the announced length are all checked on the downloaded bytes,
        // and the length found there is then compared with the record.
        double seconds = 0.0;
        EXPECT_TRUE (audioMatchesId (*engine, id, &seconds));
        EXPECT_NEAR ((double) record["audio"]["durationSec"], seconds, 1.0e-9);
        EXPECT_GT (seconds, 0.0);
        // The requested second is an upper limit here: a sound may end sooner, but not later.
        EXPECT_LE (seconds, 1.0);
    }
    EXPECT_EQ (ids.size(), 3) << "variants differ";

    // The same locked seed in a new request gives the same sounds.
    auto again = request.clone();
    // The new request id is needed because a repeated one returns the first job instead of running
    // another. clone makes a deep copy, so the first request is not changed.
    again.getDynamicObject()->setProperty ("requestId", tonekiln::newHexId32());
    EXPECT_EQ (engine->waitForJob (engine->submit (again))["artifacts"][0].toString(), ids[0]);

    const auto loop =
        engine->waitForJob (engine->submit (loopRequest ("tight drum loop", "loop_rhythmic", 120.0, 4, 5)));
    double loopSeconds = 0.0;
    EXPECT_TRUE (audioMatchesId (*engine, loop["artifacts"][0].toString(), &loopSeconds));
    // 4 beats at 120 per minute last 4 * 60 / 120 = 2 s, which is 88200 frames. The comparison is
    // exact, because a loop that is one frame off would drift.
    EXPECT_EQ (loopSeconds, 88200.0 / 44100.0);

    // The ids are well formed but unknown, so these are 404 for a missing item, not a refusal of
    // the request.
    EXPECT_EQ (engine->get ("/v1/jobs/job_unknown")->status, 404);
    EXPECT_EQ (engine->get ("/v1/artifacts/" + std::string (64, 'a'))->status, 404);
    EXPECT_EQ (engine->get ("/v1/artifacts/" + std::string (64, 'a') + "/audio")->status, 404);
}

// Changes one field at a time in an otherwise ordinary request, so that each refusal can be put
// down to that field.
TEST_F (EngineContract, SubmissionsOutsideTheRangesAreRefused)
{
    struct Case
    {
        const char* key;
        juce::var value;
        int status;
        const char* code;
    };
    // Several values lie just outside a limit, such as 1001 characters or 5 variants. The status
    // tells the kinds apart: 400 for a malformed or out of range value, 503 for a model or adapter
    // the engine does not have, and 404 for a source id that is well formed but not stored.
    const Case cases[] = {
        {"schema", "other.v1", 400, "INVALID_REQUEST"},
        {"prompt", "   ", 400, "INVALID_REQUEST"},
        {"prompt", juce::String::repeatedString ("a", 1001), 400, "INVALID_REQUEST"},
        {"variants", 5, 400, "INVALID_REQUEST"},
        {"seed", -1, 400, "INVALID_REQUEST"},
        {"sampleClass", "snare", 400, "INVALID_REQUEST"},
        {"durationSec", 0.05, 400, "INVALID_REQUEST"},
        {"durationSec", 120.5, 400, "INVALID_REQUEST"},
        {"loop", true, 400, "INVALID_REQUEST"},
        {"route", "other", 400, "INVALID_REQUEST"},
        {"modelId", "large", 503, "BACKEND_UNAVAILABLE"},
        {"promptTags", juce::JSON::parse ("{\"trackType\":\"podcast\"}"), 400, "INVALID_REQUEST"},
        {"model", juce::JSON::parse ("{\"adapterId\":\"nope\",\"strength\":1}"), 503, "BACKEND_UNAVAILABLE"},
        {"model", juce::JSON::parse ("{\"adapterId\":null,\"strength\":3}"), 400, "INVALID_REQUEST"},
        {"output", juce::JSON::parse ("{\"sampleRate\":48000,\"bitDepth\":\"f32\",\"channels\":2}"), 400,
         "INVALID_REQUEST"},
        {"audioInput",
         juce::JSON::parse ("{\"mode\":\"variation\",\"artifactId\":\"" + juce::String::repeatedString ("a", 64) +
                            "\",\"amount\":0.5}"),
         404, "NOT_FOUND"},
        {"audioInput", juce::JSON::parse ("{\"mode\":\"variation\",\"path\":\"relative.wav\",\"amount\":0.5}"), 400,
         "INVALID_REQUEST"},
        {"audioInput", juce::JSON::parse ("{\"mode\":\"variation\",\"path\":\"/dev/null\",\"amount\":0.5}"), 400,
         "INVALID_REQUEST"},
        {"audioInput", juce::JSON::parse ("{\"mode\":\"inpaint\",\"path\":\"/x.wav\",\"startSec\":2,\"endSec\":1}"),
         400, "INVALID_REQUEST"},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, so the change made for the last one does not stay in it.
        auto request = textRequest ("a soft pad", "pad", 1, 1, 1.0);
        request.getDynamicObject()->setProperty (c.key, c.value);
        const auto result = engine->post ("/v1/jobs", request);
        ASSERT_TRUE (result);
        EXPECT_EQ (result->status, c.status) << c.key << " " << juce::JSON::toString (c.value, true);
        EXPECT_EQ (codeOf (result), c.code) << c.key;
    }

    EXPECT_EQ (codeOf (engine->post ("/v1/jobs", std::string ("{not json"))), "INVALID_REQUEST");
    // One byte over 4 MiB. The answer is 413 although the spaces are no valid JSON either, so the
    // size is what gets judged.
    const auto tooBig = engine->post ("/v1/jobs", std::string (4 * 1024 * 1024 + 1, ' '));
    ASSERT_TRUE (tooBig);
    EXPECT_EQ (tooBig->status, 413);
    EXPECT_EQ (codeOf (tooBig), "INVALID_REQUEST");
}

// Needs a job that is still running while two more requests arrive, hence the slowed engine.
TEST_F (EngineContract, FullQueueRefusesAndCancelEndsAJobWithoutACancellingState)
{
    engine.reset();
    // With a capacity of 1 the first job alone fills the queue. Four variants delayed by 300 ms
    // each keep it busy for about 1.2 s, which is the time the refused submission and the cancel
    // have to arrive in.
    EngineProcess slow (folder.path(), {"--queue-capacity", "1", "--variant-delay-ms", "300"});
    ASSERT_TRUE (slow.takeLease());
    const auto jobId = slow.submit (textRequest ("a metallic hit", "metallic_fx", 4, 9, 0.3));
    ASSERT_FALSE (jobId.isEmpty());
    const auto full = slow.post ("/v1/jobs", textRequest ("another", "pad", 1, 1, 0.3));
    EXPECT_EQ (full->status, 503);
    EXPECT_EQ (codeOf (full), "QUEUE_FULL");

    const auto cancelled = slow.post ("/v1/jobs/" + jobId.toStdString() + "/cancel", std::string ("{}"));
    EXPECT_EQ (cancelled->status, 200);
    juce::StringArray states;
    // Collects the states seen while polling, so that a passing "cancelling" would be noticed and
    // not just the final state.
    const auto status = slow.waitForJob (jobId, &states);
    EXPECT_EQ (status["state"].toString(), "cancelled");
    // Fewer than 4 shows that the cancel stopped the work and did not merely rename a finished
    // job.
    EXPECT_LT ((int) status["variantsDone"], 4);
    EXPECT_FALSE (states.contains ("cancelling"));
    // Cancelling a job that has already ended is accepted, while an unknown job stays 404.
    EXPECT_EQ (slow.post ("/v1/jobs/" + jobId.toStdString() + "/cancel", std::string ("{}"))->status, 200)
        << "idempotent";
    EXPECT_EQ (slow.post ("/v1/jobs/job_nope/cancel", std::string ("{}"))->status, 404);
}

TEST_F (EngineContract, KeepListsTheSoundInTheLibrary)
{
    const auto id = generate ("deep kick");
    ASSERT_TRUE (tonekiln::isSha256Hex (id));
    // A finished sound is stored but not listed until it is kept.
    EXPECT_EQ (parseJson (engine->get ("/v1/library")->body)["items"].size(), 0);

    const auto path = "/v1/artifacts/" + id.toStdString() + "/feedback";
    // Well-formed JSON with a decision the route does not take gets its own error code, and the
    // sound stays unlisted.
    const auto other = engine->post (path, std::string ("{\"decision\":\"discard\"}"));
    EXPECT_EQ (other->status, 400);
    EXPECT_EQ (codeOf (other), "INVALID_FEEDBACK");
    EXPECT_EQ (engine->post (path, std::string ("{\"decision\":\"keep\"}"))->status, 204);
    EXPECT_EQ (engine->post (path, std::string ("{\"decision\":\"keep\"}"))->status, 204) << "already kept";
    EXPECT_EQ (
        engine->post ("/v1/artifacts/" + std::string (64, 'b') + "/feedback", std::string ("{\"decision\":\"keep\"}"))
            ->status,
        404);

    const auto items = parseJson (engine->get ("/v1/library")->body)["items"];
    // Keeping twice must not list the sound twice.
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0]["artifactId"].toString(), id);
    EXPECT_EQ (items[0]["feedback"]["decision"].toString(), "keep");
    // The decision has to show in the artifact's own record as well as in the library's list.
    EXPECT_EQ (parseJson (engine->get ("/v1/artifacts/" + id.toStdString())->body)["feedback"]["decision"].toString(),
               "keep");
}

// Hands the engine a rendered file by its path and expects it back as a kept artifact, then
// repeats the request and finally names a file that does not exist.
TEST_F (EngineContract, BounceStoresTheRenderAndIsIdempotent)
{
    const auto render = folder.child ("render.wav");
    writeStereoWav (render, 0.4);
    juce::MemoryBlock bytes;
    render.loadFileAsData (bytes);
    // The expected id is the hash of the file as it lies on disk, so the engine has to store the
    // bytes unchanged rather than encode them again.
    const auto expectedId = tonekiln::sha256Hex (bytes.getData(), bytes.getSize());

    auto bounce = juce::JSON::parse (
        R"({"schema":"tonekiln.bounce_request.v1","requestId":"lab-0123456789ab-bounce","path":")" +
        render.getFullPathName() +
        R"(","keep":true,"lineage":{"kind":"lab_bounce","projectId":"p","projectRevision":3,"sources":[{"artifactId":null}]},"name":"Untitled_r12"})");
    const auto stored = engine->post ("/v1/library/bounce", bounce);
    ASSERT_EQ (stored->status, 201);
    const auto record = parseJson (stored->body);
    EXPECT_EQ (record["artifactId"].toString(), expectedId);
    EXPECT_EQ (record["naming"]["suggestedName"].toString(), "Untitled_r12");
    EXPECT_TRUE (audioMatchesId (*engine, expectedId));
    EXPECT_EQ (parseJson (engine->get ("/v1/library")->body)["items"][0]["artifactId"].toString(), expectedId);
    // The same request id is sent again and must answer with the same artifact instead of an
    // error.
    EXPECT_EQ (parseJson (engine->post ("/v1/library/bounce", bounce)->body)["artifactId"].toString(), expectedId);

    // A new request id makes this a request of its own; with the old one the engine could answer
    // from the bounce it already has.
    bounce.getDynamicObject()->setProperty ("requestId", "lab-000000000000-bounce");
    bounce.getDynamicObject()->setProperty ("path", folder.child ("missing.wav").getFullPathName());
    const auto refused = engine->post ("/v1/library/bounce", bounce);
    EXPECT_EQ (refused->status, 400);
    EXPECT_FALSE (parseJson (refused->body)["error"]["message"].toString().isEmpty())
        << "the message is shown to the user";
}

// Writes one kept and one unkept sound, ends the engine and reads both back through a second one
// on the same folder.
TEST_F (EngineContract, StoreSurvivesARestart)
{
    const auto id = generate ("bright pluck", "pluck");
    ASSERT_EQ (engine->post ("/v1/artifacts/" + id.toStdString() + "/feedback", std::string ("{\"decision\":\"keep\"}"))
                   ->status,
               204);
    const auto unkept = generate ("short laser zap", "laser_zap");
    const auto oldInstance = engine->instanceId;
    // The first engine has to be gone before another opens the folder. Its instance id was copied
    // above because it goes with it.
    engine.reset();

    EngineProcess restarted (folder.path());
    ASSERT_TRUE (restarted.running());
    // The instance id belongs to a run and not to the store, so a client can notice the restart by
    // it.
    EXPECT_NE (restarted.instanceId, oldInstance);
    EXPECT_TRUE (audioMatchesId (restarted, id));
    // The unkept sound outlives the restart too, but the library goes on listing just the kept
    // one.
    EXPECT_TRUE (audioMatchesId (restarted, unkept));
    const auto items = parseJson (restarted.get ("/v1/library")->body)["items"];
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0]["artifactId"].toString(), id);
}

// Renders from a stored artifact and from a file, and judges each result by its length, which
// shows whether the source was kept whole or extended.
TEST_F (EngineContract, SourceOperationsRenderFromTheSource)
{
    const auto source = generate ("soft pad", "pad", 1.0);
    // The length is measured rather than taken as 1.0, since a sound may come out shorter than
    // requested.
    double sourceSeconds = 0.0;
    ASSERT_TRUE (audioMatchesId (*engine, source, &sourceSeconds));

    // Uses EXPECT throughout, because ASSERT returns without a value and cannot be used in a
    // lambda that returns a length. After a failure the caller sees 0.0.
    const auto lengthOf = [&] (const juce::var& request)
    {
        const auto status = engine->waitForJob (engine->submit (request));
        double seconds = 0.0;
        EXPECT_EQ (status["state"].toString(), "succeeded");
        EXPECT_TRUE (audioMatchesId (*engine, status["artifacts"][0].toString(), &seconds));
        return seconds;
    };
    // A frame lasts about 22.7 microseconds, so a tolerance of one microsecond demands the same
    // number of frames as the source.
    EXPECT_NEAR (lengthOf (sourceRequest ("pad", source, false, "variation", false, 0.3, 0.0)), sourceSeconds, 1.0e-6);
    EXPECT_NEAR (lengthOf (sourceRequest ("pad", source, false, "inpaint", false, 0.2, 0.5)), sourceSeconds, 1.0e-6);
    // The region starts where the source ends and runs to 2.5 s, so the result is longer than the
    // source. The tolerance of 0.0001 s allows for about four frames of rounding.
    EXPECT_NEAR (lengthOf (sourceRequest ("pad", source, false, "inpaint", true, sourceSeconds, 2.5)), 2.5, 1.0e-4);

    const auto wav = folder.child ("source.wav");
    writeStereoWav (wav, 0.6);
    // The file is 0.6 s long and the region runs from 0.4 to 0.9 s, across its end, so the result
    // has to grow to 0.9 s.
    EXPECT_NEAR (lengthOf (sourceRequest ("tone", wav.getFullPathName(), true, "inpaint", false, 0.4, 0.9)), 0.9,
                 1.0e-4);
}

// Each fault is injected and then used up by the request that follows it. The order matters,
// because a fault left over would spoil a later step on the same route.
TEST_F (EngineContract, InjectedFaultsMisbehaveForTheNextRequestsOnly)
{
    const auto id = generate ("kick");
    const auto audioPath = "/v1/artifacts/" + id.toStdString() + "/audio";

    // With a count of 2 the third request is answered normally again; the faults below give no
    // count and are spent on one request.
    ASSERT_TRUE (
        engine->inject (R"({"route":"health","status":500,"error":{"code":"INTERNAL","message":"x"},"count":2})"));
    EXPECT_EQ (engine->get ("/v1/health")->status, 500);
    EXPECT_EQ (engine->get ("/v1/health")->status, 500);
    EXPECT_EQ (engine->get ("/v1/health")->status, 200);

    // This fault replaces single fields of the real answer instead of the answer as a whole.
    ASSERT_TRUE (engine->inject (
        R"({"route":"health","set":{"instanceId":"other","status":"error","error":{"code":"ENGINE_FILES_MISSING","message":"m"}}})"));
    const auto patched = parseJson (engine->get ("/v1/health")->body);
    EXPECT_EQ (patched["instanceId"].toString(), "other");
    EXPECT_EQ (patched["error"]["code"].toString(), "ENGINE_FILES_MISSING");

    ASSERT_TRUE (engine->inject (R"({"route":"artifacts.audio","corrupt":true})"));
    const auto corrupt = engine->get (audioPath);
    EXPECT_EQ (corrupt->status, 200);
    // The status is still 200, so comparing the hash with the id is what gives the damage away.
    EXPECT_NE (tonekiln::sha256Hex (corrupt->body.data(), corrupt->body.size()), id);

    ASSERT_TRUE (engine->inject (R"({"route":"artifacts.audio","transfer":"truncate"})"));
    // The client reports a body that ends early as a failed request, so there is no status to look
    // at.
    EXPECT_FALSE (engine->get (audioPath)) << "the body stops short of its Content-Length";

    ASSERT_TRUE (engine->inject (R"({"route":"artifacts.audio","transfer":"chunked"})"));
    const auto chunked = engine->get (audioPath);
    EXPECT_FALSE (chunked->has_header ("Content-Length"));
    // The content is intact and only the length is missing, which is why the hash is compared
    // directly: audioMatchesId insists on the header.
    EXPECT_EQ (tonekiln::sha256Hex (chunked->body.data(), chunked->body.size()), id);

    ASSERT_TRUE (engine->inject (R"({"route":"artifacts.audio","transfer":"zero-length"})"));
    const auto empty = engine->get (audioPath);
    EXPECT_EQ (empty->get_header_value ("Content-Length"), "0");

    // 4194305 is one byte over 4 MiB, which lets a client's limit on reply sizes be tested.
    ASSERT_TRUE (engine->inject (R"({"route":"library","padTo":4194305})"));
    EXPECT_EQ (engine->get ("/v1/library")->body.size(), 4194305u);

    ASSERT_TRUE (engine->inject (R"({"route":"library.bounce","status":404,"body":""})"));
    const auto bare = engine->post ("/v1/library/bounce", std::string ("{}"));
    EXPECT_EQ (bare->status, 404);
    EXPECT_TRUE (bare->body.empty());

    ASSERT_TRUE (engine->inject (R"({"route":"models","status":302,"location":"http://127.0.0.1:1/"})"));
    EXPECT_EQ (engine->get ("/v1/models")->status, 302);

    // Two faults wait at once here, and the submission does not use up the one meant for polling,
    // because each belongs to its route.
    ASSERT_TRUE (engine->inject (R"({"route":"jobs.poll","set":{"state":"cancelling"}})"));
    ASSERT_TRUE (engine->inject (R"({"route":"jobs.submit","jobError":{"code":"GPU_OUT_OF_MEMORY","message":"m"}})"));
    const auto failing = engine->submit (textRequest ("kick", "kick", 1, 1, 0.3));
    // The first poll shows the patched state and spends the fault, so waitForJob then sees how the
    // job really ended.
    EXPECT_EQ (parseJson (engine->get ("/v1/jobs/" + failing.toStdString())->body)["state"].toString(), "cancelling");
    const auto failed = engine->waitForJob (failing);
    EXPECT_EQ (failed["state"].toString(), "failed");
    EXPECT_EQ (failed["error"]["code"].toString(), "GPU_OUT_OF_MEMORY");

    // The sound itself is made wrong here, not its transfer, so its id is the true hash of an
    // unusable file and just the format check can refuse it.
    ASSERT_TRUE (engine->inject (R"({"route":"jobs.submit","threeChannel":true})"));
    const auto threeChannel =
        engine->waitForJob (engine->submit (textRequest ("kick", "kick", 1, 2, 0.3)))["artifacts"][0].toString();
    const auto wide = engine->get ("/v1/artifacts/" + threeChannel.toStdString() + "/audio");
    EXPECT_EQ (tonekiln::sha256Hex (wide->body.data(), wide->body.size()), threeChannel) << "the hash still matches";
    EXPECT_FALSE (audioMatchesId (*engine, threeChannel)) << "but it is not stereo";

    // The lease is lost from here on, so the steps below use routes that do not ask for one.
    ASSERT_TRUE (engine->inject (R"({"route":"leases.heartbeat","expireLeases":true})"));
    EXPECT_EQ (engine
                   ->post ("/v1/clients/leases/" + engine->leaseId.toStdString() + "/heartbeat",
                           std::string ("{\"clientId\":\"0123456789abcdef0123456789abcdef\",\"client\":\"tonekiln\"}"))
                   ->status,
               410);

    // An unknown route name is refused at once, so a misspelt fault cannot go unnoticed.
    EXPECT_FALSE (engine->inject (R"({"route":"nowhere"})"));

    // A delayed request waits while later ones are answered, until the engine stops.
    ASSERT_TRUE (engine->inject (R"({"route":"models","delayMs":600000})"));
    std::atomic<bool> delayedEnded{false};
    std::thread delayed (
        [&]
        {
            // Runs on a thread of its own because the call does not return until the engine stops
            // or the client gives up.
            engine->client (600)->Get ("/v1/models", engine->headers());
            delayedEnded = true;
        });
    // Lists the faults still waiting. The request below must not be sent before this is empty, or
    // it would take the delay itself and the wrong request would hang.
    const auto faultsLeft = [&] { return parseJson (engine->get ("/_control/faults")->body)["faults"].size(); };
    EXPECT_TRUE (waitUntil ([&] { return faultsLeft() == 0; })) << "the delayed request took its fault";
    EXPECT_EQ (engine->get ("/v1/models")->status, 200);
    EXPECT_FALSE (delayedEnded);
    // Stopping the engine ends the delayed connection, which lets the thread finish. It has to be
    // joined before the flag it writes goes out of scope.
    engine->stop();
    delayed.join();
}

TEST_F (EngineContract, IdleEngineExitsOnlyWhenAskedAndOnlyWithoutLeases)
{
    engine.reset();
    // The lease lasts 600 s, so it cannot run out by itself while the first check waits for 2.5 s,
    // more than twice the idle time.
    EngineProcess idle (folder.path(), {"--idle-exit-sec", "1", "--lease-ttl-ms", "600000"});
    ASSERT_TRUE (idle.takeLease());
    // Only an exit is seen, so the check waits for well over the idle time: a slower machine can
    // make it pass wrongly, never fail wrongly.
    EXPECT_FALSE (idle.exitsWithin (2500)) << "a live lease keeps it up";
    // Injecting the fault does not yet end the lease; the heartbeat after it sets it off. The idle
    // time can then run, since no live lease is left.
    ASSERT_TRUE (idle.inject (R"({"route":"leases.heartbeat","expireLeases":true})"));
    idle.post ("/v1/clients/leases/" + idle.leaseId.toStdString() + "/heartbeat",
               std::string ("{\"clientId\":\"0123456789abcdef0123456789abcdef\",\"client\":\"tonekiln\"}"));
    EXPECT_TRUE (idle.exitsWithin (60000)) << "an expired lease lets it go";
}

TEST_F (EngineContract, TheApplicationsHttpStackIsServed)
{
    // JUCE's WebInputStream (libcurl) as the application drives it: posted bodies, custom verbs,
    // no redirects, status judged after connecting, the length of the audio known up front.
    const auto base = "http://127.0.0.1:" + juce::String (engine->port);
    // Each pair starts with a line break so that it can be appended directly to the headers
    // already there.
    const auto lease = "\r\nX-TK-Lease-Id: " + engine->leaseId + "\r\nX-TK-Session-Token: " + engine->sessionToken;
    struct Reply
    {
        int status;
        juce::String body;
        juce::int64 length;
    };
    // Makes one request the way the application does: a body turns it into a POST, an empty one
    // leaves a GET, and a verb, when given, replaces either.
    const auto call = [&] (const juce::String& path, const juce::String& verb, const juce::String& body)
    {
        auto url = juce::URL (base + path);
        if (body.isNotEmpty())
            url = url.withPOSTData (body);
        juce::String headers = "Accept: application/json";
        if (body.isNotEmpty())
            headers << "\r\nContent-Type: application/json";
        headers << "\r\nAuthorization: Bearer " << engine->token << lease;
        juce::WebInputStream stream (url, body.isNotEmpty());
        stream.withExtraHeaders (headers).withConnectionTimeout (3000).withNumRedirectsToFollow (0);
        if (verb.isNotEmpty())
            stream.withCustomRequestCommand (verb);
        stream.connect (nullptr);
        // The length is taken before the body is read, so it comes from the headers and not from
        // counting bytes.
        Reply reply{stream.getStatusCode(), {}, stream.getTotalLength()};
        juce::MemoryBlock block;
        // The cap is 4 MiB and one byte, so a longer reply is cut off there and can still be told
        // from one of exactly 4 MiB.
        stream.readIntoMemoryBlock (block, 4194305);
        reply.body = block.toString();
        return reply;
    };

    EXPECT_EQ (call ("/v1/health", {}, {}).status, 200);
    const auto id = generate ("snappy perc", "perc_hit", 0.3);
    const auto audio = call ("/v1/artifacts/" + id + "/audio", {}, {});
    EXPECT_EQ (audio.status, 200);
    // A plain WAV header takes 44 bytes, so more than that means there is sound behind it. An
    // unknown length would be -1 and fail here.
    EXPECT_GT (audio.length, 44);
    EXPECT_EQ (call ("/v1/artifacts/" + id + "/feedback", {}, "{\"decision\":\"keep\"}").status, 204);
    EXPECT_EQ (call ("/v1/jobs/job_none/cancel", {}, "{}").status, 404);
    // Comes last because it ends the lease that the calls above present.
    EXPECT_EQ (call ("/v1/clients/leases/" + engine->leaseId, "DELETE", {}).status, 204);
}
