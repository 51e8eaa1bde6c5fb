#pragma once

// The identity of a pitch/time render: the processor parameters of a clip, the exploratory test, the
// signature text that names a render exactly, its SHA-256 cache key and the cache file's place.
// Pure functions; nothing here touches a file.

#include "lab/model/ClipPitchTimeEdits.h"
#include "lab/model/PitchTimeTarget.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* pitchTimeProcessorName = "quentara.pt.offline.v1";

inline constexpr const char* pitchTimeStretchProvider = pitchTimeProvider;

/** The seed every clip render passes (kept in the key). */
inline constexpr juce::uint32 pitchTimeClipSeed = 5905927;

/** The parameters of a clip render: the clip's pitch, cents, ratio and target length at the project
    rate, default quality, no tonality limit, the clip seed. */
PitchTimeParams pitchTimeParamsFor (const PitchTimeSettings& settings, int projectRate);

/** Ratio below 0.75 or above 1.5, or a total transposition beyond 12 semitones. */
bool isExploratoryPitchTime (const PitchTimeSettings& settings);

/** A 64-bit float as C's "%.17g" writes it, independent of the locale. */
juce::String pitchTimeNumberText (double value);

/** The signature text of a render (hashed for the cache key). */
juce::String pitchTimeSignatureText (const juce::String& sourceSha256, juce::int64 sourceIn, juce::int64 sourceOut,
                                     int sourceRate, int sourceChannels, const PitchTimeParams& params);

/** The cache key: 64 lower-case hex digits of the SHA-256 of the signature text. */
juce::String pitchTimeSignature (const juce::String& sourceSha256, juce::int64 sourceIn, juce::int64 sourceOut,
                                 int sourceRate, int sourceChannels, const PitchTimeParams& params);

/** folder/cache/pt/<cacheKey>.wav */
juce::File pitchTimeCacheFile (const juce::File& folder, const juce::String& cacheKey);
} // namespace tonekiln::lab
