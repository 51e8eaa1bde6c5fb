/*
 * Summarises recent callback durations by sorting a private copy of the filled slots, which leaves
 * the ring free for the audio thread. The block size and device rate keep their defaults.
 */
#include "CallbackTimingRing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tonekiln::lab
{
CallbackStats CallbackTimingRing::stats() const
{
    CallbackStats result;
    result.callbacks = callbacks();
    if (result.callbacks <= 0)
        return result;

    const auto n = (size_t) std::min<juce::int64> (result.callbacks, slotCount);
    std::vector<double> values (n);
    for (size_t i = 0; i < n; ++i)
        values[i] = slots[i].load (std::memory_order_relaxed);
    std::sort (values.begin(), values.end());

    // With 4096 values p999 reads index 4091; with 10, p95 and above all read index 9, the
    // largest.
    const auto at = [&] (double q) { return values[std::min ((size_t) std::floor ((double) n * q), n - 1)]; };
    result.p50Ms = at (0.5);
    result.p95Ms = at (0.95);
    result.p99Ms = at (0.99);
    result.p999Ms = at (0.999);
    result.maxMs = values.back();
    return result;
}
} // namespace tonekiln::lab
