// Synthetic effects: an alien sound is wobbling FM through a ring modulator; a laser zap is a
// fast exponential fall in pitch.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderAlien (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // The draws from rng happen in a fixed order, so adding or moving one changes the sound that
    // an existing seed gives.
    const double carrierHz = midiToHz (ctx.rootMidi) * rng.range (0.8, 1.6);
    const double ratio = rng.range (1.41, 3.7);
    const double wobbleRate = rng.range (2.5, 9.0);
    const double ringHz = rng.range (25.0, 90.0);
    // The release takes at most a third of the sound: with a lengthScale of 1, a 0.6 s sound gets
    // 0.2 s instead of 0.3 s.
    const double release = juce::jmin (0.3 * tb.lengthScale, ctx.seconds() / 3.0);
    SineOscillator carrier, modulator, wobble, ring, tremolo;
    const double tremoloRate = rng.range (0.5, 3.0);
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        const double w = 1.0 + 0.3 * wobble.next (wobbleRate, ctx.sampleRate);
        // The second factor swings between 0 and 1 at 0.7 Hz, so the timbre moves between a nearly
        // plain tone and full modulation.
        const double index = (1.5 + 2.0 * tb.metallic + tb.brightness) * (0.5 + 0.5 * std::sin (twoPi * 0.7 * t));
        // The index is multiplied by the modulator's frequency to give a deviation in Hz, which
        // keeps the depth of modulation the same at every pitch.
        const double fm = index * carrierHz * ratio * modulator.next (carrierHz * ratio * w, ctx.sampleRate);
        // The deviation can exceed the carrier: 200 Hz with a ratio of 2 and an index of 1.5
        // swings by 600 Hz. The floor of 1 Hz keeps the oscillator's frequency positive.
        float s = carrier.next (juce::jmax (1.0, carrierHz * w + fm), ctx.sampleRate);
        // The ring signal is shifted to 0 … 1, so part of the carrier stays audible beside the
        // sidebands.
        s *= 0.5f + 0.5f * ring.next (ringHz, ctx.sampleRate);
        const float env = attackRelease (t, 0.02 + 0.2 * tb.softness, release, ctx.seconds()) *
                          (0.75f + 0.25f * tremolo.next (tremoloRate, ctx.sampleRate));
        addPanned (out, i, saturate (s * env, tb.drive), (float) (0.5 * std::sin (twoPi * 0.3 * t)));
    }
}

void renderLaserZap (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double topHz = brightCutoff (4000.0, tb.brightness) * rng.range (0.7, 1.3);
    const double bottomHz = midiToHz (ctx.rootMidi - 12.0);
    const double fallTau = 0.05 * tb.lengthScale * rng.range (0.7, 1.4);
    // Capped at a sixth of the length, so a short zap still has room for six of these time
    // constants.
    const double ampTau = juce::jmin (0.14 * tb.lengthScale, ctx.seconds() / 6.0);
    SquareOscillator square;
    SawOscillator saw;
    SineOscillator buzz;
    const double buzzRate = rng.range (30.0, 80.0);
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        // Starts at bottomHz + topHz and falls towards bottomHz, one octave under the root. After
        // one fallTau about 37 % of topHz is left.
        const double hz = bottomHz + topHz * std::exp (-t / fallTau);
        const double bent = hz * (1.0 + 0.05 * buzz.next (buzzRate, ctx.sampleRate));
        // The saw runs a fifth above the square, and both follow the same bent pitch, so the
        // interval holds through the fall.
        const float s = 0.5f * square.next (bent, ctx.sampleRate) + 0.5f * saw.next (bent * 1.5, ctx.sampleRate);
        addMono (out, i, saturate (s * attackDecay (t, 0.001, ampTau), tb.drive));
    }
}
} // namespace tonekiln::refengine
