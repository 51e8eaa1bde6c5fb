/*
 * Provides the default side-by-side processing, which simply runs each kernel over its own buffers
 * in turn.
 */
#include "EffectDsp.h"

namespace tonekiln::lab
{
void EffectDsp::processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                                   int numSamples)
{
    for (int k = 0; k < count; ++k)
        kernels[k]->process (lefts[k], rights[k], numSamples);
}
} // namespace tonekiln::lab
