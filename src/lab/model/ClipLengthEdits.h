#pragma once

// The 50-200 % stretch limit that every change of a clip's length keeps. The length, stretch and
// follow-tempo edits themselves are members of Project.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The stretch a length needs against the clip's natural length (a natural length below 2 counts as 1). */
double stretchRatioFor (const Project& project, const Clip& clip, juce::int64 lengthFrames);

/** Within 50-200 %, with a margin for rounding so that exactly 0.5 and 2 pass (a NaN does not). */
bool stretchRatioAllowed (double ratio);

/** The ratio as a whole percentage, halves to even. */
juce::String stretchPercentText (double ratio);
} // namespace tonekiln::lab
