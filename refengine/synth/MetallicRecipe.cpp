// Metal: hats are clusters of inharmonic square partials above 7 kHz; other metallic sounds are
// struck bars and bells whose inharmonic partials each ring out at their own rate.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"
#include "refengine/synth/Voices.h"

namespace tonekiln::refengine
{
void addHatVoice (Buffer& out, int start, double sampleRate, const HatVoice& voice, SynthRandom& rng)
{
    // Multiplied by 8 and at pitch 1 these lie between 1642 and 6400 Hz. With a highpass around 7
    // kHz, what is heard is mostly their harmonics.
    static const double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    const int length = juce::jmin (out.getNumSamples() - start, (int) (voice.tau * 9.0 * sampleRate) + 1);
    SquareOscillator squares[6];
    // Random start phases keep the six squares from rising together and make each hit differ a
    // little.
    for (auto& square : squares)
        square.phase = rng.uniform();
    StateVariableFilter highpass, shape;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        float s = 0.0f;
        for (int p = 0; p < 6; ++p)
            s += squares[p].next (partials[p] * 8.0 * voice.pitch, sampleRate);
        // Two highpass stages in a row cut the low partials more steeply than one could. Each
        // needs its own filter object because the filter carries state from sample to sample.
        s = highpass.highpass (s + 0.5f * rng.bipolar(), voice.highpassHz, 0.8, sampleRate);
        s = shape.highpass (s, voice.highpassHz * 0.8, 0.7, sampleRate);
        addMono (out, start + i, voice.gain * 0.2f * s * attackDecay (t, 0.0005, voice.tau));
    }
}

void renderMetallic (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // Hat and cymbal words take the hat voice and return, so the struck modes below are not mixed
    // in.
    if (ctx.says ("hat") || ctx.says ("hihat") || ctx.says ("cymbal") || ctx.says ("ride"))
    {
        HatVoice hat;
        const bool open = ctx.says ("open") || ctx.says ("cymbal") || ctx.says ("ride");
        // Open sounds ring about eight times longer than closed ones, but six time constants have
        // to fit into the length.
        hat.tau = juce::jmin ((open ? 0.35 : 0.045) * tb.lengthScale * rng.range (0.8, 1.25), ctx.seconds() / 6.0);
        hat.pitch = rng.range (0.92, 1.08) * std::pow (2.0, tb.brightness * 0.3);
        hat.highpassHz = brightCutoff (7000.0, tb.brightness * 0.3f);
        addHatVoice (out, 0, ctx.sampleRate, hat, rng);
        return;
    }

    // Free-bar and bell modes, jittered per seed so that every variant rings differently.
    static const double modes[] = {1.0, 2.756, 5.404, 8.933, 13.344, 1.483, 3.897, 6.21};
    // Metallic 0 gives 5 modes and 1 gives 8, the whole table. A larger count would read past its
    // end.
    const int count = 5 + (int) (3.0f * tb.metallic);
    const double base = midiToHz (ctx.rootMidi + 12.0) * rng.range (0.9, 1.1);
    const double ringTau = juce::jmin (1.2 * tb.lengthScale, ctx.seconds() / 5.0);
    for (int m = 0; m < count; ++m)
    {
        const double hz = base * modes[m] * rng.range (0.985, 1.015);
        // A sine above half the sample rate would fold back as a wrong, lower tone, so partials
        // near that limit are left out.
        if (hz > ctx.sampleRate * 0.45)
            continue;
        // Later table entries die sooner: mode 4 gets about 0.29 of ringTau before the random
        // factor. The position in the table decides this, not the pitch, so the low 1.483 in place
        // 5 is short as well.
        const double tau = ringTau / (1.0 + 0.6 * m) * rng.range (0.8, 1.2);
        // Odd entries are held back to 60 percent at brightness 0 and reach their full share at 1.
        const float level = (float) (1.0 / (1.0 + 0.5 * m)) * (m % 2 == 0 ? 1.0f : 0.6f + 0.4f * tb.brightness);
        const float pan = (float) rng.range (-0.6, 0.6);
        SineOscillator partial;
        partial.phase = rng.uniform();
        // Each partial stops after nine of its own time constants, which saves work on the short
        // ones.
        const int length = juce::jmin (ctx.frames, (int) (tau * 9.0 * ctx.sampleRate) + 1);
        for (int i = 0; i < length; ++i)
            addPanned (out, i,
                       0.3f * level * partial.next (hz, ctx.sampleRate) * attackDecay (i / ctx.sampleRate, 0.0008, tau),
                       pan);
    }
    // The strike is a noise burst over the partials. With a 4 ms decay, little is left when it
    // stops at 30 ms.
    StateVariableFilter strike;
    const int strikeLength = juce::jmin (ctx.frames, (int) (0.03 * ctx.sampleRate));
    for (int i = 0; i < strikeLength; ++i)
        addMono (out, i,
                 (0.2f + 0.3f * tb.punch) * strike.highpass (rng.bipolar(), 3000.0, 0.7, ctx.sampleRate) *
                     decayEnvelope (i / ctx.sampleRate, 0.004));
}
} // namespace tonekiln::refengine
