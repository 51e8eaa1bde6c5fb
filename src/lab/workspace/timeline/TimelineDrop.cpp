/*
 * Turns a drag over the timeline into source keys and a landing place. Text descriptions and file
 * lists are screened by separate functions, and the landing place is then computed from the view
 * and snapping alone, starting from a default of a new track at frame 0.
 */
#include "lab/workspace/timeline/TimelineDrop.h"

namespace tonekiln::lab
{
juce::String sourceKeyOf (const juce::String& dragDescription)
{
    if (dragDescription.startsWith ("lab-file:"))
        return dragDescription.fromFirstOccurrenceOf ("lab-file:", false, false);
    if (dragDescription.startsWith ("lab-artifact:"))
        return "artifact:" + dragDescription.fromFirstOccurrenceOf ("lab-artifact:", false, false);
    return {};
}

bool isDroppableFileList (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase (".wav"))
            return false;
    return true;
}

DropTarget dropTargetAt (const TimelineView& view, const TimelineSnapping& snapping, juce::Point<float> position,
                         juce::int64 lengthFrames, std::optional<juce::int64> playhead)
{
    DropTarget target;
    if (view.project == nullptr)
        return target;

    if (position.x >= view.clipAreaLeft())
        target.startFrame = std::max ((juce::int64) 0, view.xToFrame (position.x));
    if (snapping.snapEnabled)
    {
        const auto snapped = snapSample (view, snapping, target.startFrame, {}, true, playhead);
        // The snap replaces the frame, so the lower bound of 0 has to be applied again.
        target.startFrame = std::max ((juce::int64) 0, snapped.frame);
        target.snapLabel = snapped.label;
    }

    const auto lane = view.laneAt (position.y);
    // A length of 0 counts as one frame, so the tested span is never empty.
    const auto end = target.startFrame + juce::jlimit ((juce::int64) 1, maxProjectFrames, lengthFrames);
    // The overlap test uses the snapped start, the same one the result carries. The bounds on lane
    // come first because it indexes tracks.
    if (position.y >= view.rulerBottom() && lane >= 0 && lane < view.trackCount() &&
        !view.project->tracks[(size_t) lane].overlapsOtherClip ({}, target.startFrame, end))
        target.lane = lane;
    return target;
}
} // namespace tonekiln::lab
