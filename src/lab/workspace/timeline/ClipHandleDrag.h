#pragma once

// Where a clip's handles may go while they are dragged on the timeline: trims within the source media and the
// neighbours on the track, fades within the clip, stretches between 50 % and 200 % of the natural length.
// Each function takes the requested frame (snapped by the caller where the handle snaps) and gives the preview.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Fewest frames a trim leaves of a clip. */
inline constexpr juce::int64 minimumTrimmedFrames = 16;

/** The new start: no earlier than the source allows nor than one frame after an earlier clip's start, and at
    least 16 frames before the clip's end. */
juce::int64 trimStartPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedStart);

/** The new end: at least 16 frames after the start, no later than the source allows nor than one frame before a
    later clip's end. Without its asset a clip's end may only move in. */
juce::int64 trimEndPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedEnd);

/** Fade lengths for the pointer's frame (never snapped): 0 left of the clip, never into the other fade. */
juce::int64 fadeInPreview (const Clip& clip, juce::int64 pointerFrame);
juce::int64 fadeOutPreview (const Clip& clip, juce::int64 pointerFrame);

/** The new end of a stretch that keeps the start: 50 % to 200 % of the natural length, never to a later clip's end;
    the current end when not even 50 % fits or the clip's asset is gone. */
juce::int64 stretchPreview (const Project& project, const Track& track, const Clip& clip, juce::int64 requestedEnd);
} // namespace tonekiln::lab
