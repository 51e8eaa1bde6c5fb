#pragma once

// Blocking requests to the engine and the verified download of an artifact's audio.
// Called only from the session worker thread.

#include "engine/HttpEndpoint.h"
#include "engine/HttpResponse.h"

namespace tonekiln
{
constexpr int maximumReplyBytes = 4194304;
constexpr juce::int64 maximumAudioBytes = 268435456;
constexpr int engineRequestTimeoutMs = 3000; // one ordinary request of the client

/** Sends one request; the body, when not void, goes as one-line JSON. Every reply status is returned
    unchanged; no reply, a cut-off body or one above the limit gives status 0. */
HttpResponse httpRequest (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                          const juce::var& body, int timeoutMs);

HttpResponse httpGet (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs);
HttpResponse httpPost (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                       const juce::var& body, int timeoutMs);
HttpResponse httpDelete (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs);

/** Streams an artifact's audio into a ".part" sibling of the target and moves it over the target only
    when its SHA-256 equals the expected hash and it opens as a mono or stereo WAV. On false, error
    holds the user's sentence and the target is untouched. A file the disk did not confirm (its folder
    could not be synced) is stored, with a sentence in `warning`, which is emptied first. */
bool downloadArtifactAudio (const HttpEndpoint& endpoint, const juce::String& path, const juce::File& target,
                            const juce::String& expectedSha256, juce::String& error, juce::String* warning = nullptr);
} // namespace tonekiln
