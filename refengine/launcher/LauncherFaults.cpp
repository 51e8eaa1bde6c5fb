/*
 * Turns a fault name from an environment variable into a deliberately bad launcher result. The
 * name is read and checked against one list first. An early fault needs no discovery record and
 * gives the whole outcome by itself. The others need the path of a finished record and change the
 * exit code, the text around the reply line, or a damaged copy of the record that the reply then
 * points to.
 */
#include "refengine/launcher/LauncherFaults.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "refengine/engine/PrivateFile.h"

#include <thread>

namespace tonekiln::refengine
{
const juce::StringArray& launcherFaultNames()
{
    // A name added here also needs a branch below. Without one it gets the plain success reply,
    // or, if it starts with "discovery-", a reply naming an unaltered copy of the record.
    static const juce::StringArray names{"hang",
                                         "fail",
                                         "exit-nonzero",
                                         "error-object",
                                         "protocol-2",
                                         "oversize",
                                         "no-json",
                                         "relative-discovery",
                                         "progress",
                                         "discovery-missing",
                                         "discovery-empty",
                                         "discovery-oversize",
                                         "discovery-port-zero",
                                         "discovery-port-65536",
                                         "discovery-port-text",
                                         "discovery-token-lf",
                                         "discovery-empty-instance",
                                         "discovery-schema-2"};
    return names;
}

bool readLauncherFault (juce::String& fault)
{
    // The value is stored before it is checked, so on false the caller still holds the unknown
    // name.
    fault = environmentValue ("TK_REFENGINE_LAUNCHER_FAULT");
    return fault.isEmpty() || launcherFaultNames().contains (fault);
}

bool isEarlyFault (const juce::String& fault)
{
    return fault == "hang" || fault == "fail";
}

LauncherOutcome runEarlyFault (const juce::String& fault)
{
    // After its 120 seconds the hang falls through to the same failure as "fail", with exit code
    // 1.
    if (fault == "hang")
        std::this_thread::sleep_for (std::chrono::seconds (120));
    return {1, errorLine ("ENGINE_START_FAILED", "The launcher was told to fail.")};
}

LauncherOutcome applyReplyFault (const juce::String& fault, const juce::File& discovery)
{
    const auto path = discovery.getFullPathName();
    if (fault == "exit-nonzero")
        return {3, successLine (path)};
    // This reply holds a discovery and an error at once, with exit code 0. JSON::toString quotes
    // and escapes the path, so a backslash in it cannot break the hand-built text.
    if (fault == "error-object")
        return {0, toJsonOneLine (tonekiln::parseJson (
                       "{\"protocolVersion\":1,\"discovery\":" + juce::JSON::toString (path) +
                       ",\"error\":{\"code\":\"ENGINE_START_FAILED\",\"message\":\"Told to fail.\"}}")) +
                       "\n"};
    if (fault == "protocol-2")
        return {0, successLine (path, 2)};
    // The filler is 24 characters repeated 700 times, so 16800 characters come before a valid
    // reply line.
    if (fault == "oversize")
        return {0, juce::String::repeatedString ("starting the engine ...\n", 700) + successLine (path)};
    if (fault == "no-json")
        return {0, "engine started\n"};
    if (fault == "relative-discovery")
        return {0, successLine (discovery.getFileName())};
    // The valid reply is neither first nor last: two plain lines precede it and a line of broken
    // JSON follows.
    if (fault == "progress")
        return {0, "checking the engine\nstarting the engine\n" + successLine (path) + "{broken\n"};
    // An empty name, meaning no fault, also leaves here with the normal reply.
    if (!fault.startsWith ("discovery-"))
        return {0, successLine (path)};

    // A broken record beside the good one, so the good one stays usable afterwards.
    const auto broken = discovery.getSiblingFile ("discovery-fault.json");
    if (fault == "discovery-missing")
    {
        // A file left by an earlier fault would make the path exist, so it is removed.
        broken.deleteFile();
        return {0, successLine (broken.getFullPathName())};
    }
    juce::MemoryBlock bytes;
    juce::var record;
    readFileCapped (discovery, 16384, bytes);
    tonekiln::parseJson (bytes.toString(), record);
    // The pointer refers into the record, so the changes below show up when the record is
    // serialised. It is null if no JSON object was parsed, and the copy is then written empty.
    auto* object = record.getDynamicObject();
    juce::String text;
    if (object == nullptr || fault == "discovery-empty")
        text = {};
    else
    {
        // Ports 0 and 65536 lie just outside 1 to 65535. The text variant keeps the digits and
        // changes only the type, so 5000 becomes "5000".
        if (fault == "discovery-port-zero")
            object->setProperty ("port", 0);
        else if (fault == "discovery-port-65536")
            object->setProperty ("port", 65536);
        else if (fault == "discovery-port-text")
            object->setProperty ("port", object->getProperty ("port").toString());
        else if (fault == "discovery-token-lf")
            object->setProperty ("token", object->getProperty ("token").toString() + "\n");
        else if (fault == "discovery-empty-instance")
            object->setProperty ("instanceId", "");
        else if (fault == "discovery-schema-2")
            object->setProperty ("schemaVersion", 2);
        text = toJsonOneLine (record);
        // One character more than the 16384 cap used for reading above. Trailing spaces keep the
        // JSON itself valid.
        if (fault == "discovery-oversize")
            text = text.paddedRight (' ', 16385);
    }
    writePrivateFile (broken, text);
    return {0, successLine (broken.getFullPathName())};
}
} // namespace tonekiln::refengine
