/*
 * Builds two painted texts from the project and keeps no state. Both take every time at the
 * project's timeline rate, so clock and selection line agree.
 */
#include "lab/workspace/LabReadouts.h"

#include "lab/model/TempoGrid.h"
#include "lab/workspace/TimeFormats.h"

namespace tonekiln::lab
{
juce::String clockText (const Project& project, juce::int64 playhead, bool barsRuler)
{
    const auto rate = timelineSampleRate (&project);
    // The tempo grid is dereferenced unchecked in this branch, which relies on the bars ruler
    // being active only when the project has one.
    if (isBarsRulerActive (barsRuler, &project))
        return formatBarsBeatsTicks (*project.tempoGrid(), rate, playhead) + "   " + formatTime (playhead, rate);
    return formatTime (playhead, rate) + " / " + formatTime (project.endFrame(), rate);
}

juce::String selectionReadoutText (const Project& project)
{
    const auto& selection = project.uiState.selectedClipIds;
    const auto* clip = selection.isEmpty() ? nullptr : project.findClip (selection[0]);
    if (clip == nullptr)
        return "NO SELECTION";

    const auto rate = timelineSampleRate (&project);
    return "SELECTION " + formatTime (clip->timelineStartFrame, rate, true) +
           juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + formatTime (clip->endFrame(), rate, true);
}
} // namespace tonekiln::lab
