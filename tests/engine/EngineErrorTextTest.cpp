/*
 * Checks that engineErrorText turns an HTTP reply into user-facing text by reading the error code
 * in its JSON body, with one fallback sentence for unrecognised replies and another for status 0.
 */
#include "engine/EngineErrorText.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (EngineErrorText, CodesAndFallbacks)
{
    // The code is spliced into the JSON unescaped, so it must not contain quotes or backslashes.
    // No expected text below repeats the engine's own message field.
    const auto reply = [] (int status, const juce::String& code) {
        return HttpResponse{status, "{\"error\":{\"code\":\"" + code + "\",\"message\":\"m\"}}"};
    };

    // Matching is case-sensitive: NOT_FOUND has its own sentence, while not_found gets the
    // fallback, as does LEASE_EXPIRED.
    const std::vector<std::pair<juce::String, juce::String>> table{
        {"INVALID_REQUEST", "These settings could not be accepted. Check the source, region and generation controls."},
        {"INVALID_FEEDBACK", "These settings could not be accepted. Check the source, region and generation controls."},
        {"QUEUE_FULL", "The sound engine queue is full. Wait for the current work to finish."},
        {"GPU_OUT_OF_MEMORY",
         "There is not enough memory for this generation. Close other heavy applications and try again."},
        {"ENGINE_FILES_MISSING", "Sound engine files are missing. Repair the installation."},
        {"ENGINE_LOAD_FAILED", "The sound engine could not become ready. Reconnect or repair the installation."},
        {"BACKEND_UNAVAILABLE", "The sound engine could not become ready. Reconnect or repair the installation."},
        {"NOT_FOUND", "That sound or job is no longer available."},
        {"ARTIFACT_RETAINED", "This sound is already retained."},
        {"not_found", "The sound engine request failed. Reconnect and try again."},
        {"LEASE_EXPIRED", "The sound engine request failed. Reconnect and try again."},
    };
    for (const auto& [code, text] : table)
        EXPECT_EQ (engineErrorText (reply (409, code)), text) << code;

    EXPECT_EQ (engineErrorText ({500, "<html>oops</html>"}),
               "The sound engine request failed. Reconnect and try again.");
    // A success status makes no difference: with no error code in the body, the fallback is still
    // returned.
    EXPECT_EQ (engineErrorText ({200, "{}"}), "The sound engine request failed. Reconnect and try again.");
    // Status 0 decides the text by itself, so the transport detail in the second body is not
    // shown.
    EXPECT_EQ (engineErrorText ({0, {}}), "Sound engine connection failed.");
    EXPECT_EQ (engineErrorText ({0, "Response exceeded limit or was interrupted."}), "Sound engine connection failed.");
}
