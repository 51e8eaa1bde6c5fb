#pragma once

// What the engine client knows and publishes: connection, job, the sound lists and the selection.
// The session snapshot extends it, so the client can write straight into the session's state.

#include "engine/GenerationOptions.h"
#include "engine/GenerationSource.h"
#include "engine/LibraryBounceOutcome.h"
#include "engine/SoundList.h"

#include <optional>

namespace tonekiln
{
struct EngineClientState
{
    bool connected = false;
    bool ready = false;
    bool jobActive = false;
    bool submissionUnknown = false;
    bool keeping = false;
    bool reviewPending = false;
    bool fixedLoopLength = false;
    bool musicAvailable = false;
    LibrarySound selected;
    juce::String jobSurface{"kiln"}; // "kiln", "play" or "lab"
    juce::String status;
    juce::String notice;
    juce::String jobId;
    juce::String jobState;
    juce::String selectedId;
    SoundList results;
    SoundList library;
    SoundList labResults;
    LibraryBounceOutcome bounceOutcome;
    GenerationOptions jobOptions;
    GenerationSource jobSource;
    juce::StringArray profiles;
};

/** The first sound with the id in the results, the Library, the LAB results, then the selection. */
std::optional<LibrarySound> findSound (const EngineClientState& state, const juce::String& artifactId);

/** Writes the sound over every copy of it: the selection and each list. */
void updateSoundCopies (EngineClientState& state, const LibrarySound& sound);
} // namespace tonekiln
