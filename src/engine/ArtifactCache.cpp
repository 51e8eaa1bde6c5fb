/*
 * Turns an artifact id into a playable local sound in two steps: the JSON record is requested and
 * parsed, then the WAV is verified in the cache folder or downloaded into it. Each step takes the
 * lease before its request, and a failure leaves its sentence in the shared notice. Accepted
 * records go into a map the caller owns, from which a sound can be rebuilt later without
 * requesting its record again.
 */
#include "engine/ArtifactCache.h"

#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "engine/ArtifactMetadata.h"
#include "engine/CachedWavCheck.h"
#include "engine/EngineErrorText.h"
#include "engine/HttpTransport.h"

namespace tonekiln
{
ArtifactCache::ArtifactCache (EngineClientState& s, EngineConnection& c, const juce::File& folder, Records& r)
    : state (s), connection (c), cacheFolder (folder), received (r)
{
}

juce::File ArtifactCache::cacheFileFor (const juce::String& artifactId) const
{
    // The id becomes a file name, so anything but a SHA-256 in hex yields an empty File, which
    // ensureLocalAudio tests for.
    return isSha256Hex (artifactId) ? cacheFolder.getChildFile (artifactId + ".wav") : juce::File();
}

bool ArtifactCache::fetchArtifact (const juce::String& artifactId, LibrarySound& sound, bool downloadAudio)
{
    if (!isSha256Hex (artifactId))
    {
        state.notice = "Invalid artifact identity.";
        return false;
    }

    if (!connection.ensureLease())
        return false;

    const auto reply = httpGet (connection.endpoint(), "/v1/artifacts/" + artifactId, engineRequestTimeoutMs);
    if (!reply.succeeded())
    {
        state.notice = engineErrorText (reply);
        return false;
    }

    const auto record = tonekiln::parseJson (reply.body);
    // Parsing works on a copy because parseArtifactMetadata writes fields before it can fail. The
    // caller's sound changes only once the record is accepted and names the requested id.
    LibrarySound parsed = sound;
    if (!parseArtifactMetadata (record, parsed) || parsed.artifactId != artifactId)
    {
        state.notice = "Engine returned invalid sound metadata.";
        return false;
    }

    sound = parsed;
    received[artifactId] = record;
    return downloadAudio ? ensureLocalAudio (sound) : true;
}

bool ArtifactCache::ensureLocalAudio (LibrarySound& sound)
{
    const auto cacheFile = cacheFileFor (sound.artifactId);
    if (cacheFile == juce::File())
    {
        state.notice = "Invalid artifact identity.";
        return false;
    }

    juce::String error;
    // The copy is verified on every call, and a good one needs no connection; only a missing or
    // damaged one leads to a download.
    if (!verifyCachedWav (cacheFile, sound.artifactId, error))
    {
        if (!state.connected)
        {
            state.notice = "Connect to retrieve this sound.";
            return false;
        }

        // A failed lease step has lost the engine and given its reason as the notice.
        if (!connection.ensureLease())
            return false;

        juce::String warning;
        if (!downloadArtifactAudio (connection.endpoint(), "/v1/artifacts/" + sound.artifactId + "/audio", cacheFile,
                                    sound.artifactId, error, &warning))
        {
            state.notice = error;
            return false;
        }
        // A warning accompanies a download that succeeded, so it is shown without failing the
        // call.
        if (warning.isNotEmpty())
            state.notice = warning;
    }

    sound.file = cacheFile;
    sound.audioReady = true;
    return true;
}

std::optional<LibrarySound> ArtifactCache::soundFromRecord (const juce::String& artifactId)
{
    const auto record = received.find (artifactId);
    LibrarySound fromRecord;
    if (record != received.end() && parseArtifactMetadata (record->second, fromRecord) && ensureLocalAudio (fromRecord))
        return fromRecord;
    return std::nullopt;
}
} // namespace tonekiln
