#pragma once

// The displayed meter of one mixer channel: the level falls 26 dB per second and jumps up at
// once, the peak hold stays 1.5 s and then falls 40 dB per second, and a peak above full scale
// latches the clip light until the meter is clicked.

namespace tonekiln::lab
{
struct MeterState
{
    static constexpr float floorDb = -120.0f;
    static constexpr float levelFallDbPerSecond = 26.0f;
    static constexpr float holdFallDbPerSecond = 40.0f;
    static constexpr double holdSeconds = 1.5;

    float level[2] = {floorDb, floorDb}; // dB, left and right
    float hold[2] = {floorDb, floorDb};  // dB
    double holdTime[2] = {0.0, 0.0};     // seconds, when each hold was last raised
    bool clipped = false;

    /** One meter tick with the linear peaks taken from the store since the last one. */
    void update (float peakLeft, float peakRight, double now, double dt) noexcept;

    /** A click on the meter or the clip light: the clip light goes out and both holds drop to the floor. */
    void clearHoldsAndClip() noexcept;
};

/** A linear peak in dB, floored at -120 (also for 0 and below). */
float peakToDb (float peak) noexcept;
} // namespace tonekiln::lab
