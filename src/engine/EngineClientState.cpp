/*
 * Finds and overwrites sounds by artifact id across three lists and the selection, which hold
 * separate copies of a sound and would otherwise drift apart.
 */
#include "engine/EngineClientState.h"

namespace tonekiln
{
namespace
{
void writeInto (SoundList& list, const LibrarySound& sound)
{
    // The loop goes on after a match, so duplicates in one list are all replaced; an absent sound
    // is not added.
    for (auto& s : list)
        if (s.artifactId == sound.artifactId)
            s = sound;
}
} // namespace

std::optional<LibrarySound> findSound (const EngineClientState& state, const juce::String& artifactId)
{
    for (const auto* list : {&state.results, &state.library, &state.labResults})
        for (const auto& s : *list)
            if (s.artifactId == artifactId)
                return s;

    // Without the empty test, an empty id would match a selection that holds no sound.
    if (artifactId.isNotEmpty() && state.selected.artifactId == artifactId)
        return state.selected;

    return std::nullopt;
}

void updateSoundCopies (EngineClientState& state, const LibrarySound& sound)
{
    if (state.selected.artifactId == sound.artifactId)
        state.selected = sound;

    writeInto (state.results, sound);
    writeInto (state.library, sound);
    writeInto (state.labResults, sound);
}
} // namespace tonekiln
