#pragma once

// The pan knob's steps: values from -1 (left) to +1 (right) in hundredths, its key and drag
// steps and the angle of its pointer.

namespace tonekiln::lab
{
inline constexpr double panDefault = 0.0; // double-click

/** Rounded to 0.01 (halves away from zero) and limited to -1 .. +1; a value that is not a number gives centre. */
double roundPan (double pan) noexcept;

/** The pan after the Left (-0.01) or Right (+0.01) key. */
double panAfterKey (double pan, bool right) noexcept;

/** The pan of a drag that started at startPan and has travelled dx right and dy down: right or up
    turns right, 150 px (600 when fine) take the pan from centre to one side. */
double panForDrag (double startPan, double dx, double dy, bool fine) noexcept;

/** The pointer's angle in radians from straight up, clockwise: +-135 degrees at the ends. */
double panPointerAngle (double pan) noexcept;
} // namespace tonekiln::lab
