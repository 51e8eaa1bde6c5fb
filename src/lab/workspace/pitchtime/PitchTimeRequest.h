#pragma once

// One pitch/time render request of the LAB (which clip, which media and source range, which settings), the key
// that names a render job, the key by which the panel notices changed stored settings, and the status text of a
// finished render. Pure functions on plain values.

#include "lab/engine/PitchTimeStaging.h"
#include "lab/model/Project.h"

#include <optional>

namespace tonekiln::lab
{
/** The four kinds of pitch/time job. */
enum PitchTimeJobKind
{
    pitchTimePreview = 0,
    pitchTimeApply = 1,
    pitchTimeOriginal = 2, // the unprocessed side of A/B: the same region through neutral settings
    pitchTimeBackground = 3
};

struct PitchTimeRequest
{
    juce::String clipId;
    juce::String assetSha256;
    juce::int64 sourceInFrame = 0;
    juce::int64 sourceOutFrame = 0;
    PitchTimeSettings settings; // as requested (an original job renders neutral settings instead)
};

/** Pitch, cents and ratio exactly equal, and equal target length and reverse. */
bool samePitchTimeProcessing (const PitchTimeSettings& a, const PitchTimeSettings& b);

/** The request for the project's first selected clip with a copy of the settings (bypass off); none without a
    selected clip or its asset. */
std::optional<PitchTimeRequest> pitchTimeRequestFor (const Project& project, const PitchTimeSettings& settings);

/** clip:asset:in:out:semitones:cents:ratio:target, then ":rev" for a reversed request. */
juce::String pitchTimeJobKey (const PitchTimeRequest& request);

/** "none", or semitones|cents|ratio|target|sourceBpm|follow|bypass|reverse. */
juce::String pitchTimeSettingsKey (const std::optional<PitchTimeSettings>& settings);

/** A number with at most six significant digits and no trailing zeros ("3", "-0.5"). */
juce::String shortestNumberText (double value);

/** label + ": " + the rendered length, the cache or timing note, the exploratory and the peak notes. */
juce::String pitchTimeResultText (const PitchTimeRender& render, const juce::String& label, int projectRate);
} // namespace tonekiln::lab
