#pragma once

// A clip's pitch/time processor entry: how its settings are read from the clip's "processors" array
// and when they count as active.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* pitchTimeAlgorithmId = "quentara-pt-offline";

/** The settings of the clip's one recognised processor entry; none for no entry, several entries or an
    entry of another algorithm or without a "parameters" object. */
std::optional<PitchTimeSettings> pitchTimeSettingsOf (const Clip& clip);

/** The settings of one processors array, by the same rule. */
std::optional<PitchTimeSettings> pitchTimeSettingsOf (const juce::var& processors);

/** Pitch, cents, ratio, target length or reverse change something. */
bool isIdentityPitchTime (const PitchTimeSettings& settings);

/** Settings present, not bypassed and not identity. */
bool clipHasActivePitchTime (const Clip& clip);

/** Settings present, not bypassed and reversed. */
bool clipIsReversed (const Clip& clip);

/** The media key of the audio the clip plays: the processed hash under active pitch/time, else the asset's. */
juce::String clipAudioSha256 (const Clip& clip);

/** The clip's settings (or the defaults) with bypass off and the identity of the last render cleared. */
PitchTimeSettings editablePitchTimeSettings (const Clip& clip);
} // namespace tonekiln::lab
