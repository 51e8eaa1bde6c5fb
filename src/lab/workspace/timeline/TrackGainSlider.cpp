/*
 * Converts between an x on the gain slider and a gain in dB by way of amplitude, the slider's
 * length covering 0 to 2.
 */
#include "lab/workspace/timeline/TrackGainSlider.h"

#include "lab/engine/DbToGain.h"
#include "lab/model/ProjectLimits.h"

#include <cmath>

namespace tonekiln::lab
{
double trackGainAtX (const TimelineView& view, float x)
{
    const auto layout = view.trackHeader (0); // the slider has the same x on every lane
    auto a = (double) ((x - layout.gainSliderLeft) / layout.gainSliderWidth);
    // Negated so that a NaN also ends as silence.
    if (!(a >= 0.0))
        return silenceGainDb;
    a = std::min (a, 1.0);
    if (a <= 0.0005)
        return silenceGainDb;
    // The middle gives 20 log10 (1) = 0 dB; the end, 6.02, is cut to 6.
    return juce::jlimit (silenceGainDb, 6.0, 20.0 * std::log10 (2.0 * a));
}

float trackGainSliderPosition (double gainDb)
{
    return juce::jlimit (0.0f, 1.0f, dbToGain (gainDb) / 2.0f);
}
} // namespace tonekiln::lab
