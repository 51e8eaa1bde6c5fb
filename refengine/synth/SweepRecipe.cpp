// Transitions: a riser climbs in pitch, filter and level to its very end; a downlifter starts
// at full level and falls away.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
namespace
{
/** One sweep; `rising` chooses the direction, p runs 0 → 1 over the sound. */
void renderSweep (const RecipeContext& ctx, SynthRandom& rng, Buffer& out, bool rising)
{
    const auto& tb = ctx.timbre;
    const double lowHz = midiToHz (ctx.rootMidi - 12.0);
    const double octaves = rng.range (2.0, 3.5);
    const float noiseLevel = 0.5f + 0.4f * tb.noise;
    SawOscillator saw, saw2;
    StateVariableFilter noiseLeft, noiseRight, tone;
    for (int i = 0; i < ctx.frames; ++i)
    {
        // Dividing by frames - 1 makes the last frame reach exactly 1, so a riser peaks on its
        // final frame. The jmax covers a sound of one frame.
        const double p = (double) i / juce::jmax (1, ctx.frames - 1);
        const double climb = rising ? p : 1.0 - p;
        // Squaring the climb puts much of the pitch movement near the top: with 3 octaves, half
        // the climb has raised the pitch by just 0.75 octave.
        const double hz = lowHz * std::pow (2.0, octaves * climb * climb);
        const double cutoff = brightCutoff (150.0, tb.brightness) * std::pow (60.0, climb);
        // The riser grows from silence to full level. The downlifter would start at full level
        // with a click, so a 3 ms ramp leads it in.
        const float level =
            rising ? (float) std::pow (p, 1.5)
                   : (float) std::pow (1.0 - p, 2.0) * juce::jmin (1.0f, (float) (i / (0.003 * ctx.sampleRate)));
        const float t = tone.lowpass (saw.next (hz, ctx.sampleRate) + saw2.next (hz * 1.01, ctx.sampleRate), cutoff,
                                      2.0, ctx.sampleRate);
        // Left and right get noise of their own, which makes the noise wide while the shared saw
        // tone stays in the middle.
        const float nl = noiseLeft.bandpass (rng.bipolar(), cutoff, 1.5, ctx.sampleRate);
        const float nr = noiseRight.bandpass (rng.bipolar(), cutoff, 1.5, ctx.sampleRate);
        out.addSample (0, i, saturate ((0.4f * t + noiseLevel * nl) * level, tb.drive));
        out.addSample (1, i, saturate ((0.4f * t + noiseLevel * nr) * level, tb.drive));
    }
}
} // namespace

void renderRiser (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    renderSweep (ctx, rng, out, true);
}
void renderDownlifter (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    renderSweep (ctx, rng, out, false);
}
} // namespace tonekiln::refengine
