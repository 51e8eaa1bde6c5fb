/*
 * Copies each band's frequency, gain and Q by index, keeping the band order.
 */
#include "lab/model/ChannelEqBands.h"

namespace tonekiln::lab
{
EqBandSettings eqBandSettings (const ChannelEq& eq)
{
    EqBandSettings bands;
    for (size_t i = 0; i < bands.size(); ++i)
        bands[i] = {eq.bands[i].frequencyHz, eq.bands[i].gainDb, eq.bands[i].q};
    return bands;
}
} // namespace tonekiln::lab
