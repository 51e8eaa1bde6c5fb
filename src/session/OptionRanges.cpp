#include "session/OptionRanges.h"

#include <cmath>
#include <limits>

namespace tonekiln
{
namespace
{
/** Sets the value to fallback when it is not finite, else clamps it into lo..hi; true when it changed. */
bool limit (double& value, double lo, double hi, double fallback)
{
    const auto limited = std::isfinite (value) ? juce::jlimit (lo, hi, value) : fallback;
    const auto changed = !(limited == value);
    value = limited;
    return changed;
}

template <typename Integer> bool limitId (Integer& value, Integer lo, Integer hi, Integer fallback)
{
    if (value >= lo && value <= hi)
        return false;
    value = fallback;
    return true;
}
} // namespace

bool limitOptionRanges (GenerationOptions& o)
{
    // Bitwise or: every field is limited, not only the first that changes.
    auto changed = limit (o.sourceDurationSec, 0.0, longestRegionSec, 0.0);
    changed |= limit (o.amount, 0.01, 1.0, 0.5);
    changed |= limit (o.startSec, 0.0, longestRegionSec, 0.0);
    changed |= limit (o.endSec, 0.0, longestRegionSec, 4.0);
    changed |= limit (o.strength, 0.0, 2.0, 0.0);
    changed |= limit (o.bpm, 0.0, 400.0, 0.0);
    changed |= limitId (o.seed, (juce::int64) -1, std::numeric_limits<juce::int64>::max(), (juce::int64) -1);
    changed |= limitId (o.rootMidi, -1, 127, -1);
    if (o.beats > 800)
    {
        // 800 beats fill 120 seconds at the fastest tempo.
        o.beats = 800;
        changed = true;
    }
    changed |= limitId (o.beats, 1, 800, 4);
    return changed;
}

bool limitSourceRanges (GenerationSource& source)
{
    return limit (source.durationSec, 0.0, longestRegionSec, 0.0);
}
} // namespace tonekiln
