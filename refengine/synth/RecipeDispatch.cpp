// Picks the recipe of a class and gives the result its stereo width.

#include "refengine/synth/Recipes.h"

#include <vector>

namespace tonekiln::refengine
{
namespace
{
using Recipe = void (*) (const RecipeContext&, SynthRandom&, Buffer&);

Recipe recipeFor (SampleClass sampleClass)
{
    static const Recipe recipes[] = {
        renderKick,       renderKickLayer,   renderSub,      renderBassHit,      renderBassStab,   renderTonalStab,
        renderPluck,      renderLeadOneshot, renderPad,      renderDrone,        renderAtmosphere, renderRiser,
        renderDownlifter, renderImpact,      renderMetallic, renderAlien,        renderLaserZap,   renderGlitch,
        renderTexture,    renderGranular,    renderPercHit,  renderRhythmicLoop, renderTonalLoop,  renderOther};
    return recipes[(int) sampleClass];
}

/** Width a class gets before the prompt widens or narrows it; the low end stays mono. */
float baseWidth (SampleClass sampleClass)
{
    switch (sampleClass)
    {
        case SampleClass::kick:
        case SampleClass::sub:
        case SampleClass::bassHit:
            return 0.0f;
        case SampleClass::kickLayer:
        case SampleClass::bassStab:
        case SampleClass::percHit:
        case SampleClass::loopRhythmic:
            return 0.1f;
        default:
            return 0.3f;
    }
}

/** Adds a side signal made from the delayed mid, which widens without changing the mono sum. */
void widen (Buffer& out, float width, double sampleRate)
{
    if (width <= 0.0f)
        return;
    const int delay = (int) (0.011 * sampleRate);
    std::vector<float> mid ((size_t) out.getNumSamples());
    for (int i = 0; i < out.getNumSamples(); ++i)
        mid[(size_t) i] = 0.5f * (out.getSample (0, i) + out.getSample (1, i));
    for (int i = delay; i < out.getNumSamples(); ++i)
    {
        const float side = 0.35f * width * mid[(size_t) (i - delay)];
        out.addSample (0, i, side);
        out.addSample (1, i, -side);
    }
}
} // namespace

void renderRecipe (const RecipeContext& ctx, juce::AudioBuffer<float>& out)
{
    SynthRandom rng (ctx.seed);
    recipeFor (ctx.sampleClass) (ctx, rng, out);
    widen (out, juce::jlimit (0.0f, 1.0f, baseWidth (ctx.sampleClass) + 0.5f * ctx.timbre.width), ctx.sampleRate);
}
} // namespace tonekiln::refengine
