// Anything else: a tone of random harmonics with its own envelope over a breath of shaped noise.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderOther (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    constexpr int harmonics = 6;
    float levels[harmonics];
    for (auto& level : levels)
        level = (float) rng.range (0.0, 1.0);
    const double hz = midiToHz (ctx.rootMidi);
    // Raised to the power h below, this leaves the fundamental alone and pushes higher partials
    // sharp: with metallic 1 the sixth partial sits at 6 × 1.02^5, about 6.62 times hz instead of
    // 6.
    const double stretch = 1.0 + 0.02 * tb.metallic;
    // The cap ties the decay to the sound's length, so a 1 s sound gets a tau of at most 0.25 s
    // even when the prompt asks for a long one.
    const double tau = juce::jmin (0.6 * tb.lengthScale * rng.range (0.7, 1.4), ctx.seconds() / 4.0);
    const double attack = 0.005 + 0.2 * tb.softness;
    SineOscillator partials[harmonics];
    StateVariableFilter breath;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        float s = 0.0f;
        for (int h = 0; h < harmonics; ++h)
            s += levels[h] / (float) (h + 1) * partials[h].next (hz * (h + 1) * std::pow (stretch, h), ctx.sampleRate);
        s += (0.1f + 0.5f * tb.noise) *
             breath.bandpass (rng.bipolar(), brightCutoff (1500.0, tb.brightness), 1.0, ctx.sampleRate);
        addMono (out, i, saturate (0.4f * s * attackDecay (t, attack, tau), tb.drive));
    }
}
} // namespace tonekiln::refengine
