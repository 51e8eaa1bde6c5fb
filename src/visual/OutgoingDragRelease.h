#pragma once

// When a drag of files out of one of the program's windows must end: at the pointer's release, whether the
// program under it finishes the drop or not. Window-free; a timer feeds it the pointer's state.

namespace tonekiln::visual
{
class OutgoingDragRelease
{
public:
    /** Files were handed to the framework's drag out of the window. */
    void begin() noexcept { phase = Phase::running; }

    bool isWatching() const noexcept { return phase != Phase::none; }

    /** One timer step: whether the display's pointer holds a button now, whether the framework's own state still
        shows one (it has dealt with the release, and sent the drop, once it shows none) and the time in ms. True,
        once per drag, when the drag is to be ended now: at the release, or half a second after it when the
        framework never saw the release (it happened over another program's window). */
    bool step (bool pointerButtonDown, bool frameworkButtonDown, double nowMs) noexcept;

private:
    enum class Phase
    {
        none,
        running,
        released
    };
    Phase phase = Phase::none;
    double releasedAtMs = 0.0;
};
} // namespace tonekiln::visual
