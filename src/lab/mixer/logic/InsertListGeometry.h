#pragma once

// The insert list's rows (38 px high, 44 px apart) and what a press or drag in them means: the
// row under a point, its power and remove zones, the gap a dragged row would drop into and the
// chain index that drop moves the row to.

#include <optional>

namespace tonekiln::lab
{
inline constexpr float insertRowPitch = 44.0f;
inline constexpr float insertRowHeight = 38.0f;

/** The height a list of that many rows wants; an empty list keeps the height of one row. */
float insertListHeight (int rowCount) noexcept;

/** The row at (x, y) in a list of that width, or -1. */
int insertRowAt (float x, float y, float width, int rowCount) noexcept;

enum class InsertRowZone
{
    label, // a click opens the effect, a drag reorders
    power, // toggles bypass at the press
    remove // removes at the press
};

InsertRowZone insertRowZone (float x, float width) noexcept;

/** The gap nearest to y, 0 .. rowCount. */
int insertDropGap (float y, int rowCount) noexcept;

/** The chain index a row moved into a gap ends at; empty when it stays where it is. */
std::optional<int> insertMoveTarget (int fromRow, int dropGap) noexcept;

/** The y of the drop bar's top (2 px high) for a gap: in the middle of the 6 px gap above its row. */
float insertDropBarY (int dropGap) noexcept;
} // namespace tonekiln::lab
