/*
 * Filters the listing to valid records and pairs each with its raw item. An empty "items" array
 * gives an empty list, unlike a missing one, which gives no list.
 */
#include "engine/LibraryListing.h"

#include "base/JsonReader.h"
#include "engine/ArtifactMetadata.h"

#include <algorithm>

namespace tonekiln
{
std::optional<std::vector<ListedSound>> parseLibraryListing (const juce::String& body)
{
    const auto items = tonekiln::parseJson (body).getProperty ("items", {});
    if (!items.isArray())
        return std::nullopt;

    std::vector<ListedSound> listed;
    for (const auto& item : *items.getArray())
    {
        LibrarySound sound;
        if (!parseArtifactMetadata (item, sound))
            continue;
        // Only accepted sounds are searched, so an invalid record does not block a later valid one
        // with the same id.
        const bool repeated =
            std::any_of (listed.begin(), listed.end(),
                         [&] (const ListedSound& l) { return l.sound.artifactId == sound.artifactId; });
        if (!repeated)
            listed.push_back ({sound, item});
    }
    return listed;
}
} // namespace tonekiln
