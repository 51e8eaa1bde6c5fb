#pragma once

// "ui-preferences.json" in the client state folder: the appearance the next start opens in.

namespace tonekiln::visual
{
/** True only for a readable preference file of this schema whose appearance is exactly "dark";
    a missing, unreadable or foreign file means light and is never reported. */
bool loadDarkAppearancePreference();

/** Writes the preference atomically; false (silently, the old file kept) when the state folder is
    unavailable or the write fails. */
bool saveAppearancePreference (int appearance);

/** The start-up step: makes the stored appearance current (dark 1, else 0) before anything is shown. */
void applyStoredAppearance();
} // namespace tonekiln::visual
