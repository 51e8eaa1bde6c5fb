/*
 * Sends every changed pan through roundPan, so key and drag results stay on the 0.01 grid.
 */
#include "lab/mixer/logic/PanLaw.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
double roundPan (double pan) noexcept
{
    // Clamping would not remove a NaN, since its comparisons with the limits are false.
    if (std::isnan (pan))
        return panDefault;
    return std::clamp (std::round (pan * 100.0) / 100.0, -1.0, 1.0);
}

double panAfterKey (double pan, bool right) noexcept
{
    return roundPan (pan + (right ? 0.01 : -0.01));
}

double panForDrag (double startPan, double dx, double dy, bool fine) noexcept
{
    return roundPan ((dx - dy) / (fine ? 600.0 : 150.0) + startPan);
}

double panPointerAngle (double pan) noexcept
{
    return pan * 0.75 * 3.14159265358979323846;
}
} // namespace tonekiln::lab
