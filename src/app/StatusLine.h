#pragma once

// The one-line status at the bottom of the PLAY, KILN and LIBRARY screens, derived from the session
// snapshot and the audition player.

#include "session/SessionView.h"

namespace tonekiln
{
struct StatusLine
{
    juce::String text;
    bool isError = false; // the session's notice: drawn in the error colour
};

/** The first that applies: the notice, the player's error, an unknown submission, a lost job, the
    running job's status, an export; in PLAY and KILN an empty line becomes the offline hint. */
StatusLine statusLineFor (const SessionView& session, const juce::String& previewError, int mode);

/** Minutes and seconds, "mm:ss", each at least two digits (minutes are not wrapped into hours);
    with hundredths ".hh" is appended. */
juce::String formatMinutesSeconds (double seconds, bool withHundredths);
} // namespace tonekiln
