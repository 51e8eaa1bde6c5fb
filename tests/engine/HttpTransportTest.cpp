/*
 * Exercises the HTTP calls and the verified audio download against a server on the loopback
 * address. A shared fixture registers routes that answer well, too long, cut short, slowly or not
 * until released, then points an endpoint at the server; the tests call through that endpoint and
 * compare status, body, error sentence and the files left on disk. Handlers run on the server's
 * threads and use the fixture's audio blocks and events, so those must outlive the server. A
 * status of 0 stands for a request that brought no complete reply.
 */
#include "engine/HttpTransport.h"
#include "LoopbackServer.h"
#include "base/AtomicFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tonekiln;

namespace
{
// Body text given with status 0 once a reply has begun but cannot be taken whole: too long, cut
// short or past its deadline.
const char* const interrupted = "Response exceeded limit or was interrupted.";

class HttpTransport : public ::testing::Test
{
protected:
    // Routes go in before the server starts, and the base is read after it, when the port is
    // known. The endpoint has to strip the slash added to the base, or each path would follow a
    // double slash.
    void SetUp() override
    {
        auto& s = server.server();
        s.Get ("/v1/missing",
               [] (const httplib::Request&, httplib::Response& r)
               {
                   r.status = 404;
                   r.set_content ("{\"error\":{\"code\":\"NOT_FOUND\"}}", "application/json");
               });
        // The target route answers 404, so a client that followed the redirect would show 404
        // instead of this 302.
        s.Get ("/v1/redirect",
               [] (const httplib::Request&, httplib::Response& r)
               {
                   r.status = 302;
                   r.set_header ("Location", "/v1/missing");
                   r.set_content ("moved", "text/plain");
               });
        // A body exactly at the limit must pass; the next route sends one byte more and must fail,
        // which pins the boundary.
        s.Get ("/v1/exact", [] (const httplib::Request&, httplib::Response& r)
               { r.set_content (std::string ((size_t) maximumReplyBytes, 'a'), "text/plain"); });
        s.Get ("/v1/over", [] (const httplib::Request&, httplib::Response& r)
               { r.set_content (std::string ((size_t) maximumReplyBytes + 1, 'a'), "text/plain"); });
        s.Get ("/v1/cut",
               [] (const httplib::Request&, httplib::Response& r)
               {
                   // Announces 1000 bytes but delivers 10: the first call, at offset 0, writes
                   // them, and the second, at offset 10, returns false, which makes the server
                   // drop the connection 990 bytes short.
                   r.set_content_provider (1000, "text/plain",
                                           [] (size_t offset, size_t, httplib::DataSink& sink)
                                           {
                                               if (offset == 0)
                                                   sink.write ("0123456789", 10);
                                               return offset == 0;
                                           });
               });
        s.Get ("/v1/held",
               [this] (const httplib::Request&, httplib::Response& r)
               {
                   heldArrived.signal();
                   replied = !heldRelease.wait (60000);
                   r.set_content ("{}", "application/json");
               });
        s.Post ("/v1/echo",
                [] (const httplib::Request& q, httplib::Response& r)
                {
                    r.status = 201;
                    r.set_content (q.method + "|" + q.get_header_value ("Content-Type") + "|" +
                                       q.get_header_value ("Authorization") + "|" + q.get_header_value ("Accept") +
                                       "|" + q.body,
                                   "text/plain");
                });
        s.Delete ("/v1/echo", [] (const httplib::Request& q, httplib::Response& r) { r.status = 204; });
        s.Get ("/v1/audio/good", [this] (const httplib::Request&, httplib::Response& r) { serve (r, wav); });
        s.Get ("/v1/audio/three", [this] (const httplib::Request&, httplib::Response& r) { serve (r, threeChannels); });
        s.Get ("/v1/audio/error", [] (const httplib::Request&, httplib::Response& r) { r.status = 500; });
        // The whole file is sent under status 206, so the status alone is the reason for refusal.
        s.Get ("/v1/audio/partial",
               [this] (const httplib::Request&, httplib::Response& r)
               {
                   r.status = 206;
                   serve (r, wav);
               });
        // A chunked reply carries no Content-Length, so the complete and correct bytes come
        // without an announced size.
        s.Get ("/v1/audio/chunked",
               [this] (const httplib::Request&, httplib::Response& r)
               {
                   r.set_chunked_content_provider ("audio/wav",
                                                   [this] (size_t offset, httplib::DataSink& sink)
                                                   {
                                                       sink.write (static_cast<const char*> (wav.getData()),
                                                                   wav.getSize());
                                                       sink.done();
                                                       return true;
                                                   });
               });
        s.Get ("/v1/audio/truncated",
               [this] (const httplib::Request&, httplib::Response& r)
               {
                   r.set_content_provider (wav.getSize(), "audio/wav",
                                           [this] (size_t offset, size_t, httplib::DataSink& sink)
                                           {
                                               if (offset == 0)
                                                   sink.write (static_cast<const char*> (wav.getData()),
                                                               wav.getSize() / 2);
                                               return offset == 0;
                                           });
               });
        s.Get ("/v1/trickle", [] (const httplib::Request&, httplib::Response& r)
               { trickle (r, std::string (4000, 'a'), "application/json"); });
        s.Get ("/v1/audio/trickle", [this] (const httplib::Request&, httplib::Response& r)
               { trickle (r, std::string (static_cast<const char*> (wav.getData()), wav.getSize()), "audio/wav"); });
        server.start();
        endpoint.setBase (server.base() + "/", "secret");
    }

