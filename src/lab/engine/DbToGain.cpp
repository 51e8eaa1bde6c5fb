#include "DbToGain.h"

#include <cmath>

namespace tonekiln::lab
{
float dbToGain (double db) noexcept
{
    if (!(db > -120.0))
        return 0.0f;
    return (float) std::pow (10.0, db / 20.0);
}
} // namespace tonekiln::lab
