#include "lab/model/PitchTimeTarget.h"

#include <cmath>
#include <limits>

namespace tonekiln::lab
{
juce::int64 pitchTimeTargetFrames (juce::int64 sourceFrames, int sourceRate, const PitchTimeParams& params)
{
    if (params.targetFrames > 0)
        return params.targetFrames;

    const int outputRate = params.outputRate > 0 ? params.outputRate : sourceRate;
    const double frames = (((double) sourceFrames * params.timeRatio) * (double) outputRate) / (double) sourceRate;

    // llround of a value outside int64 (or NaN) is undefined; such settings give no length.
    if (!(std::abs (frames) < 9.0e18))
        return 0;
    return (juce::int64) std::llround (frames);
}
} // namespace tonekiln::lab
