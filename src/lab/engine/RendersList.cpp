/*
 * Builds the list from the provenance records alone: the audio is never opened, so the length and
 * revision shown are what each record states.
 */
#include "RendersList.h"

#include <algorithm>

#include "RenderProvenance.h"
#include "base/JsonValues.h"

namespace tonekiln::lab
{
std::vector<RenderListEntry> listRendersIn (const juce::File& projectFolder)
{
    std::vector<RenderListEntry> entries;
    const auto folder = projectFolder.getChildFile ("renders");
    if (projectFolder == juce::File() || !folder.isDirectory())
        return entries;

    for (const auto& wav : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        const auto record = readRenderProvenance (wav);
        if (!record.isObject())
            continue;

        const auto output = record["output"];
        const auto rate = jsonToDouble (output["sampleRate"]);

        RenderListEntry entry;
        entry.file = wav;
        entry.label = "Render r" + jsonToText (record["project"]["revision"]);
        // For example, 480000 frames at 48000 give 10 seconds; the test keeps a missing or zero
        // rate from dividing by zero.
        entry.durationSec = rate > 0.0 ? jsonToDouble (output["frames"]) / rate : 0.0;
        entry.modified = wav.getLastModificationTime();
        entries.push_back (std::move (entry));
    }

    // Sorting is needed because the folder search promises no order; renders with equal times stay
    // in the order found.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const RenderListEntry& a, const RenderListEntry& b) { return a.modified > b.modified; });
    return entries;
}
} // namespace tonekiln::lab
