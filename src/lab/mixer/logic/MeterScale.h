#pragma once

// Where a meter shows a level (at the fader law's position, faderPositionForDb): the dB scale beside
// the mixer meters, the lit segments of a segmented bar and the fill of a plain bar.

#include <array>
#include <vector>

namespace tonekiln::lab
{
struct MeterScaleTick
{
    const char* label;
    double position; // 0 at the bottom, 1 at the top
    bool isZero;     // the 0 dB tick is drawn brighter
};

/** "-∞", "-36", "-24", "-18", "-12", "-6", "0", "+6" at the positions 0, 1/7 .. 7/7. */
const std::array<MeterScaleTick, 8>& meterScaleTicks();

struct MeterSegment
{
    float y;       // top of the 4 px cell; the segment is drawn at y + 1, 3 px high
    bool lit;      // at or under the level
    bool overZero; // lies above the 0 dB line (drawn in the clip colour when lit)
};

/** The segments of a meter bar from bottom - 4 upwards, every 4 px, while y >= top - 0.5; a segment
    is lit when the level (above -119 dB) reaches it. */
std::vector<MeterSegment> meterSegments (float top, float height, float levelDb);

/** The y of the peak-hold line (2 px high) of a hold above -119 dB in a bar of that top and height. */
float meterHoldY (float top, float height, float holdDb) noexcept;

/** The height of a plain meter bar's fill: the part up to 0 dB and the part above it. */
struct MeterFill
{
    float belowZero; // from the bottom up, at most the 0 dB position
    float aboveZero; // from the 0 dB position up
};

/** A plain bar of that height filled to the level; nothing at -119 dB or lower. */
MeterFill meterFill (float height, float levelDb) noexcept;
} // namespace tonekiln::lab
