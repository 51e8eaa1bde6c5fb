/*
 * Turns the discovery file into a checked record and a record back into JSON. A file that is
 * absent, too large, malformed or out of range gives no record, so the caller handles them alike.
 */
#include "refengine/launcher/DiscoveryRecord.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonValues.h"
#include "refengine/engine/ApiReply.h"

namespace tonekiln::refengine
{
std::optional<DiscoveryRecord> readDiscoveryRecord (const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::var parsed;
    if (!readFileCapped (file, 16384, bytes) || bytes.getSize() == 0 ||
        !tonekiln::parseJson (bytes.toString(), parsed).wasOk())
        return std::nullopt;
    const auto port = parsed["port"];
    const auto token = parsed["token"].toString();
    DiscoveryRecord record;
    record.port = (int) port;
    record.token = token;
    record.instanceId = parsed["instanceId"].toString();
    // The pid and start time are informative: neither is checked below, and an absent pid reads as
    // 0.
    record.pid = jsonToInt (parsed.getProperty ("pid", 0));
    record.startedAt = parsed["startedAt"].toString();
    // The isInt tests refuse a port written as the string "8080", which the cast above would
    // accept. Line breaks in the token are refused because it is sent in an HTTP header, which a
    // line break would end.
    if (!parsed.isObject() || !parsed["schemaVersion"].isInt() || (int) parsed["schemaVersion"] != 1 || !port.isInt() ||
        record.port < 1 || record.port > 65535 || token.isEmpty() || token.containsAnyOf ("\r\n") ||
        record.instanceId.isEmpty())
        return std::nullopt;
    return record;
}

juce::var discoveryJson (const DiscoveryRecord& record)
{
    return object ({{"schemaVersion", 1},
                    {"port", record.port},
                    {"token", record.token},
                    {"instanceId", record.instanceId},
                    {"pid", record.pid},
                    {"startedAt", record.startedAt}});
}
} // namespace tonekiln::refengine
