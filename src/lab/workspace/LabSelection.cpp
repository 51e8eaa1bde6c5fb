/*
 * Answers selection questions from the project as it is now, so ids of deleted tracks or clips
 * fall through to the next choice.
 */
#include "lab/workspace/LabSelection.h"

namespace tonekiln::lab
{
juce::String selectedTrackIdOf (const Project& project, const juce::String& lastSelectedTrackId)
{
    if (lastSelectedTrackId.isNotEmpty() && project.findTrack (lastSelectedTrackId) != nullptr)
        return lastSelectedTrackId;

    const auto& selection = project.uiState.selectedClipIds;
    const Track* owner = nullptr;
    // findClip fills in owner, which is read only once the clip has been found.
    if (!selection.isEmpty() && project.findClip (selection[0], &owner) != nullptr)
        return owner->trackId;
    return {};
}

juce::StringArray allClipIds (const Project& project)
{
    juce::StringArray ids;
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            ids.add (clip.clipId);
    return ids;
}

int pasteLaneFor (const Project& project, const juce::String& selectedTrackId)
{
    auto lane = project.trackIndex (selectedTrackId);
    // An unknown track id gives a negative index; the final max also covers a negative topLaneOf.
    if (lane < 0)
        lane = project.topLaneOf (project.uiState.selectedClipIds);
    return std::max (0, lane);
}
} // namespace tonekiln::lab
