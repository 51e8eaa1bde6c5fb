#pragma once

// Snapping on the LAB timeline: the grid setting, the magnets (zero, clip edges, playhead) and the
// status texts of the snap toggle.

#include "lab/model/TempoGrid.h"
#include "lab/workspace/timeline/TimelineView.h"

#include <optional>

namespace tonekiln::lab
{
struct SnapResult
{
    juce::int64 frame = 0;
    float distance = 1.0e9f; // on-screen distance of the winning candidate plus its bias, in pixels
    juce::String label;      // "ZERO", "CLIP EDGE", "PLAYHEAD", the grid's name, or empty when nothing snapped
};

struct TimelineSnapping
{
    bool snapEnabled = false;
    double gridStepWholeNotes = 0.25;
    juce::String gridResolution{"BEAT"};

    /** Takes a resolution from the project's view state; the step changes only while the project has a tempo. */
    void applyGridResolution (const juce::String& resolution, const std::optional<TempoGrid>& tempo);
};

/** The magnet tolerance: 8 px, more when the layout is scaled up. */
float snapThresholdPixels (const TimelineView& view) noexcept;

/** With useGrid and a project tempo the nearest grid line always wins unless a magnet within the tolerance is
    strictly nearer (grid +0.02 px, playhead +0.01 px); at equal distance zero beats clip edges, an earlier edge
    a later one. The ignored clip's own edges are no candidates. Snapping is on or off at the caller. */
SnapResult snapSample (const TimelineView& view, const TimelineSnapping& snapping, juce::int64 sample,
                       const juce::String& ignoredClipId, bool useGrid, std::optional<juce::int64> playhead);

/** The frame a press or drag at x means: never left of the clip area nor below 0, snapped with the grid while
    snapping is on and not bypassed (Shift). */
SnapResult xToFrameSnapped (const TimelineView& view, const TimelineSnapping& snapping, float x, bool bypassSnap,
                            std::optional<juce::int64> playhead);

/** A moved clip's start: the start snaps with the grid, the end without it and wins only when strictly nearer. */
SnapResult snapMovedClipStart (const TimelineView& view, const TimelineSnapping& snapping, juce::int64 start,
                               juce::int64 duration, const juce::String& clipId, std::optional<juce::int64> playhead);

/** The status line when snapping is switched on or the grid changes. */
juce::String snapDescription (bool projectHasTempo, const juce::String& gridName);

/** The status line when snapping is switched off. */
juce::String snapOffDescription();
} // namespace tonekiln::lab
