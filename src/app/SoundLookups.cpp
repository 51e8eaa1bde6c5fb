/*
 * Searches a session snapshot in a fixed order, results before Library. The pointers returned lead
 * into the snapshot passed in, so they hold only while it lives and its lists stay unchanged.
 */
#include "app/SoundLookups.h"

#include <algorithm>

namespace tonekiln
{
namespace
{
const LibrarySound* findIn (const std::vector<LibrarySound>& sounds, const juce::String& artifactId)
{
    for (const auto& sound : sounds)
        if (sound.artifactId == artifactId)
            return &sound;
    return nullptr;
}
} // namespace

const LibrarySound* findSelectedSound (const SessionView& session)
{
    if (const auto* found = findIn (session.results, session.selectedId))
        return found;
    if (const auto* found = findIn (session.library, session.selectedId))
        return found;
    // The separate record counts only while its id is the selected one; a record left from another
    // selection gives null.
    if (session.selected.artifactId == session.selectedId)
        return &session.selected;
    return nullptr;
}

const LibrarySound* findListedSound (const SessionView& session, const juce::String& artifactId)
{
    if (const auto* found = findIn (session.results, artifactId))
        return found;
    return findIn (session.library, artifactId);
}

std::vector<const LibrarySound*> recentSounds (const SessionView& session)
{
    std::vector<const LibrarySound*> sounds;
    if (!session.results.empty())
    {
        for (const auto& sound : session.results)
            if (sounds.size() < 4)
                sounds.push_back (&sound);
        return sounds;
    }
    // A running job without results leaves the row empty instead of showing older sounds.
    if (session.jobActive)
        return sounds;

    for (const auto& sound : session.library)
        sounds.push_back (&sound);
    // Sorts pointers, so the Library keeps its own order; sounds with equal createdAt stay in that
    // order too.
    std::stable_sort (sounds.begin(), sounds.end(),
                      [] (const LibrarySound* a, const LibrarySound* b) { return a->createdAt > b->createdAt; });
    if (sounds.size() > 4)
        sounds.resize (4);
    return sounds;
}
} // namespace tonekiln
