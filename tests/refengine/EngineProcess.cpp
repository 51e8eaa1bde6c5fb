#include "EngineProcess.h"

#include "base/HexIds.h"
#include "base/JsonWriter.h"
#include "base/SpawnArguments.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tktest
{
juce::File refengineBinary()
{
    return juce::File (TK_REFENGINE_BINARY_DIR).getChildFile ("tk-refengine");
}
juce::File launcherBinary()
{
    return juce::File (TK_REFENGINE_BINARY_DIR).getChildFile ("tk-launcher");
}

EngineProcess::EngineProcess (const juce::File& folder, const juce::StringArray& extra)
{
    const auto handoff = folder.getChildFile ("handoff.json");
    // A handoff file left by an earlier engine in the same folder would satisfy the poll below at
    // once and yield an old port and token.
    handoff.deleteFile();
    juce::StringArray all{refengineBinary().getFullPathName(),
                          "--handoff",
                          handoff.getFullPathName(),
                          "--data-dir",
                          folder.getChildFile ("data").getFullPathName(),
                          "--loading-ms",
                          "0",
                          "--variant-delay-ms",
                          "0",
                          "--faults"};
    all.addArray (extra);
    const tonekiln::SpawnArguments arguments (all);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto log = folder.getChildFile ("engine.log").getFullPathName().toStdString();
    // Only descriptor 2 is redirected. Appending keeps the messages of an earlier engine started
    // in the same folder.
    posix_spawn_file_actions_addopen (&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // posix_spawn returns an error number instead of setting errno, and pid has no defined value
    // after a failure. Setting it to -1 skips the poll below and turns stop() into a no-op.
    if (posix_spawn (&pid, arguments.program(), &actions, nullptr, arguments.argv(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);

    // Up to 1000 tries 10 ms apart, so about ten seconds. If no record appears, port stays 0 and
    // running() is false even though the child may exist; stop() still ends it.
    for (int i = 0; i < 1000 && pid > 0; ++i)
    {
        const auto record = juce::JSON::parse (handoff);
        // A file that is absent or only half written doesn't parse to an object, so the loop
        // simply tries again.
        if (record.isObject())
        {
            port = record["port"];
            token = record["token"].toString();
            instanceId = record["instanceId"].toString();
            break;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

EngineProcess::~EngineProcess()
{
    stop();
}

void EngineProcess::stop()
{
    // The guard matters because -1 has a special meaning to both calls below: kill would signal
    // every process it may reach, and waitpid would reap an arbitrary child.
    if (pid <= 0)
        return;
    ::kill (pid, SIGTERM);
    // Blocks until the engine has ended, which also reaps it so that no zombie remains.
    int status = 0;
    ::waitpid (pid, &status, 0);
    // Makes a second call, such as the destructor's after an explicit stop(), return at once.
    pid = -1;
}

// Checks first and then sleeps, in steps of 10 ms. With 25 it checks at 0, 10 and 20 and gives up
// after about 30 ms.
bool EngineProcess::exitsWithin (int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10)
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. A return equal to pid means
        // it has been reaped, so pid must be cleared or stop() would signal a number the system
        // may have reused.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}

// Every get() and post() builds its own client here, so requests share no connection or client
// state.
std::unique_ptr<httplib::Client> EngineProcess::client (int readTimeoutSec) const
{
    auto result = std::make_unique<httplib::Client> ("127.0.0.1", port);
    result->set_connection_timeout (2, 0);
    result->set_read_timeout (readTimeoutSec, 0);
    // Bodies stay exactly as the server sent them, even when they arrive with a content encoding.
    result->set_decompress (false);
    return result;
}

httplib::Headers EngineProcess::headers() const
{
    return {{"Accept", "application/json"}, {"Authorization", ("Bearer " + token).toStdString()}};
}

// Before takeLease() succeeds both values are empty strings, yet the two headers are still added.
httplib::Headers EngineProcess::headersWithLease() const
{
    auto result = headers();
    result.emplace ("X-TK-Lease-Id", leaseId.toStdString());
    result.emplace ("X-TK-Session-Token", sessionToken.toStdString());
    return result;
}

bool EngineProcess::takeLease (const juce::String& clientId)
{
    // The body is joined by hand, so clientId must contain nothing that needs JSON escaping. It
    // goes out without lease headers because this call is what obtains them.
    const auto result =
        post ("/v1/clients/leases", "{\"clientId\":\"" + clientId.toStdString() + "\",\"client\":\"tonekiln\"}", false);
    // The result is false when no response arrived at all, so it must be tested before status is
    // read. On failure, credentials from an earlier lease stay as they were.
    if (!result || result->status != 201)
        return false;
    const auto body = parseJson (result->body);
    leaseId = body["leaseId"].toString();
    sessionToken = body["sessionToken"].toString();
    return true;
}

httplib::Result EngineProcess::get (const std::string& path) const
{
    return client()->Get (path.c_str(), headersWithLease());
}

httplib::Result EngineProcess::post (const std::string& path, const juce::var& body, bool withLease) const
{
    return post (path, tonekiln::toJsonOneLine (body).toStdString(), withLease);
}

httplib::Result EngineProcess::post (const std::string& path, const std::string& body, bool withLease) const
{
    return client()->Post (path.c_str(), withLease ? headersWithLease() : headers(), body, "application/json");
}

bool EngineProcess::inject (const juce::String& faultJson) const
{
    const auto result = post ("/_control/faults", faultJson.toStdString(), false);
    return result && result->status == 200;
}

juce::String EngineProcess::submit (const juce::var& request) const
{
    // Sent with the lease headers, since withLease defaults to true.
    const auto result = post ("/v1/jobs", request);
    return result && result->status == 202 ? parseJson (result->body)["jobId"].toString() : juce::String();
}

// A failed request gives a void var, while running out of tries gives the last unfinished status,
// so callers should check "state" rather than assume the job ended.
juce::var EngineProcess::waitForJob (const juce::String& jobId, juce::StringArray* statesSeen) const
{
    juce::var status;
    for (int i = 0; i < 2000; ++i)
    {
        const auto result = get ("/v1/jobs/" + jobId.toStdString());
        if (!result || result->status != 200)
            return {};
        status = parseJson (result->body);
        // Collects distinct states in the order first seen. A state shorter than the gap between
        // two polls can be missed.
        if (statesSeen != nullptr)
            statesSeen->addIfNotAlreadyThere (status["state"].toString());
        if (juce::StringArray{"succeeded", "failed", "cancelled"}.contains (status["state"].toString()))
            return status;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return status;
}

// Text that isn't valid JSON gives a void var; looking up a key in that gives another void var, so
// callers read empty strings instead of crashing.
juce::var parseJson (const std::string& body)
{
    return juce::JSON::parse (juce::String::fromUTF8 (body.data(), (int) body.size()));
}

namespace
{
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    // The returned var takes a counted reference to the object. Copies of the var share that
    // object, which is what lets calls nest and lets the builders below edit a request in place.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        object->setProperty (key, value);
    return object;
}

juce::var baseRequest (const juce::String& prompt, const juce::var& sampleClass, int variants, const juce::var& seed)
{
    // Each call gets a new requestId, so two otherwise equal requests still differ. A void
    // juce::var() is written as null, which keeps the key present.
    return makeObject ({{"schema", "tonekiln.generation_request.v1"},
                        {"requestId", tonekiln::newHexId32()},
                        {"prompt", prompt},
                        {"sampleClass", sampleClass},
                        {"variants", variants},
                        {"seed", seed},
                        {"root", juce::var()},
                        {"tempo", juce::var()},
                        {"loop", false},
                        {"route", "neural"},
                        {"model", makeObject ({{"adapterId", juce::var()}, {"strength", 0.0}})},
                        {"output", makeObject ({{"sampleRate", 44100}, {"bitDepth", "f32"}, {"channels", 2}})},
                        {"postprocess", makeObject ({{"trim", true},
                                                     {"fade", true},
                                                     {"normalize", "peak"},
                                                     {"pitchCorrect", false},
                                                     {"loopRepair", false}})}});
}
} // namespace

juce::var textRequest (const juce::String& prompt, const juce::var& sampleClass, int variants, const juce::var& seed,
                       double durationSec)
{
    auto request = baseRequest (prompt, sampleClass, variants, seed);
    request.getDynamicObject()->setProperty ("durationSec", durationSec);
    return request;
}

juce::var loopRequest (const juce::String& prompt, const juce::String& sampleClass, double bpm, int beats,
                       const juce::var& seed)
{
    auto request = baseRequest (prompt, sampleClass, 1, seed);
    auto* object = request.getDynamicObject();
    object->setProperty ("tempo", makeObject ({{"bpm", bpm}, {"beats", beats}}));
    object->setProperty ("loop", true);
    // Replaces the whole postprocess object from baseRequest, so every key wanted for loops has to
    // be listed again here.
    object->setProperty ("postprocess", makeObject ({{"trim", false},
                                                     {"fade", true},
                                                     {"normalize", "peak"},
                                                     {"pitchCorrect", false},
                                                     {"loopRepair", true},
                                                     {"fixedLoopLength", true}}));
    // For example, 8 beats at 120 bpm give 8 * 60.0 / 120 = 4 seconds. bpm must not be 0.
    object->setProperty ("durationSec", beats * 60.0 / bpm);
    return request;
}

// The meaning of a and b depends on mode: for "variation" a is the amount and b is ignored;
// otherwise they are the start and end in seconds. No durationSec is set.
juce::var sourceRequest (const juce::String& prompt, const juce::String& artifactIdOrPath, bool isPath,
                         const juce::String& mode, bool continuation, double a, double b)
{
    auto request = baseRequest (prompt, juce::var(), 1, 7);
    auto* input = new juce::DynamicObject();
    input->setProperty ("mode", mode);
    input->setProperty (isPath ? "path" : "artifactId", artifactIdOrPath);
    if (continuation)
        input->setProperty ("operation", "continue");
    if (mode == "variation")
        input->setProperty ("amount", a);
    else
    {
        input->setProperty ("startSec", a);
        input->setProperty ("endSec", b);
    }
    request.getDynamicObject()->setProperty ("audioInput", juce::var (input));
    // The lookup yields a var that shares the nested object, so this changes the request itself
    // and leaves the other postprocess keys alone.
    request["postprocess"].getDynamicObject()->setProperty ("trim", false);
    return request;
}
} // namespace tktest
