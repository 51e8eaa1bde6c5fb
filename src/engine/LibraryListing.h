#pragma once

// How the engine's Library listing is read.

#include "engine/LibrarySound.h"

#include <optional>
#include <vector>

namespace tonekiln
{
/** One listed sound with its record exactly as received. */
struct ListedSound
{
    LibrarySound sound;
    juce::var record;
};

/** The items that are valid artifact records, the first of each id, in listing order; none when the
    reply has no "items" array. */
std::optional<std::vector<ListedSound>> parseLibraryListing (const juce::String& body);
} // namespace tonekiln
