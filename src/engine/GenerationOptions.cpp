/*
 * Works out the length a recipe asks for, and reports a length outside the range through the error
 * text while still returning it.
 */
#include "engine/GenerationOptions.h"

#include <cmath>

namespace tonekiln
{
double GenerationOptions::effectiveDuration (double durationSec, juce::String& error) const
{
    error.clear();
    if (isLoop())
    {
        if (std::isfinite (bpm) && bpm > 0.0 && bpm <= 400.0 && beats > 0)
        {
            // 8 beats at 120 BPM give 8 * 60 / 120 = 4 seconds.
            const auto length = beats * 60.0 / bpm;
            if (length < 0.1 || length > 120.0)
                error = "That musical length exceeds the 0.1-120 second range. Change tempo or length.";
            return length;
        }
        error = "Fixed loops need a tempo from 1 to 400 BPM and a musical length.";
        // Without a usable tempo there is no length to compute.
        return 0.0;
    }

    if (!std::isfinite (durationSec) || durationSec < 0.1 || durationSec > 120.0)
        error = "Choose a length from 0.1 to 120 seconds.";
    return durationSec;
}
} // namespace tonekiln
