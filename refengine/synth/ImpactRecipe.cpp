// An impact: a falling low boom, a noise crack and a long dark tail.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderImpact (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // Dividing the length by 6 here and by 5 below lets both decays nearly finish: a 3 s impact
    // caps the boom at 0.5 s and the tail at 0.6 s.
    const double boomTau = juce::jmin (0.5 * tb.lengthScale * rng.range (0.8, 1.2), ctx.seconds() / 6.0);
    const double tailTau = juce::jmin (0.9 * tb.lengthScale, ctx.seconds() / 5.0);
    // Depth shifts 38 Hz in semitones: +12 would give 76 and is held at 60, -12 would give 19 and
    // is held at 25.
    const double endHz = juce::jlimit (25.0, 60.0, 38.0 * std::pow (2.0, tb.depthSemitones() / 12.0));
    SineOscillator boom;
    StateVariableFilter crack, tailLeft, tailRight;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        const double hz = endHz + 70.0 * std::exp (-t / 0.12);
        const float body = boom.next (hz, ctx.sampleRate) * attackDecay (t, 0.001, boomTau);
        const float hit = (0.4f + 0.4f * tb.punch) *
                          crack.bandpass (rng.bipolar(), brightCutoff (2200.0, tb.brightness), 0.9, ctx.sampleRate) *
                          decayEnvelope (t, 0.025);
        // The tail darkens from 1.3 times the bright cutoff to 0.3 times.
        const double tailCutoff = brightCutoff (900.0, tb.brightness) * (0.3 + std::exp (-t / 0.4));
        const float tail = 0.5f * attackDecay (t, 0.01, tailTau);
        // Boom and crack are the same on both sides and stay centred. Each tail filter gets its
        // own noise draw, which makes the tail wide.
        const float l = body + hit + tail * tailLeft.lowpass (rng.bipolar(), tailCutoff, 0.7, ctx.sampleRate);
        const float r = body + hit + tail * tailRight.lowpass (rng.bipolar(), tailCutoff, 0.7, ctx.sampleRate);
        out.addSample (0, i, saturate (l, 0.2f + 0.7f * tb.drive));
        out.addSample (1, i, saturate (r, 0.2f + 0.7f * tb.drive));
    }
}
} // namespace tonekiln::refengine
