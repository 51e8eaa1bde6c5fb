#pragma once

// Writing a clip's pitch/time processor entry. The edits that use it (setting, clearing and reversing
// pitch/time) are members of Project.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* pitchTimeEntryVersion = "0.1.0-p0";
inline constexpr const char* pitchTimeProvider =
    "1.3.2@88061fd4eda56a2353c5d65c74aa3f4ccf76f9da+linear@7bb1c8f36794d6980080ce817c91f8da8fe56a66";

/** A processors array of one new entry holding exactly the settings' keys. */
juce::var pitchTimeProcessors (const PitchTimeSettings& settings);

/** Shortest duration a pitch/time edit may leave a clip with. */
inline constexpr juce::int64 minimumClipFrames = 16;
} // namespace tonekiln::lab
