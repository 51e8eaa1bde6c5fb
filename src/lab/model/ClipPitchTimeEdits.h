#pragma once

// Writing a clip's pitch/time processor entry. The edits that use it (setting, clearing and reversing
// pitch/time) are members of Project.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* pitchTimeEntryVersion = "0.1.0-p0";
/** Names the stretch engine and its fixed configuration (offline R3, 4096-frame blocks): renders
    under equal keys are equal audio only while this names what produced them. */
inline constexpr const char* pitchTimeProvider = "rubberband@3.1.2+r3-offline-b4096";

/** A processors array of one new entry holding exactly the settings' keys. */
juce::var pitchTimeProcessors (const PitchTimeSettings& settings);

/** Shortest duration a pitch/time edit may leave a clip with. */
inline constexpr juce::int64 minimumClipFrames = 16;
} // namespace tonekiln::lab
