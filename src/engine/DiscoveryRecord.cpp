/*
 * Turns a small JSON file into the engine's loopback address, token and instance id. The values
 * are written only after every field has passed, so a refused record leaves the caller's earlier
 * values untouched.
 */
#include "engine/DiscoveryRecord.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"

namespace tonekiln
{
namespace
{
bool isInteger (const juce::var& v)
{
    return v.isInt() || v.isInt64();
}
} // namespace

bool readDiscoveryRecord (const juce::File& file, DiscoveryValues& values, juce::String& error)
{
    error.clear();

    juce::MemoryBlock bytes;
    // The read is capped at 16384 bytes as well as checked by size, and an empty result is refused
    // before parsing.
    if (!file.existsAsFile() || file.getSize() <= 0 || !readFileCapped (file, 16384, bytes) || bytes.isEmpty())
    {
        error = "Discovery file missing or invalid.";
        return false;
    }

    const auto record = tonekiln::parseJson (bytes.toString());
    const auto schema = record.getProperty ("schemaVersion", {});
    const auto port = record.getProperty ("port", {});
    const auto token = record.getProperty ("token", {});
    const auto instance = record.getProperty ("instanceId", {});

    // Types are tested before the casts because a var would convert a string such as "8080" to a
    // number. A line break in the token would end the HTTP header that carries it.
    const bool accepted = record.isObject() && isInteger (schema) && (juce::int64) schema == 1 && isInteger (port) &&
                          (juce::int64) port >= 1 && (juce::int64) port <= 65535 && token.isString() &&
                          token.toString().isNotEmpty() && !token.toString().containsAnyOf ("\r\n") &&
                          instance.isString() && instance.toString().isNotEmpty();
    if (!accepted)
    {
        error = "Discovery record rejected.";
        return false;
    }

    values.baseAddress = "http://127.0.0.1:" + juce::String ((int) port);
    values.token = token.toString();
    values.instanceId = instance.toString();
    return true;
}
} // namespace tonekiln
