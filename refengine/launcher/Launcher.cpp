/*
 * Finds a running engine or starts one, and returns an exit code with one line of JSON. Under a
 * per-user lock, runLauncher reads the discovery record and asks the engine it names for its
 * health; if that fails, startEngine spawns a new one. The engine passes its port, token and
 * instance id through a hand-off file, and the discovery record is written only once it answers.
 * The lock wait and the start share one deadline.
 */
#include "refengine/launcher/Launcher.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "refengine/engine/ApiReply.h"
#include "refengine/engine/ArtifactRecord.h"
#include "refengine/engine/EnginePaths.h"
#include "refengine/engine/PrivateFile.h"
#include "refengine/engine/SecretTokens.h"
#include "refengine/launcher/DetachedSpawn.h"
#include "refengine/launcher/DiscoveryRecord.h"
#include "refengine/launcher/LauncherFaults.h"

#include <httplib.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tonekiln::refengine
{
namespace
{
using Clock = std::chrono::steady_clock;

// The client kills the launcher at 60 s; everything here ends well before.
constexpr auto overallLimit = std::chrono::seconds (45);

LauncherOutcome failure (const juce::String& code, const juce::String& message, int exitCode = 1)
{
    return {exitCode, errorLine (code, message)};
}

/** True when the engine of the record answers health with its token and instance id. */
bool engineAnswers (const DiscoveryRecord& record)
{
    // Short timeouts, so a record left by an engine that has stopped costs little of the
    // launcher's time.
    httplib::Client client ("127.0.0.1", record.port);
    client.set_connection_timeout (1, 0);
    client.set_read_timeout (2, 0);
    const httplib::Headers headers{{"Authorization", ("Bearer " + record.token).toStdString()},
                                   {"Accept", "application/json"}};
    const auto result = client.Get ("/v1/health", headers);
    if (!result)
        return false;
    const auto reply = tonekiln::parseJson (juce::String::fromUTF8 (result->body.c_str()));
    // Under the strict lease policy health needs a lease the launcher never holds; a refusal for the
    // lease alone still shows that the engine accepted this record's token.
    if (result->status == 401)
        return reply["error"]["code"].toString() == "LEASE_REQUIRED";
    // The instance id must match too, since the port may by now belong to another process.
    return result->status == 200 && reply["instanceId"].toString() == record.instanceId;
}

/** The per-user lock; -1 when it could not be taken in time. */
int takeLock (const juce::File& folder, Clock::time_point deadline)
{
    const int fd = ::open (folder.getChildFile ("launcher.lock").getFullPathName().toRawUTF8(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Polls without blocking, because a blocking flock could not respect the deadline. The lock
    // belongs to the open descriptor, so closing it, or the launcher ending, releases it.
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (Clock::now() >= deadline)
        {
            ::close (fd);
            return -1;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
    }
    return fd;
}

juce::File engineExecutable()
{
    char path[4096];
    // readlink adds no terminating zero, so one byte of the buffer is kept back for it. On failure
    // the empty File returned leads to ENGINE_FILES_MISSING in startEngine.
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length <= 0)
        return {};
    path[length] = 0;
    return juce::File (juce::String::fromUTF8 (path)).getSiblingFile ("tk-refengine");
}

/** Starts an engine and waits for its hand-off and its first health answer. */
LauncherOutcome startEngine (const juce::File& folder, const juce::File& discovery, Clock::time_point deadline)
{
    const auto engine = engineExecutable();
    if (!engine.existsAsFile() || ::access (engine.getFullPathName().toRawUTF8(), X_OK) != 0)
        return failure ("ENGINE_FILES_MISSING", "The engine program tk-refengine is not beside the launcher.");

    // A random name for each start keeps a file left by an earlier engine from being read as this
    // one's answer.
    const auto handoff = folder.getChildFile ("handoff-" + randomHex (8) + ".json");
    const auto pid =
        spawnDetached (engine.getFullPathName().toStdString(), {"--handoff", handoff.getFullPathName().toStdString()},
                       folder.getChildFile ("engine.log").getFullPathName().toStdString());
    if (pid <= 0)
        return failure ("ENGINE_START_FAILED", "The engine process could not be created.");

    DiscoveryRecord record;
    // engineGone is set after a failed read and acted on only after one more read. An engine that
    // writes its hand-off, perhaps an error, and exits between the two is thus still heard.
    for (bool engineGone = false;; engineGone = !processAlive (pid))
    {
        juce::MemoryBlock bytes;
        juce::var handed;
        // A file that is absent or does not yet parse just means another round.
        if (readFileCapped (handoff, 16384, bytes) && tonekiln::parseJson (bytes.toString(), handed).wasOk() &&
            handed.isObject())
        {
            // The hand-off holds the token, so it is removed as soon as it has been read.
            handoff.deleteFile();
            if (handed["error"].isObject())
                return failure (handed["error"]["code"].toString(), handed["error"]["message"].toString());
            record.port = handed["port"];
            record.token = handed["token"].toString();
            record.instanceId = handed["instanceId"].toString();
            // The pid comes from the spawn, not from the hand-off.
            record.pid = pid;
            break;
        }
        if (engineGone)
            return failure ("ENGINE_START_FAILED", "The engine stopped before it was listening.");
        if (Clock::now() >= deadline)
        {
            ::kill (pid, SIGTERM);
            return failure ("ENGINE_START_TIMEOUT", "The engine did not start listening in time.");
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // A hand-off does not yet prove that requests are served, so health is polled until it
    // succeeds, the process ends or time runs out.
    while (!engineAnswers (record))
    {
        if (!processAlive (pid))
            return failure ("ENGINE_START_FAILED", "The engine stopped before it answered.");
        if (Clock::now() >= deadline)
        {
            ::kill (pid, SIGTERM);
            return failure ("ENGINE_START_TIMEOUT", "The engine did not answer in time.");
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    record.startedAt = utcTimestamp();
    // Written last, so a client that finds the new record finds an engine that has already
    // answered. If writing fails the engine is told to stop, since no record would lead a client
    // to it.
    if (const auto written = writePrivateFile (discovery, toJsonOneLine (discoveryJson (record)) + "\n"); !written.ok)
    {
        ::kill (pid, SIGTERM);
        return failure ("ENGINE_START_FAILED", "The discovery record could not be written: " + written.error);
    }
    return {0, successLine (discovery.getFullPathName())};
}
} // namespace

juce::String successLine (const juce::String& discoveryPath, int protocolVersion)
{
    return toJsonOneLine (object ({{"protocolVersion", protocolVersion}, {"discovery", discoveryPath}})) + "\n";
}

juce::String errorLine (const juce::String& code, const juce::String& message)
{
    return toJsonOneLine (object ({{"protocolVersion", 1}, {"error", errorBody (code, message)["error"]}})) + "\n";
}

LauncherOutcome runLauncher (const juce::StringArray& arguments)
{
    // Taken first, so all waiting counts against the same 45 s: 30 s spent on the lock leave about
    // 15 s for the start.
    const auto deadline = Clock::now() + overallLimit;
    if (arguments.size() != 3 || arguments[0] != "start" || arguments[1] != "--client" ||
        !isLowerHex (arguments[2], 32))
        return failure ("INVALID_ARGUMENTS", "Usage: tk-launcher start --client <32 lower-case hex digits>.", 2);

    juce::String fault;
    // Exit code 2 marks a wrong call or setting; the other failures made here use 1.
    if (!readLauncherFault (fault))
        return failure ("INVALID_ARGUMENTS", "TK_REFENGINE_LAUNCHER_FAULT names no known fault.", 2);
    if (isEarlyFault (fault))
        return runEarlyFault (fault);

    const auto folder = discoveryFolder();
    if (folder == juce::File() || !createPrivateFolder (folder))
        return failure ("ENGINE_START_FAILED",
                        "No per-user folder for the discovery record (set HOME or TK_ENGINE_DISCOVERY_DIR).");

    // Held from reading the record until the new one is written. Without it two launchers could
    // both find no engine and each start one; now the second finds the first one's record.
    const int lock = takeLock (folder, deadline);
    if (lock < 0)
        return failure ("LOCK_TIMEOUT", "Another launcher held the lock for too long.");

    const auto discovery = folder.getChildFile ("discovery.json");
    LauncherOutcome outcome;
    const auto existing = readDiscoveryRecord (discovery);
    // A record whose engine does not answer is treated like a missing one, and a successful start
    // replaces it.
    if (existing && engineAnswers (*existing))
        outcome = {0, successLine (discovery.getFullPathName())};
    else
        outcome = startEngine (folder, discovery, deadline);
    ::close (lock);

    // A reply fault applies only to a success, so a real failure is reported unchanged.
    if (outcome.exitCode != 0 || fault.isEmpty())
        return outcome;
    return applyReplyFault (fault, discovery);
}
} // namespace tonekiln::refengine
