#pragma once

// What lies under a point of the LAB timeline, and the record that holds the pointer gesture in progress.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** Zones of the timeline; the numbers are used only inside the timeline. */
enum HitKind
{
    hitNone = 0,
    hitLane = 1, // empty lane space, the ruler (with inRuler), or below the last lane
    hitClipBody = 2,
    hitClipStart = 3,
    hitClipEnd = 4,
    hitFadeIn = 5,
    hitFadeOut = 6,
    hitTrackGain = 7,
    hitMuteSolo = 8, // the S or M button of a track header
    hitTrackMenu = 9,
    hitScrollBar = 10,
    hitMarquee = 11, // set by a press on empty lane space, never by the hit test
    hitLoopStrip = 12,
    hitRulerMode = 13, // the TIME or BARS button
    hitStretch = 14,
    hitCrossfade = 15, // the diamond of a crossfade
    hitTrackHeader = 16,
    hitChannelButton = 17 // the FX badge of a track header
};

/** A drag begins once the pointer is this many whole pixels from the press (marquee, loop strip, crossfade, clip
    moves and handles); the ruler scrub, the gain slider and the scroll bar follow the pointer at once. */
inline constexpr int dragThresholdPixels = 3;
inline bool passedDragThreshold (int distanceFromPress) noexcept
{
    return distanceFromPress >= dragThresholdPixels;
}

/** A track's stem is dragged out once the pointer is more than this many pixels from the press on its grip. */
inline constexpr int stemDragThresholdPixels = 7;
inline bool passedStemDragThreshold (int distanceFromPress) noexcept
{
    return distanceFromPress > stemDragThresholdPixels;
}

struct TimelineHit
{
    int kind = hitNone;
    juce::String clipId;
    juce::String trackId;       // the track of the lane under the point
    juce::String targetTrackId; // during a move: the track under the pointer
    juce::String label;         // the drag overlay's text
    bool dragging = false;      // the pointer has passed the drag threshold
    bool sideFlag = false;      // solo (true) or mute; BARS (true) or TIME
    bool inRuler = false;
    bool overlaps = false;
    bool duplicate = false;
    int loopPart = 0; // 0 new range, 1 start handle, 2 end handle, 3 whole range
    juce::int64 loopStartFrame = 0, loopEndFrame = 0;
    juce::int64 loopAnchorFrame = 0;
    juce::int64 loopStartAtPress = 0, loopEndAtPress = 0;
    juce::String crossfadeOutgoingId, crossfadeIncomingId;
    juce::StringArray movingClipIds;
    juce::StringArray baseSelection; // kept under a marquee started with Ctrl or Shift
    int originLane = 0;
    int laneDelta = 0;
    juce::Rectangle<float> marquee;
    juce::int64 edgeFrameAtPress = 0; // clip start, or clip end for the end edge and the stretch handle
    juce::int64 previewFrame = 0;     // the dragged start, edge or crossfade delta
    juce::int64 previewFadeIn = 0, previewFadeOut = 0;
    juce::Point<float> downPosition;
    juce::Point<float> lastPosition;
    juce::Rectangle<int> menuTarget; // the track menu button on the screen

    void reset() { *this = TimelineHit(); }
};
} // namespace tonekiln::lab