    // Wakes a "/v1/held" handler left waiting by a client that gave up, so that it need not sit
    // out its minute. This runs before the members are destroyed, while the event still exists.
    ~HttpTransport() override { heldRelease.signal(); }

    static void serve (httplib::Response& r, const juce::MemoryBlock& bytes)
    {
        r.set_content (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), "audio/wav");
    }

    /** Sends the bytes 64 at a time every 20 ms, 3200 bytes a second: above the transport's stall
        limit, so only an overall deadline ends the transfer before it completes. */
    static void trickle (httplib::Response& r, std::string bytes, const char* type)
    {
        // The provider is called with a growing offset until all bytes are out: 4000 bytes take 63
        // calls, about 1.26 seconds, the last one sending the remaining 32. The bytes are captured
        // by value because the lambda runs after this function has returned.
        r.set_content_provider (bytes.size(), type,
                                [bytes] (size_t offset, size_t, httplib::DataSink& sink)
                                {
                                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                                    return sink.write (bytes.data() + offset,
                                                       std::min<size_t> (64, bytes.size() - offset));
                                });
    }

    // "/v1/held" tells when a request has arrived and answers once the test releases it; replied is
    // set only when it answers unreleased, after a minute.
    juce::WaitableEvent heldArrived, heldRelease;
    // Atomic because a server thread writes it and the test thread reads it.
    std::atomic<bool> replied{false};
    juce::MemoryBlock wav = tktest::makeWav (2, 2000);
    juce::MemoryBlock threeChannels = tktest::makeWav (3, 500);
    juce::String id = tktest::sha256Of (wav);
    // Declared after the events and audio blocks, so it is destroyed before them and they are
    // still there for its handlers.
    tktest::LoopbackServer server;
    HttpEndpoint endpoint;
    tktest::TempFolder folder;
};
} // namespace

TEST_F (HttpTransport, StatusesComeBackUnchanged)
{
    const auto missing = httpGet (endpoint, "/v1/missing", 3000);
    EXPECT_EQ (missing.status, 404);
    EXPECT_EQ (missing.body, "{\"error\":{\"code\":\"NOT_FOUND\"}}");

    const auto redirect = httpGet (endpoint, "/v1/redirect", 3000);
    EXPECT_EQ (redirect.status, 302);
    EXPECT_EQ (redirect.body, "moved");

    // The accented letter must travel as the two UTF-8 bytes c3 a9, not as an escape, and the
    // token given in SetUp must arrive as the bearer value.
    auto body = juce::JSON::parse (juce::String::fromUTF8 ("{\"a\":1,\"z\":\"\xc3\xa9\"}"));
    const auto echo = httpPost (endpoint, "POST", "/v1/echo", body, 3000);
    EXPECT_EQ (echo.status, 201);
    EXPECT_EQ (echo.body, juce::String::fromUTF8 (
                              "POST|application/json|Bearer secret|application/json|{\"a\":1,\"z\":\"\xc3\xa9\"}"));

    // An empty var as the body still goes out as an empty JSON object.
    EXPECT_EQ (httpPost (endpoint, "POST", "/v1/echo", {}, 3000).body,
               "POST|application/json|Bearer secret|application/json|{}");
    EXPECT_EQ (httpDelete (endpoint, "/v1/echo", 1000).status, 204);
}

