#pragma once

// Which Library sounds the LIBRARY screen lists, and in what order: the search, the class filter,
// the last 30 days, and the sort.

#include "session/SessionView.h"

#include <vector>

namespace tonekiln
{
enum class LibrarySort
{
    recent, // newest first
    name,   // display name, natural order, ignoring case
    duration
};

struct LibraryFilter
{
    juce::String query;       // trimmed; found in the display name, file name or class, ignoring case
    juce::String sampleClass; // empty for every class
    bool recentOnly = false;  // created within the last 30 days (a time that cannot be read never is)
    LibrarySort sort = LibrarySort::recent;
};

/** The sounds of the Library that the filter lets through, sorted; nowMs is the time of the listing. */
std::vector<LibrarySound> listLibrary (const std::vector<LibrarySound>& library, const LibraryFilter& filter,
                                       juce::int64 nowMs);
} // namespace tonekiln
