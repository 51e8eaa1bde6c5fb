// A glitch: the length cut into short grid slices, each a blip, a crushed noise burst, a repeat
// of the slice before, or silence.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderGlitch (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // At 48 kHz and lengthScale 1 a slice is 1440 to 3360 frames. The floor of 64 keeps the
    // divisors taken from it, slice / 4 and slice / 2, above zero.
    const int slice = juce::jmax (64, (int) (ctx.sampleRate * rng.range (0.03, 0.07) * tb.lengthScale));
    const int gate = juce::jmin (88, slice / 4);
    int previousStart = -1;
    for (int start = 0; start < ctx.frames; start += slice)
    {
        const int length = juce::jmin (slice, ctx.frames - start);
        // The first slice has nothing to repeat, so the fifth choice is offered only from the
        // second on. Choice 3 has no case and stays silent.
        const int choice = rng.index (previousStart >= 0 ? 5 : 4);
        const double hz = midiToHz (ctx.rootMidi + 12.0 * rng.index (4) + rng.index (12));
        const int crushStep = 1 + rng.index (24);
        SquareOscillator blip;
        StateVariableFilter colour;
        float held = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            float s = 0.0f;
            switch (choice)
            {
                case 0:
                    s = 0.6f * blip.next (hz, ctx.sampleRate);
                    break;
                case 1:
                    // A new noise value is taken every crushStep frames and held in between, then
                    // rounded to sixths: 0.4 becomes 2.4, rounds to 2 and gives 0.333.
                    if (i % crushStep == 0)
                        held =
                            colour.bandpass (rng.bipolar(), brightCutoff (2500.0, tb.brightness), 0.8, ctx.sampleRate) *
                            2.0f;
                    s = std::round (held * 6.0f) / 6.0f;
                    break;
                case 2:
                    // A sine two octaves below hz, switched off and on every 32 frames.
                    s = 0.7f * std::sin ((float) (twoPi * hz * 0.25 * i / ctx.sampleRate)) * (float) ((i / 32) % 2);
                    break;
                case 4:
                    // Plays the first half of the previous slice twice. The index stays below
                    // start, so only finished frames are read, with their saturation and fades
                    // included.
                    s = out.getSample (0, previousStart + i % (slice / 2));
                    break;
                default:
                    break;
            }
            // The first and last frame of a slice are zero, with ramps of gate frames between, so
            // neighbouring slices join without a click.
            const float edge = juce::jmin (1.0f, juce::jmin ((float) i, (float) (length - 1 - i)) / (float) gate);
            addMono (out, start + i, saturate (s, tb.drive) * edge);
        }
        previousStart = start;
    }
}
} // namespace tonekiln::refengine
