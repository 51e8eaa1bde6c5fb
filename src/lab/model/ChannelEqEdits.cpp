/*
 * Stores a channel's EQ within its allowed ranges and tells whether a project has channel
 * processing. Out-of-range numbers are pulled in, not refused, so only a missing channel makes the
 * edit fail.
 */
#include "lab/model/Project.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// A NaN has no place in the range; it falls back to the band's default so the project stays savable.
double limited (double value, double minimum, double maximum, double fallback)
{
    // Comparisons with NaN are false, so jlimit would pass it through; other values are clamped, a
    // gain of 30 to 24.
    if (std::isnan (value))
        return fallback;
    return juce::jlimit (minimum, maximum, value);
}
} // namespace

bool Project::setChannelEq (const juce::String& channelId, const ChannelEq& eq, juce::String& error)
{
    auto* target = channelEqOf (channelId);
    if (target == nullptr)
    {
        error = "That track no longer exists.";
        return false;
    }

    const auto defaults = ChannelEq::defaultBands();
    ChannelEq stored;
    stored.on = eq.on;
    for (size_t i = 0; i < stored.bands.size(); ++i)
    {
        stored.bands[i].frequencyHz = limited (eq.bands[i].frequencyHz, 20.0, 20000.0, defaults[i].frequencyHz);
        stored.bands[i].gainDb = limited (eq.bands[i].gainDb, -24.0, 24.0, defaults[i].gainDb);
        stored.bands[i].q = limited (eq.bands[i].q, 0.1, 18.0, defaults[i].q);
    }
    *target = stored;
    return true;
}

bool Project::hasChannelProcessing() const
{
    // An EQ that is on counts even with flat bands, because isDefault also requires it to be off.
    if (!masterInserts.empty() || !masterEq.isDefault())
        return true;
    for (const auto& track : tracks)
        if (!track.inserts.empty() || !track.channelEq.isDefault())
            return true;
    return false;
}
} // namespace tonekiln::lab
