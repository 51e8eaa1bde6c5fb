/*
 * Fits a clip to a number of bars on the project's tempo grid: the bars become whole notes, which
 * set both the clip's source tempo and the length it is stretched to.
 */
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"

namespace tonekiln::lab
{
bool Project::fitClipToBars (const juce::String& clipId, double bars, juce::String& error)
{
    const auto grid = tempoGrid();
    if (!grid.has_value())
    {
        error = "Set a project tempo first: Fit uses its bars.";
        return false;
    }

    const auto* clip = findClip (clipId);
    if (clip == nullptr)
    {
        error = "Clip no longer exists.";
        return false;
    }
    // Negated so that NaN is refused along with zero and negatives.
    if (!(bars > 0.0))
    {
        error = "Choose a positive number of bars.";
        return false;
    }

    // Two bars of 3/4 give 3 / 4 * 2 = 1.5 whole notes.
    const auto wholeNotes = (double) grid->numerator / (double) grid->denominator * bars;
    auto settings = editablePitchTimeSettings (*clip);
    settings.followTempo = true;
    settings.sourceBpm = sourceBpmForWholeNotes (*this, *clip, wholeNotes);

    const auto start = clip->timelineStartFrame;
    const auto end = framesForWholeNotes (*grid, projectSampleRate,
                                          wholeNotesAtFrame (*grid, projectSampleRate, start) + wholeNotes);
    return stretchClipTo (clipId, settings, end - start, error);
}
} // namespace tonekiln::lab
