#pragma once

// The ranges the session keeps generation settings in, whatever was typed or read from the session
// file: a number outside its range is clamped to it, and one that is not finite, or an id no range
// can hold, takes its default.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
/** Brings every number of the options into its range; true when one had to change. */
bool limitOptionRanges (GenerationOptions& options);

/** The same for the length of a source (0 to 120 seconds). */
bool limitSourceRanges (GenerationSource& source);

/** The latest a region may end, in seconds. */
inline constexpr double longestRegionSec = 120.0;
} // namespace tonekiln
