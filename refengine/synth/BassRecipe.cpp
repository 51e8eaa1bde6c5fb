// Low end: a sub is a sine at the root with a slow release; a bass hit is a filtered saw over a
// sine with a closing filter; a stab is short, resonant and detuned.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderSub (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double hz = midiToHz (ctx.rootMidi);
    const double attack = 0.004 + 0.04 * tb.softness;
    // At lengthScale 1 a 2 s sub gets a time constant of 0.56 to 0.84 s. The floor of 0.05 keeps
    // very short requests audible and the divisor in the decay above zero.
    const double tau = juce::jmax (0.05, ctx.seconds() * 0.35 * tb.lengthScale * rng.range (0.8, 1.2));
    const float even = 0.08f + 0.2f * tb.drive;
    SineOscillator sine;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        // The pitch starts 3 percent high, about half a semitone, and settles on the root within a
        // few times 20 ms.
        float s = sine.next (hz * (1.0 + 0.03 * std::exp (-t / 0.02)), ctx.sampleRate);
        // Squaring a sine yields a component at twice its frequency, so this term adds the octave
        // above, more of it as drive rises.
        s = saturate (s + even * s * s, 0.1f + 0.6f * tb.drive);
        addMono (out, i, s * attackDecay (t, attack, tau));
    }
}

void renderBassHit (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double hz = midiToHz (ctx.rootMidi);
    // The cap leaves at least five time constants before the end, where the level is down to about
    // 0.7 percent. A 1 s hit gets at most 0.2 s.
    const double tau = juce::jmin (0.35 * tb.lengthScale * rng.range (0.8, 1.25), ctx.seconds() / 5.0);
    const double peakCutoff = brightCutoff (1800.0, tb.brightness) * rng.range (0.7, 1.3);
    SawOscillator saw;
    SineOscillator sub;
    StateVariableFilter filter;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        const double cutoff = 120.0 + peakCutoff * std::exp (-t / (0.09 * tb.lengthScale));
        float s = 0.6f * filter.lowpass (saw.next (hz, ctx.sampleRate), cutoff, 1.4, ctx.sampleRate);
        // The sine bypasses the filter, so the root stays once the cutoff has fallen towards 120
        // Hz.
        s += 0.7f * sub.next (hz, ctx.sampleRate);
        // Saturating before the envelope keeps the amount of distortion from fading with the note.
        addMono (out, i, saturate (s, 0.1f + 0.8f * tb.drive) * attackDecay (t, 0.002 + 0.02 * tb.softness, tau));
    }
}

void renderBassStab (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double hz = midiToHz (ctx.rootMidi + 12.0);
    // One side is tuned down and the other up by this ratio, 7 to 21 cents each way, which gives
    // the stab its width.
    const double detune = rng.range (0.004, 0.012);
    const double tau = juce::jmin (0.12 * tb.lengthScale * rng.range (0.8, 1.2), ctx.seconds() / 5.0);
    SawOscillator left, right;
    SquareOscillator square;
    StateVariableFilter filterLeft, filterRight;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        const double cutoff = 200.0 + brightCutoff (3500.0, tb.brightness) * std::exp (-t / 0.05);
        // The saws play an octave above the root, so half their frequency puts the square on the
        // root itself. Both channels share it, which keeps it centred.
        const float sq = 0.3f * square.next (hz * 0.5, ctx.sampleRate);
        const float env = attackDecay (t, 0.0015, tau);
        const float l =
            filterLeft.lowpass (left.next (hz * (1.0 - detune), ctx.sampleRate) + sq, cutoff, 4.0, ctx.sampleRate);
        const float r =
            filterRight.lowpass (right.next (hz * (1.0 + detune), ctx.sampleRate) + sq, cutoff, 4.0, ctx.sampleRate);
        out.addSample (0, i, saturate (l, 0.2f + 0.7f * tb.drive) * env);
        out.addSample (1, i, saturate (r, 0.2f + 0.7f * tb.drive) * env);
    }
}
} // namespace tonekiln::refengine
