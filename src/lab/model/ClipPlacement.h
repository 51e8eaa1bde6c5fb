#pragma once

// Putting clips on tracks: whole-asset clips, placing generation results and added sounds (on a new
// track when their lane has no room), and replacing a clip with new media. The member edits that move,
// replace and remove clips are declared on Project.

#include "lab/model/Project.h"

#include <limits>

namespace tonekiln::lab
{
/** A clip of the whole asset at the start, with a fresh id, its duration at the project rate. */
Clip makeWholeAssetClip (const Project& project, const Asset& asset, juce::int64 start);

/** start + duration, saturating where the sum would overflow (a span that far out fails validation). */
inline juce::int64 spanEnd (juce::int64 start, juce::int64 duration) noexcept
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();
    if (duration > 0 && start > largest - duration)
        return largest;
    if (duration < 0 && start < smallest - duration)
        return smallest;
    return start + duration;
}

/** Places the asset on the track at the start (at least 0), adding the asset record when missing. When the
    lane has no room, or the track id is empty or stale, the clip goes to a new track with that name.
    Gives the new clip's id, or empty when nothing was placed. */
juce::String placeAssetAsClip (Project& project, const Asset& asset, const juce::String& trackId, juce::int64 start,
                               const juce::String& newTrackName);

/** Replaces the clip with a whole-asset clip of the asset at its start, on its track when there is room.
    Gives the new clip's id; on failure empty, with the project unchanged and error set. */
juce::String replaceClipWithAsset (Project& project, const juce::String& clipId, const Asset& asset,
                                   juce::String& error);
} // namespace tonekiln::lab
