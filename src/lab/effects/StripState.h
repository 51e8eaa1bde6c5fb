#pragma once

// The gain state of one mixer channel, kept across mix snapshots so that gain and pan changes
// ramp instead of jumping. Read and written by the rendering thread only; the registry creates it.

namespace tonekiln::lab
{
struct StripState
{
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    bool started = false; // the first block jumps to its target instead of ramping from 1.0
};
} // namespace tonekiln::lab
