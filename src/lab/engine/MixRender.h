#pragma once

// Mix rendering: fade curves, the strip gain ramp and whole-range renders for offline callers.
// Real-time: fadeCurveGain and applyGainRamp never allocate or lock.

#include <functional>

#include "MixSnapshot.h"

namespace tonekiln::lab
{
/** Rendering works in chunks of this many frames; nodes never see more. */
inline constexpr int mixChunkFrames = 256;

/** x clamped to 0..1: Linear x, EqualPower sin(x pi / 2), SCurve (1 - cos(x pi)) / 2. */
float fadeCurveGain (int curve, double x) noexcept;

/** Applies a strip's gain to one block: a jump to the targets on the first block after a reset, a
    linear ramp that reaches them on the last frame when they changed. */
void applyGainRamp (StripState& strip, float targetLeft, float targetRight, float* left, float* right,
                    int frameCount) noexcept;

/** Offline: renders [startFrame, startFrame + frameCount) into left and right (each frameCount
    long), asking shouldCancel between pieces of 8192 frames. Returns false when cancelled; the output
    is then only partly written. Does not reset the nodes: call snapshot.resetNodes() once before the
    first range of a render. */
bool renderMixRange (const MixSnapshot& snapshot, juce::int64 startFrame, juce::int64 frameCount, float* left,
                     float* right, const std::function<bool()>& shouldCancel = {});
} // namespace tonekiln::lab