TEST_F (HttpTransport, ReplyLimitAndBrokenReplies)
{
    const auto exact = httpGet (endpoint, "/v1/exact", 3000, maximumReplyBytes);
    EXPECT_EQ (exact.status, 200);
    EXPECT_EQ (exact.body.length(), maximumReplyBytes);

    const auto over = httpGet (endpoint, "/v1/over", 3000);
    EXPECT_EQ (over.status, 0);
    EXPECT_EQ (over.body, interrupted);

    const auto cut = httpGet (endpoint, "/v1/cut", 3000);
    EXPECT_EQ (cut.status, 0);
    EXPECT_EQ (cut.body, interrupted);

    // The handler waits far longer than the 1000 ms allowed, so no reply begins and the body stays
    // empty, unlike the interrupted replies above.
    const auto held = httpGet (endpoint, "/v1/held", 1000);
    EXPECT_EQ (held.status, 0);
    EXPECT_TRUE (held.body.isEmpty());

    int closedPort = 0;
    {
        // Started and destroyed just to learn a port that nothing listens on any more, so that the
        // next connection is refused.
        tktest::LoopbackServer gone;
        gone.start();
        closedPort = gone.port();
    }
    const auto refused =
        httpGet (HttpEndpoint ("http://127.0.0.1:" + juce::String (closedPort), "t"), "/v1/health", 1000);
    EXPECT_EQ (refused.status, 0);
    EXPECT_TRUE (refused.body.isEmpty());
}

TEST_F (HttpTransport, ATricklingServerIsCutOffAtTheOverallDeadline)
{
    // The bodies take more than a second to arrive; the deadlines are a fraction of that.
    const auto reply = httpGet (endpoint, "/v1/trickle", 200, 1000);
    EXPECT_EQ (reply.status, 0);
    EXPECT_EQ (reply.body, interrupted);

    const auto cache = folder.child ("cache");
    const auto target = cache.getChildFile (id + ".wav");
    tktest::writeText (target, "older");
    juce::String error;
    EXPECT_FALSE (downloadArtifactAudio (endpoint, "/v1/audio/trickle", target, id, error, nullptr, 200));
    EXPECT_EQ (error, "Audio integrity, WAV decode or cache write failed.");
    EXPECT_EQ (target.loadFileAsString(), "older");
    EXPECT_EQ (cache.findChildFiles (juce::File::findFiles, false, "*.part").size(), 0);

    // A deadline grows with what the call fetches: the Library listing, an announced audio length.
    EXPECT_EQ (transferDeadlineMs (3000, recordReplyBytes), 4000);
    // The allowance for size is added to the base: 1000 ms for recordReplyBytes above, 16000 ms
    // here, and 1024000 ms for the audio limit below.
    EXPECT_EQ (transferDeadlineMs (3000, maximumReplyBytes), 19000);
    EXPECT_EQ (transferDeadlineMs (15000, maximumAudioBytes), 1039000);
}

