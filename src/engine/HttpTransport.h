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
constexpr int audioDownloadTimeoutMs = 15000;

/** The slowest transfer a call waits out. Its time-out bounds the wait for the reply to begin; the
    call as a whole ends when that time-out and the time its largest expected body takes at this rate
    have passed, however the server paces its bytes. */
constexpr juce::int64 floorBytesPerSecond = 1 << 18;

/** The largest body expected from a call that fetches one record: every JSON call but the Library listing. */
constexpr juce::int64 recordReplyBytes = 1 << 18;

/** A call's overall deadline in milliseconds: its time-out plus its largest expected body at the floor rate. */
juce::int64 transferDeadlineMs (int timeoutMs, juce::int64 expectedBytes);

/** Sends one request; the body, when not void, goes as one-line JSON. Every reply status is returned
    unchanged; no reply (also past the overall deadline before the reply), a cut-off body (also one the
    deadline cut off) or one above the limit gives status 0. */
HttpResponse httpRequest (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                          const juce::var& body, int timeoutMs, juce::int64 expectedReplyBytes = recordReplyBytes);

HttpResponse httpGet (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs,
                      juce::int64 expectedReplyBytes = recordReplyBytes);
HttpResponse httpPost (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                       const juce::var& body, int timeoutMs, juce::int64 expectedReplyBytes = recordReplyBytes);
/** A DELETE fetches no body: its deadline is its time-out. */
HttpResponse httpDelete (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs);

/** Streams an artifact's audio into a ".part" sibling of the target and moves it over the target only
    when its SHA-256 equals the expected hash and it opens as a mono or stereo WAV. On false, error
    holds the user's sentence and the target is untouched. A file the disk did not confirm (its folder
    could not be synced) is stored, with a sentence in `warning`, which is emptied first. The overall
    deadline is the time-out until the reply begins, then the time-out plus the announced length at
    the floor rate. */
bool downloadArtifactAudio (const HttpEndpoint& endpoint, const juce::String& path, const juce::File& target,
                            const juce::String& expectedSha256, juce::String& error, juce::String* warning = nullptr,
                            int timeoutMs = audioDownloadTimeoutMs);
} // namespace tonekiln
