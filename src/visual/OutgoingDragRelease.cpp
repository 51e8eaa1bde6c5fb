/*
 * Steps a drag from running to released, then back to idle on the step that reports its end.
 */
#include "visual/OutgoingDragRelease.h"

namespace tonekiln::visual
{
namespace
{
constexpr double frameworkReleaseWaitMs = 500.0;
} // namespace

bool OutgoingDragRelease::step (bool pointerButtonDown, bool frameworkButtonDown, double nowMs) noexcept
{
    if (phase == Phase::none)
        return false;
    if (pointerButtonDown)
    {
        phase = Phase::running;
        return false;
    }
    if (phase == Phase::running)
    {
        phase = Phase::released;
        releasedAtMs = nowMs;
    }
    // A release first seen at 1000 ms waits until 1500 at most while the framework still shows a
    // button.
    if (frameworkButtonDown && nowMs < releasedAtMs + frameworkReleaseWaitMs)
        return false;
    phase = Phase::none;
    return true;
}
} // namespace tonekiln::visual
