#pragma once

// What stops a background LAB render early: its caller's cancel flag, the pool job it runs in being
// asked to exit, or both. Read between blocks on the rendering thread.

#include <juce_core/juce_core.h>

#include <atomic>

namespace tonekiln::lab
{
struct JobStop
{
    /** Either may be null; a stop made from a bare flag (or nothing) converts implicitly. */
    JobStop (const std::atomic<bool>* flag = nullptr, const juce::ThreadPoolJob* job = nullptr) noexcept
        : cancelFlag (flag), poolJob (job)
    {
    }

    bool requested() const noexcept
    {
        return (cancelFlag != nullptr && cancelFlag->load()) || (poolJob != nullptr && poolJob->shouldExit());
    }

    const std::atomic<bool>* cancelFlag;
    const juce::ThreadPoolJob* poolJob;
};
} // namespace tonekiln::lab
