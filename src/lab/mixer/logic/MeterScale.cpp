/*
 * Turns levels into meter geometry, with heights taken from the fader law so that bars, hold line
 * and scale labels line up with the fader. Levels above 0 dB are kept apart from those below.
 */
#include "lab/mixer/logic/MeterScale.h"

#include "lab/mixer/logic/FaderLaw.h"

#include <algorithm>

namespace tonekiln::lab
{
const std::array<MeterScaleTick, 8>& meterScaleTicks()
{
    static const std::array<MeterScaleTick, 8> ticks{{
        {"-\xe2\x88\x9e", 0.0, false},
        {"-36", 1.0 / 7.0, false},
        {"-24", 2.0 / 7.0, false},
        {"-18", 3.0 / 7.0, false},
        {"-12", 4.0 / 7.0, false},
        {"-6", 5.0 / 7.0, false},
        {"0", 6.0 / 7.0, true},
        {"+6", 1.0, false},
    }};
    return ticks;
}

std::vector<MeterSegment> meterSegments (float top, float height, float levelDb)
{
    const auto bottom = top + height;
    const auto zeroLine = bottom - (float) faderPositionForDb (0.0) * height;
    const auto levelLine = bottom - (float) faderPositionForDb (levelDb) * height;
    const auto audible = !isSilentDb (levelDb);

    std::vector<MeterSegment> segments;
    // Segments run upwards from the bottom, 4 px apart: a height of 40 gives ten. The half pixel
    // of slack keeps the top one despite rounding.
    for (auto y = bottom - 4.0f; y >= top - 0.5f; y -= 4.0f)
        segments.push_back ({y, audible && y + 2.0f >= levelLine, zeroLine > y});
    return segments;
}

float meterHoldY (float top, float height, float holdDb) noexcept
{
    return top + height - (float) faderPositionForDb (holdDb) * height - 1.0f;
}

MeterFill meterFill (float height, float levelDb) noexcept
{
    if (isSilentDb (levelDb) || !(height > 0.0f))
        return {};
    const auto filled = (float) faderPositionForDb (levelDb) * height;
    const auto zero = (float) faderPositionForDb (0.0) * height;
    // Splits the bar at 0 dB: at height 140, +6 dB gives 120 and 20, and -6 dB gives 100 and 0.
    return {std::min (filled, zero), std::max (0.0f, filled - zero)};
}
} // namespace tonekiln::lab
