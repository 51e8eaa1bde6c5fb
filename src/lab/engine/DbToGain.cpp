/*
 * Converts decibels to a linear factor; NaN fails the comparison and gives 0.
 */
#include "DbToGain.h"

#include "lab/model/ProjectLimits.h"

#include <cmath>

namespace tonekiln::lab
{
float dbToGain (double db) noexcept
{
    if (!(db > silenceGainDb))
        return 0.0f;
    return (float) std::pow (10.0, db / 20.0);
}
} // namespace tonekiln::lab
