/*
 * Copies the sounds that pass the search, class and age tests into a new list and sorts that, so
 * the library passed in keeps its order. A sound has to pass all the tests that are set, and an
 * empty query or class tests nothing.
 */
#include "app/library/LibraryListing.h"

#include "engine/SoundDisplayName.h"

#include <algorithm>

namespace tonekiln
{
namespace
{
// 30 days of 86,400,000 ms each; the product is above the largest 32-bit int, hence the 64-bit
// constant.
constexpr juce::int64 recentWindowMs = 2592000000LL;
} // namespace

std::vector<LibrarySound> listLibrary (const std::vector<LibrarySound>& library, const LibraryFilter& filter,
                                       juce::int64 nowMs)
{
    std::vector<LibrarySound> shown;
    for (const auto& sound : library)
    {
        if (filter.query.isNotEmpty() &&
            !(soundDisplayName (sound) + " " + sound.name + " " + sound.sampleClass).containsIgnoreCase (filter.query))
            continue;
        if (filter.sampleClass.isNotEmpty() && filter.sampleClass != sound.sampleClass)
            continue;
        if (filter.recentOnly)
        {
            // Text that isn't an ISO 8601 time reads as time 0, so 0 is taken as unknown and left
            // out.
            const auto created = juce::Time::fromISO8601 (sound.createdAt).toMilliseconds();
            if (created == 0 || created < nowMs - recentWindowMs)
                continue;
        }
        shown.push_back (sound);
    }

    std::sort (shown.begin(), shown.end(),
               [sort = filter.sort] (const LibrarySound& a, const LibrarySound& b)
               {
                   if (sort == LibrarySort::name)
                       return soundDisplayName (a).compareNatural (soundDisplayName (b), false) < 0;
                   if (sort == LibrarySort::duration)
                       return a.durationSec < b.durationSec;
                   // The times are compared as text, which gives time order as long as they share
                   // one format and time zone.
                   return a.createdAt > b.createdAt;
               });
    return shown;
}
} // namespace tonekiln