TEST_F (HttpTransport, DownloadStoresOnlyVerifiedAudio)
{
    const auto target = folder.child ("cache").getChildFile (id + ".wav");
    juce::String error;
    ASSERT_TRUE (downloadArtifactAudio (endpoint, "/v1/audio/good", target, id, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    juce::MemoryBlock stored;
    target.loadFileAsData (stored);
    EXPECT_EQ (stored, wav);
}

TEST_F (HttpTransport, ADownloadTheDiskDidNotConfirmIsStoredWithAWarning)
{
    const auto target = folder.child ("cache").getChildFile (id + ".wav");
    juce::String error, warning = "earlier";
    // Makes only the folder sync step fail. The stored bytes are still complete, so the call
    // succeeds and reports its doubt through the warning.
    setFileWriteFault ([] (FileWriteStep s) { return s == FileWriteStep::syncFolder; });
    const bool stored = downloadArtifactAudio (endpoint, "/v1/audio/good", target, id, error, &warning);
    // The hook is global and ASSERT_TRUE leaves the test on failure, so it is removed before the
    // first check; otherwise it would stay in place for later tests.
    setFileWriteFault (nullptr);

    ASSERT_TRUE (stored) << error;
    EXPECT_EQ (warning, "The sound was downloaded, but the system could not confirm it is on disk; a power loss could "
                        "still lose it.");
    juce::MemoryBlock bytes;
    target.loadFileAsData (bytes);
    EXPECT_EQ (bytes, wav);
    // Without the fault, the same download must clear the old warning.
    ASSERT_TRUE (downloadArtifactAudio (endpoint, "/v1/audio/good", target, id, error, &warning));
    EXPECT_TRUE (warning.isEmpty());
}

TEST_F (HttpTransport, FailedDownloadsKeepTheOlderFileAndLeaveNoPart)
{
    const auto cache = folder.child ("cache");
    const auto target = cache.getChildFile (id + ".wav");
    tktest::writeText (target, "older");

    struct Case
    {
        const char* path;
        juce::String expected;
        const char* sentence;
    };
    // The second hash swaps three digits for "../" and keeps the length of 64, so only its
    // characters are wrong. The three-channel file comes with its true hash, so the hash
    // comparison passes and the WAV check has to refuse it.
    const std::vector<Case> cases{
        {"/v1/audio/good", id.toUpperCase(), "Missing content hash."},
        {"/v1/audio/good", "../" + id.substring (3), "Missing content hash."},
        {"/v1/audio/good", juce::String::repeatedString ("0", 64),
         "Audio integrity, WAV decode or cache write failed."},
        {"/v1/audio/three", tktest::sha256Of (threeChannels), "Audio integrity, WAV decode or cache write failed."},
        {"/v1/audio/truncated", id, "Audio integrity, WAV decode or cache write failed."},
        {"/v1/audio/chunked", id, "Invalid audio content length."},
        {"/v1/audio/error", id, "Audio download failed."},
        {"/v1/audio/partial", id, "Audio download failed."},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (downloadArtifactAudio (endpoint, c.path, target, c.expected, error)) << c.path;
        EXPECT_EQ (error, c.sentence) << c.path;
        EXPECT_EQ (target.loadFileAsString(), "older") << c.path;
        EXPECT_EQ (cache.findChildFiles (juce::File::findFiles, false, "*.part").size(), 0) << c.path;
    }

    // A plain file stands where a folder is needed, so the cache folder below it cannot be
    // created.
    const auto blocked = folder.child ("file");
    tktest::writeText (blocked, "x");
    juce::String error;
    EXPECT_FALSE (
        downloadArtifactAudio (endpoint, "/v1/audio/good", blocked.getChildFile ("cache/" + id + ".wav"), id, error));
    EXPECT_EQ (error, "Cannot create audio cache.");
}

TEST_F (HttpTransport, AbortStopsTheRequestUnderWayAndEveryLaterOne)
{
    HttpAbort abort;
    endpoint.setAbort (&abort);
    // Aborts from a second thread, and only after the request has reached the handler, so that a
    // request under way is stopped and not one yet to start.
    std::thread stopper (
        [this, &abort]
        {
            heldArrived.wait (60000);
            abort.abort();
        });
    // The timeout of 120 seconds exceeds the handler's minute: were the abort ignored, the server
    // would answer first and replied would be true.
    const auto held = httpGet (endpoint, "/v1/held", 120000);
    stopper.join();
    EXPECT_EQ (held.status, 0);
    EXPECT_FALSE (replied) << "the request ended before the server answered";
    heldRelease.signal();

    // The abort stays in force for new requests until reset is called; after that the same call
    // gets its 404.
    EXPECT_EQ (httpGet (endpoint, "/v1/missing", 3000).status, 0);
    juce::String error;
    EXPECT_FALSE (downloadArtifactAudio (endpoint, "/v1/audio/good", folder.child (id + ".wav"), id, error));
    EXPECT_EQ (error, "Audio download failed.");

    abort.reset();
    EXPECT_EQ (httpGet (endpoint, "/v1/missing", 3000).status, 404);
}
