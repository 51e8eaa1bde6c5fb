#pragma once

// One reply of the engine's HTTP interface, before it is written: a status with a JSON body, a
// raw body, a file (the audio) or nothing.

#include "base/JsonWriter.h"

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
struct ApiReply
{
    int status = 200;
    juce::var json;  // the body when it is JSON
    std::string raw; // the body otherwise
    juce::String contentType = "application/json";
    juce::File file; // streamed as the body when set
    juce::int64 fileSize = 0;
    juce::StringPairArray headers;

    bool hasJson() const noexcept { return json.isObject() || json.isArray(); }
};

inline ApiReply jsonReply (int status, const juce::var& body)
{
    ApiReply reply;
    reply.status = status;
    reply.json = body;
    return reply;
}

inline juce::var errorBody (const juce::String& code, const juce::String& message)
{
    auto* error = new juce::DynamicObject();
    error->setProperty ("code", code);
    error->setProperty ("message", message);
    auto* body = new juce::DynamicObject();
    body->setProperty ("error", juce::var (error));
    return body;
}

/** `{"error":{"code":…,"message":…}}` with the status. */
inline ApiReply errorReply (int status, const juce::String& code, const juce::String& message)
{
    return jsonReply (status, errorBody (code, message));
}

/** A reply without a body (204). */
inline ApiReply emptyReply (int status)
{
    ApiReply reply;
    reply.status = status;
    reply.contentType = {};
    return reply;
}

/** A JSON object built from key/value pairs, in order. */
inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        result->setProperty (key, value);
    return result;
}
} // namespace tonekiln::refengine
