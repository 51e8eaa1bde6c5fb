#pragma once

// The ranges a project's gains, pans and names may hold: the one place they are named. The edits
// limit what they store to them, the validator refuses a file that leaves them, and the views read
// them here.

namespace tonekiln::lab
{
/** The lowest gain anywhere in a project, in dB: silence. */
inline constexpr double silenceGainDb = -120.0;
/** The highest gains, in dB, of a track, a clip and the master. */
inline constexpr double maxTrackGainDb = 48.0, maxClipGainDb = 48.0, maxMasterGainDb = 12.0;
/** Pan from full left to full right. */
inline constexpr double minPan = -1.0, maxPan = 1.0;
/** The longest project title or track name. */
inline constexpr int maxNameLength = 160;
} // namespace tonekiln::lab
