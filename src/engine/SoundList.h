#pragma once

// An ordered list of the client's sounds (results, Library, LAB results): a vector that also answers
// isEmpty(), as the JUCE containers around it do.

#include "engine/LibrarySound.h"

#include <vector>

namespace tonekiln
{
struct SoundList : std::vector<LibrarySound>
{
    using std::vector<LibrarySound>::vector;
    using std::vector<LibrarySound>::operator=;

    SoundList() = default;
    SoundList (std::vector<LibrarySound> sounds) : std::vector<LibrarySound> (std::move (sounds)) {}

    bool isEmpty() const noexcept { return empty(); }
};
} // namespace tonekiln
