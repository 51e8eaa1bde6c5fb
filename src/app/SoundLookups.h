#pragma once

// The lookups the main screens share on a session snapshot: the selected sound, a listed sound and
// the four sounds of the result row.

#include "session/SessionView.h"

#include <vector>

namespace tonekiln
{
/** The selected sound among the results, then the Library, then the snapshot's own record; null when
    none matches. With no selection the empty record matches; it is never ready. */
const LibrarySound* findSelectedSound (const SessionView& session);

/** The record with that id in the results, else in the Library; null when neither holds it. */
const LibrarySound* findListedSound (const SessionView& session, const juce::String& artifactId);

/** The first four results; without results and without an active job the four newest Library sounds;
    otherwise none. */
std::vector<const LibrarySound*> recentSounds (const SessionView& session);
} // namespace tonekiln
