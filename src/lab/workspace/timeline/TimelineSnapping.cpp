/*
 * Pulls a frame onto a grid line, zero, a clip edge or the playhead. snapSample holds the contest
 * and measures it in screen pixels, so the pull feels the same at any zoom. xToFrameSnapped runs
 * it once for a pointer position, snapMovedClipStart twice for a clip's two ends. Only
 * xToFrameSnapped looks at snapEnabled; callers of the other two must check it themselves.
 */
#include "lab/workspace/timeline/TimelineSnapping.h"

#include "lab/workspace/timeline/GridResolution.h"

#include <cmath>

namespace tonekiln::lab
{
void TimelineSnapping::applyGridResolution (const juce::String& resolution, const std::optional<TempoGrid>& tempo)
{
    // The name is stored even without a tempo while the step keeps its last value, so this has to
    // be called again once a tempo is set.
    gridResolution = resolution;
    if (tempo.has_value())
        gridStepWholeNotes = tonekiln::lab::gridStepWholeNotes (resolution, *tempo);
}

float snapThresholdPixels (const TimelineView& view) noexcept
{
    return 8.0f * std::max (view.scaleX, 1.0f);
}

SnapResult snapSample (const TimelineView& view, const TimelineSnapping& snapping, juce::int64 sample,
                       const juce::String& ignoredClipId, bool useGrid, std::optional<juce::int64> playhead)
{
    SnapResult result;
    result.frame = sample;
    double best = result.distance;

    const auto threshold = (double) snapThresholdPixels (view);
    const auto x = (double) view.sampleToX (sample);
    auto distanceTo = [&] (juce::int64 frame) { return std::abs ((double) view.sampleToX (frame) - x); };

    auto offer = [&] (juce::int64 frame, double bias, const juce::String& label)
    {
        const auto d = distanceTo (frame);
        // The tolerance applies to the bare distance; the bias counts only in the ranking. Because
        // the comparison is strict, a tie keeps the earlier offer, which makes the order of the
        // calls below the order of priority.
        if (d <= threshold && best > d + bias)
        {
            best = d + bias;
            result.frame = frame;
            result.label = label;
        }
    };

    const auto* project = view.project;
    if (useGrid && project != nullptr && snapping.gridStepWholeNotes > 0.0)
        if (const auto tempo = project->tempoGrid())
        {
            const auto line = snapFrameToGrid (*tempo, view.sampleRate(), sample, snapping.gridStepWholeNotes);
            best = distanceTo (line) + 0.02;
            result.frame = line;
            result.label = snapping.gridResolution;
        }

    offer (0, 0.0, "ZERO");
    if (project != nullptr)
        for (const auto& track : project->tracks)
            for (const auto& clip : track.clips)
                if (clip.clipId != ignoredClipId)
                {
                    offer (clip.timelineStartFrame, 0.0, "CLIP EDGE");
                    offer (clip.endFrame(), 0.0, "CLIP EDGE");
                }
    if (playhead.has_value())
        offer (*playhead, 0.01, "PLAYHEAD");

    result.distance = (float) best;
    return result;
}

SnapResult xToFrameSnapped (const TimelineView& view, const TimelineSnapping& snapping, float x, bool bypassSnap,
                            std::optional<juce::int64> playhead)
{
    SnapResult result;
    result.frame = view.frameAtOrRightOfHeader (x);
    if (snapping.snapEnabled && !bypassSnap)
    {
        result = snapSample (view, snapping, result.frame, {}, true, playhead);
        result.frame = std::max ((juce::int64) 0, result.frame);
    }
    return result;
}

SnapResult snapMovedClipStart (const TimelineView& view, const TimelineSnapping& snapping, juce::int64 start,
                               juce::int64 duration, const juce::String& clipId, std::optional<juce::int64> playhead)
{
    const auto atStart = snapSample (view, snapping, start, clipId, true, playhead);
    auto atEnd = snapSample (view, snapping, start + duration, clipId, false, playhead);

    auto result = atStart;
    if (atEnd.label.isNotEmpty() && atEnd.distance < atStart.distance)
    {
        result = atEnd;
        // The snapped frame is where the end goes, so the start lies one duration earlier: an end
        // at 48000 with a duration of 1000 gives 47000. An end pulled to zero would give a
        // negative start, which the clamp below turns into 0.
        result.frame = atEnd.frame - duration;
    }
    result.frame = std::max ((juce::int64) 0, result.frame);
    return result;
}

juce::String snapDescription (bool projectHasTempo, const juce::String& gridName)
{
    if (projectHasTempo)
        return "Snap on: " + gridName + " grid, plus clip edges, zero and playhead within 8 px (Shift bypasses)";
    return "Snap on: clip edges, zero and playhead. Set a project tempo for a bars/beats grid.";
}

juce::String snapOffDescription()
{
    return "Snap off: free frame placement";
}
} // namespace tonekiln::lab
