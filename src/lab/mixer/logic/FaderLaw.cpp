/*
 * Maps fader positions to gains and back by interpolating in one shared table, and builds the key
 * and drag steps on that. A drag moves in position space, so its dB per pixel follows the law,
 * while keys add plain dB.
 */
#include "lab/mixer/logic/FaderLaw.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
double faderDbForPosition (double position) noexcept
{
    // Written as a negation so that a position that is not a number also gives silence.
    if (!(position > 0.004))
        return faderSilenceDb;
    if (position >= 1.0)
        return faderLawDb.back();
    // Position 0.5 gives 3.5, so i is 3 and the gain is halfway from -18 to -12: -15 dB. The check
    // for 1 above keeps i + 1 inside the table.
    const auto x = position * 7.0;
    const auto i = (size_t) x;
    return faderLawDb[i] + (faderLawDb[i + 1] - faderLawDb[i]) * (x - (double) i);
}

double faderPositionForDb (double dB) noexcept
{
    if (!(dB > faderLawDb.front()))
        return 0.0;
    if (dB >= faderLawDb.back())
        return 1.0;
    // The top check above guarantees that this search stops inside the table.
    size_t i = 1;
    while (faderLawDb[i] < dB)
        ++i;
    return ((dB - faderLawDb[i - 1]) / (faderLawDb[i] - faderLawDb[i - 1]) + (double) i - 1.0) / 7.0;
}

double roundToTenthDb (double dB) noexcept
{
    return std::round (dB * 10.0) / 10.0;
}

double faderDbAfterKey (double dB, FaderKey key, bool fine) noexcept
{
    const auto step = fine ? 0.1 : 0.5;
    const auto fromSilence = isSilentDb (dB) ? faderLawDb.front() : dB;
    double v = dB;
    switch (key)
    {
        case FaderKey::up:
            v = fromSilence + step;
            break;
        case FaderKey::down:
            v = dB - step;
            break;
        case FaderKey::pageUp:
            v = fromSilence + 3.0;
            break;
        case FaderKey::pageDown:
            v = dB - 3.0;
            break;
        case FaderKey::home:
            v = faderDefaultDb;
            break;
    }
    // One step down from -60 dB therefore lands on silence, not on -60.5.
    if (v < faderLawDb.front())
        return faderSilenceDb;
    return std::min (roundToTenthDb (v), faderKeyTopDb);
}

double faderDbForDrag (double startDb, double pixelsUp, double trackHeight, bool fine) noexcept
{
    const auto start = faderPositionForDb (std::min (faderDragTopDb, startDb));
    const auto travel = trackHeight > 0.0 ? pixelsUp / trackHeight : 0.0;
    return roundToTenthDb (faderDbForPosition (start + travel * (fine ? 0.2 : 1.0)));
}
} // namespace tonekiln::lab
