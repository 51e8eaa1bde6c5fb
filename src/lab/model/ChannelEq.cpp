/*
 * Supplies the four starting bands and the two tests made on an EQ, whether it is untouched and
 * whether its numbers are within range.
 */
#include "lab/model/Project.h"

namespace tonekiln::lab
{
std::array<ChannelEqBand, 4> ChannelEq::defaultBands()
{
    return {ChannelEqBand{80.0, 0.0, 0.707}, ChannelEqBand{400.0, 0.0, 1.0}, ChannelEqBand{2500.0, 0.0, 1.0},
            ChannelEqBand{10000.0, 0.0, 0.707}};
}

bool ChannelEq::isDefault() const
{
    // The comparison is exact, so an EQ that is off but has one moved band is not default.
    return !on && bands == defaultBands();
}

bool ChannelEq::bandsInRange() const
{
    for (const auto& band : bands)
    {
        // Written as positive tests so that a NaN fails.
        if (!(band.frequencyHz >= 20.0 && band.frequencyHz <= 20000.0))
            return false;
        if (!(band.gainDb >= -24.0 && band.gainDb <= 24.0))
            return false;
        if (!(band.q >= 0.1 && band.q <= 18.0))
            return false;
    }
    return true;
}
} // namespace tonekiln::lab
