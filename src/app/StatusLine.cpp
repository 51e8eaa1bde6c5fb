/*
 * Picks one sentence by priority and formats playing times. Only the session's notice is marked as
 * an error; the player's error is shown as ordinary text.
 */
#include "app/StatusLine.h"

#include "app/WorkbenchMode.h"

#include <cmath>

namespace tonekiln
{
StatusLine statusLineFor (const SessionView& session, const juce::String& previewError, int mode)
{
    if (session.notice.isNotEmpty())
        return {session.notice, true};

    juce::String text;
    if (previewError.isNotEmpty())
        text = previewError;
    else if (session.submissionUnknown)
        text = "Previous request outcome unknown. No automatic retry.";
    else if (session.jobState == "lost")
        text = "Previous job interrupted. Start a new generation explicitly.";
    else if (session.jobActive)
        text = session.status;
    else if (session.lastExport != juce::File())
        text = "WAV EXPORTED";

    // Also reached when an active job has an empty status, so the hint can show then too.
    if (text.isEmpty() && (mode == mode::play || mode == mode::kiln) && !session.ready)
        text = "Sound engine offline. Check setup or reconnect.";
    return {text, false};
}

// 75.5 seconds gives "01:15", or "01:15.50" with hundredths.
juce::String formatMinutesSeconds (double seconds, bool withHundredths)
{
    // A length nobody can play (not a number, negative or beyond a year) reads as zero or a year.
    seconds = std::isfinite (seconds) ? juce::jlimit (0.0, 31536000.0, seconds) : 0.0;
    const auto whole = (juce::int64) seconds;
    auto text = juce::String (whole / 60).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    // Cut off, not rounded, to agree with the whole seconds: 59.999 gives "00:59.99".
    if (withHundredths)
        text << "." << juce::String (((juce::int64) (seconds * 100.0)) % 100).paddedLeft ('0', 2);
    return text;
}
} // namespace tonekiln
