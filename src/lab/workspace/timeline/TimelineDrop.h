#pragma once

// Sounds dropped on the LAB timeline: which drags it accepts, the source keys they carry, and where a drop
// lands (the lane, or a new track, and the start frame) as the drop ghost shows it.

#include "lab/workspace/timeline/TimelineSnapping.h"

namespace tonekiln::lab
{
struct DropTarget
{
    int lane = -1; // -1: a new track
    juce::int64 startFrame = 0;
    juce::String snapLabel;
};

struct DropGhost
{
    bool active = false;
    juce::String sourceKey;       // the first source's key
    juce::int64 lengthFrames = 0; // that source's length in project frames, asked once per key
    int lane = -1;
    juce::int64 startFrame = 0;
    juce::String snapLabel;

    void clear() { *this = DropGhost(); }
};

/** A file path for "lab-file:", "artifact:" + the id for "lab-artifact:", else empty (refused). */
juce::String sourceKeyOf (const juce::String& dragDescription);

/** Not empty, and every file name ends in ".wav" (any case). */
bool isDroppableFileList (const juce::StringArray& files);

/** Left of the clip area a drop starts at frame 0; snapping uses the grid and has no Shift bypass. The lane under
    the point is the target only when its track has no clip in the dropped span; otherwise a new track. */
DropTarget dropTargetAt (const TimelineView& view, const TimelineSnapping& snapping, juce::Point<float> position,
                         juce::int64 lengthFrames, std::optional<juce::int64> playhead);
} // namespace tonekiln::lab
