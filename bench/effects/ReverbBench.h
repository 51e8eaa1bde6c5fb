#pragma once

// The reverb's side of the effect benchmark: each algorithm's speed against sox's reverb effect on
// the same input, measured in the same run.

#include <vector>

namespace tonekiln::lab
{
/** Prints reverb_reset (one reset of a prepared kernel with all four engines, on its own), then
    sox_reverb_realtime and reverb_<algorithm>_speedup: r x for every algorithm, r being sox's
    CPU time for its reverb effect over the input divided by the kernel's CPU time for it (above 1:
    faster than sox). sox's effect time is a full run minus a run without the effect, so reading
    and writing the file do not count. Without sox the comparison prints a note instead. */
void printReverbFigures (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);
} // namespace tonekiln::lab
