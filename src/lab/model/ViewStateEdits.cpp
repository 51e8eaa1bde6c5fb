// The view state a project carries (selection, shelf tab, the timeline's left edge and zoom): saved with it and
// kept by undo where the history says, but never an edit.
#include "lab/model/Project.h"

namespace tonekiln::lab
{
void Project::setSelectedClips (const juce::StringArray& clipIds)
{
    uiState.selectedClipIds = clipIds;
}

void Project::setShelfTab (const juce::String& tab)
{
    uiState.shelfTab = tab;
}

void Project::setViewPosition (juce::int64 leftFrame, double pixelsPerSecond)
{
    uiState.leftFrame = leftFrame;
    uiState.pixelsPerSecond = pixelsPerSecond;
}
} // namespace tonekiln::lab
