/*
 * Turns an engine reply into one sentence for the user. The code in the JSON body is matched
 * against a fixed set, and without a match the HTTP status picks one of two general sentences. An
 * error object found inside another reply is wrapped in a reply of its own, so it takes the same
 * path.
 */
#include "engine/EngineErrorText.h"

#include "base/JsonReader.h"
#include "base/JsonWriter.h"

namespace tonekiln
{
juce::String engineErrorCode (const HttpResponse& response)
{
    const auto error = tonekiln::parseJson (response.body).getProperty ("error", {});
    const auto code = error.getProperty ("code", {});
    // A code that is not text, such as the number 7, counts as no code.
    return code.isString() ? code.toString() : juce::String();
}

juce::String engineErrorText (const HttpResponse& response)
{
    const auto code = engineErrorCode (response);

    if (code == "INVALID_REQUEST" || code == "INVALID_FEEDBACK")
        return "These settings could not be accepted. Check the source, region and generation controls.";
    if (code == "QUEUE_FULL")
        return "The sound engine queue is full. Wait for the current work to finish.";
    if (code == "GPU_OUT_OF_MEMORY")
        return "There is not enough memory for this generation. Close other heavy applications and try again.";
    if (code == "ENGINE_FILES_MISSING")
        return "Sound engine files are missing. Repair the installation.";
    if (code == "ENGINE_LOAD_FAILED" || code == "BACKEND_UNAVAILABLE")
        return "The sound engine could not become ready. Reconnect or repair the installation.";
    if (code == "NOT_FOUND")
        return "That sound or job is no longer available.";
    if (code == "ARTIFACT_RETAINED")
        return "This sound is already retained.";

    // Status 0 stands for a request that got no HTTP answer. The 503 given by
    // engineErrorObjectText() therefore keeps an unknown code from reading as a connection
    // failure.
    return response.status != 0 ? "The sound engine request failed. Reconnect and try again."
                                : "Sound engine connection failed.";
}

juce::String engineErrorObjectText (const juce::var& errorObject)
{
    juce::var body (new juce::DynamicObject());
    body.getDynamicObject()->setProperty ("error", errorObject);
    return engineErrorText (HttpResponse{503, toJsonOneLine (body)});
}
} // namespace tonekiln
