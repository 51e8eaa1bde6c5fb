#pragma once

// The engine client's artifacts: fetching a sound's record, the audio cache in the state folder
// (a download is kept only when its SHA-256 is the artifact id), and the records as last received.

#include "engine/EngineConnection.h"

#include <map>

namespace tonekiln
{
class ArtifactCache
{
public:
    using Records = std::map<juce::String, juce::var>; // artifact id -> record exactly as last received

    ArtifactCache (EngineClientState& state, EngineConnection& connection, const juce::File& cacheFolder,
                   Records& records);

    /** Reads the artifact's record into the sound, then (when asked) makes its audio local. On false
        the state's notice says why. */
    bool fetchArtifact (const juce::String& artifactId, LibrarySound& sound, bool downloadAudio);
    /** A verified cached copy, downloaded when missing or damaged. */
    bool ensureLocalAudio (LibrarySound& sound);
    /** The cache file of a well-formed id, or none. */
    juce::File cacheFileFor (const juce::String& artifactId) const;

    /** The sound as its kept record describes it, with local audio; none when that fails. */
    std::optional<LibrarySound> soundFromRecord (const juce::String& artifactId);

    Records& records() noexcept { return received; }

private:
    EngineClientState& state;
    EngineConnection& connection;
    juce::File cacheFolder;
    Records& received;
};
} // namespace tonekiln
