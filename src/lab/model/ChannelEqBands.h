#pragma once

// A channel EQ's bands in the form the EQ kernel and its response curve take.

#include "lab/effects/catalogue/ChannelEqResponse.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
EqBandSettings eqBandSettings (const ChannelEq& eq);
} // namespace tonekiln::lab
