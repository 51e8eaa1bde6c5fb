/*
 * Decides, from a waiting pick and the result ids recorded when armed, whether a snapshot's
 * selected sound is loaded and played; taken then drops the pick, and a played sound also disarms.
 */
#include "app/audition/PendingSelection.h"

namespace tonekiln
{
void PendingSelection::pick (const juce::String& artifactId)
{
    armed = false;
    pendingId = artifactId;
}

void PendingSelection::arm (const std::vector<LibrarySound>& results)
{
    knownResultIds.clear();
    for (const auto& result : results)
        knownResultIds.add (result.artifactId);
    armed = true;
}

bool PendingSelection::agreesWith (const SessionView& view) const
{
    return pendingId.isEmpty() || pendingId == view.selectedId;
}

PendingSelection::Load PendingSelection::decide (const juce::String& selectedId, const juce::String& jobId,
                                                 bool previewingSource) const
{
    // While armed with a and b recorded and a job id given, c loads and plays even over a source
    // preview.
    const auto newToJob = !knownResultIds.contains (selectedId);
    const auto wanted = (armed && newToJob) || pendingId.isNotEmpty();
    if (previewingSource && !wanted)
        return {};
    return {true, pendingId == selectedId || (armed && jobId.isNotEmpty() && newToJob)};
}

void PendingSelection::taken (bool played)
{
    pendingId.clear();
    if (played)
        armed = false;
}
} // namespace tonekiln
