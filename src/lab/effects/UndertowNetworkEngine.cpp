/*
 * Turns parameter changes into ramps that the process frames step sample by sample, and sets up
 * the input diffusers. The sample rate must be stored before the smoothers are prepared or the
 * diffusers designed, since both read it.
 */
#include "UndertowNetworkEngine.h"

namespace Undertow
{
// Both chains get the same length, which the paired processing relies on; it expects an even count
// up to 6.
NetworkEngine::NetworkEngine (int diffusersPerSide)
    : diffusersLeft ((size_t) diffusersPerSide), diffusersRight ((size_t) diffusersPerSide)
{
}

void NetworkEngine::setParameters (const EngineParams& params)
{
    sizeSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.size));
    toneSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.tone));
    lowDecaySmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.lowDecay));
    characterSmoothed.setTargetValue (juce::jlimit (0.0f, 1.0f, params.character));
    bypassed = params.bypass;

    // The flag stops coefficient updates at once, while the fade still takes 40 ms to arrive.
    if (params.freeze != frozen)
    {
        frozen = params.freeze;
        freezeFade.setTargetValue (frozen ? 1.0f : 0.0f);
    }
}

void NetworkEngine::prepareSmoothers()
{
    // At 44100 Hz, 0.02 s gives a ramp of 882 steps.
    sizeSmoothed.reset (sampleRate, 0.02);
    toneSmoothed.reset (sampleRate, 0.02);
    lowDecaySmoothed.reset (sampleRate, 0.025);
    characterSmoothed.reset (sampleRate, 0.04);
    freezeFade.reset (sampleRate, 0.04);
    sizeSmoothed.setCurrentAndTargetValue (0.5f);
    toneSmoothed.setCurrentAndTargetValue (0.5f);
    lowDecaySmoothed.setCurrentAndTargetValue (0.5f);
    characterSmoothed.setCurrentAndTargetValue (0.0f);
    freezeFade.setCurrentAndTargetValue (0.0f);
}

// Each list needs one frequency per diffuser on its side.
void NetworkEngine::designDiffusers (const float* leftHz, const float* rightHz, float q)
{
    for (size_t i = 0; i < diffusersLeft.size(); ++i)
    {
        diffusersLeft[i].design (sampleRate, leftHz[i], q);
        diffusersRight[i].design (sampleRate, rightHz[i], q);
    }
}

void NetworkEngine::clearDiffusers() noexcept
{
    for (auto& filter : diffusersLeft)
        filter.clear();

    for (auto& filter : diffusersRight)
        filter.clear();
}
} // namespace Undertow
