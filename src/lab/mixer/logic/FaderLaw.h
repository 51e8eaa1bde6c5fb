#pragma once

// The mixer fader's fixed non-linear dB law and the fader's key and drag steps. The law places
// -60, -36, -24, -18, -12, -6, 0 and +6 dB at the positions 0, 1/7 .. 7/7, linear between them;
// the meters and their scales use the same positions.

#include "lab/model/ProjectLimits.h"

#include <array>

namespace tonekiln::lab
{
/** The gains at the positions 0, 1/7 .. 7/7. */
inline constexpr std::array<double, 8> faderLawDb{-60.0, -36.0, -24.0, -18.0, -12.0, -6.0, 0.0, 6.0};

inline constexpr double faderSilenceDb = silenceGainDb; // the gain of a fader at the bottom
inline constexpr double faderDefaultDb = 0.0;           // double-click and Home
inline constexpr double faderDragTopDb = 6.0;           // a drag stops here
inline constexpr double faderKeyTopDb = 12.0;           // keys and typed gains stop here

/** A gain this low is shown and treated as silence. */
inline bool isSilentDb (double dB) noexcept
{
    return dB <= -119.0;
}

/** -120 at or below 0.004, +6 at or above 1, else linear between the law's neighbours. */
double faderDbForPosition (double position) noexcept;

/** 0 at or below -60 dB, 1 at or above +6 dB, else linear between the law's neighbours. */
double faderPositionForDb (double dB) noexcept;

/** A gain rounded to 0.1 dB (halves away from zero). */
double roundToTenthDb (double dB) noexcept;

enum class FaderKey
{
    up,
    down,
    pageUp,
    pageDown,
    home
};

/** The gain after a key: 0.5 dB steps (0.1 when fine), 3 dB pages, Home 0 dB; steps up from
    silence start at -60 dB; below -60 dB gives silence, else rounded to 0.1 dB and capped at +12. */
double faderDbAfterKey (double dB, FaderKey key, bool fine) noexcept;

/** The gain of a drag that started at startDb and has moved pixelsUp on a track trackHeight
    pixels long (five times finer when fine), rounded to 0.1 dB; never above +6 dB. */
double faderDbForDrag (double startDb, double pixelsUp, double trackHeight, bool fine) noexcept;
} // namespace tonekiln::lab
