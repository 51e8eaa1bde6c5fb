/*
 * Translates between pixels in the insert list and row, gap and chain indices. A drag goes from
 * pixel to gap to target index, and the bar is placed from the same gap.
 */
#include "lab/mixer/logic/InsertListGeometry.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
float insertListHeight (int rowCount) noexcept
{
    return (float) std::max (1, rowCount) * insertRowPitch - (insertRowPitch - insertRowHeight);
}

int insertRowAt (float x, float y, float width, int rowCount) noexcept
{
    if (!(x >= 0.0f && x < width && y >= 0.0f))
        return -1;
    const auto row = (int) std::floor (y / insertRowPitch);
    // The 6 px between rows belong to no row: y 40 lies past row 0's 38 px and gives -1.
    if (row >= rowCount || y >= (float) row * insertRowPitch + insertRowHeight)
        return -1;
    return row;
}

InsertRowZone insertRowZone (float x, float width) noexcept
{
    if (x >= width - 34.0f)
        return InsertRowZone::power;
    // This zone overlaps the power zone by 5 px, where the earlier test wins.
    if (x >= width - 59.0f && x < width - 29.0f)
        return InsertRowZone::remove;
    return InsertRowZone::label;
}

int insertDropGap (float y, int rowCount) noexcept
{
    const auto gap = std::floor ((y + insertRowPitch / 2.0f) / insertRowPitch);
    if (!(gap > 0.0f))
        return 0;
    return (int) std::min (gap, (float) std::max (0, rowCount));
}

std::optional<int> insertMoveTarget (int fromRow, int dropGap) noexcept
{
    // Taking the row out shifts later rows up: row 1 dropped into gap 3 ends at 2, while gaps 1
    // and 2 both leave it in place.
    const auto target = fromRow < dropGap ? dropGap - 1 : dropGap;
    if (target == fromRow)
        return std::nullopt;
    return target;
}

float insertDropBarY (int dropGap) noexcept
{
    return insertRowPitch * (float) dropGap - 4.0f;
}
} // namespace tonekiln::lab
