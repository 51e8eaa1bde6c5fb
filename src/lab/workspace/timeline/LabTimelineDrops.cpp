// Sounds dropped on the timeline: WAV files from other applications and LAB items dragged inside the window,
// previewed by the drop ghost where they would land and handed to the workspace at the drop.
#include "lab/workspace/timeline/LabTimeline.h"

namespace tonekiln::lab
{
bool LabTimeline::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isDroppableFileList (files);
}

void LabTimeline::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    showDropGhost (files[0], {(float) x, (float) y});
}

void LabTimeline::fileDragMove (const juce::StringArray& files, int x, int y)
{
    showDropGhost (files[0], {(float) x, (float) y});
}

void LabTimeline::fileDragExit (const juce::StringArray&)
{
    clearDropGhost();
}

void LabTimeline::filesDropped (const juce::StringArray& files, int x, int y)
{
    dropAt (files, {(float) x, (float) y});
}

bool LabTimeline::isInterestedInDragSource (const SourceDetails& details)
{
    return sourceKeyOf (details.description.toString()).isNotEmpty();
}

void LabTimeline::itemDragEnter (const SourceDetails& details)
{
    showDropGhost (sourceKeyOf (details.description.toString()), details.localPosition.toFloat());
}

void LabTimeline::itemDragMove (const SourceDetails& details)
{
    showDropGhost (sourceKeyOf (details.description.toString()), details.localPosition.toFloat());
}

void LabTimeline::itemDragExit (const SourceDetails&)
{
    clearDropGhost();
}

void LabTimeline::itemDropped (const SourceDetails& details)
{
    dropAt (juce::StringArray (sourceKeyOf (details.description.toString())), details.localPosition.toFloat());
}

//==============================================================================
void LabTimeline::showDropGhost (const juce::String& sourceKey, juce::Point<float> position)
{
    // The length is asked once per source: a drag reports every move.
    if (sourceKey != dropGhost.sourceKey)
    {
        dropGhost.sourceKey = sourceKey;
        dropGhost.lengthFrames = sourceLength ? sourceLength (sourceKey) : 0;
    }
    const auto target = dropTargetAt (view, snapping, position, dropGhost.lengthFrames, playhead());
    dropGhost.active = true;
    dropGhost.lane = target.lane;
    dropGhost.startFrame = target.startFrame;
    dropGhost.snapLabel = target.snapLabel;
    drag.lastPosition = position;
    repaint();
}

void LabTimeline::clearDropGhost()
{
    dropGhost.clear();
    repaint();
}

void LabTimeline::dropAt (const juce::StringArray& sourceKeys, juce::Point<float> position)
{
    if (sourceKeys.isEmpty())
        return;

    const auto& first = sourceKeys[0];
    juce::int64 length = 0;
    if (dropGhost.active && dropGhost.sourceKey == first)
        length = dropGhost.lengthFrames;
    else if (sourceLength)
        length = sourceLength (first);

    const auto target = dropTargetAt (view, snapping, position, length, playhead());
    clearDropGhost();

    // Every source goes to the same track and start; the workspace places the later ones.
    if (onDropSources)
        onDropSources (sourceKeys, target.lane >= 0 ? project().tracks[(size_t) target.lane].trackId : juce::String(),
                       target.startFrame);
}
} // namespace tonekiln::lab
