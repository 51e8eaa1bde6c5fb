// Beds of sound: a texture is noise under a wandering band-pass with crackle; granular is a
// cloud of short windowed grains on the notes of a scale, each panned on its own.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

namespace tonekiln::refengine
{
void renderTexture (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    StateVariableFilter left, right;
    double centre = brightCutoff (1200.0, tb.brightness);
    const double fade = ctx.seconds() / 6.0;
    float brownL = 0.0f, brownR = 0.0f;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        // Every 256 frames the centre moves by up to 0.08 octave either way. The steps multiply
        // up, so the limits are needed to keep the walk between 150 Hz and 9 kHz.
        if (i % 256 == 0)
            centre = juce::jlimit (150.0, 9000.0, centre * std::pow (2.0, 0.08 * rng.bipolar()));
        // A leaky sum of white noise, which favours low frequencies. The factor 0.995 lets old
        // values fade, so the sum cannot drift beyond ±10 and settles around 0.29 RMS.
        brownL = 0.995f * brownL + 0.05f * rng.bipolar();
        brownR = 0.995f * brownR + 0.05f * rng.bipolar();
        // With tb.noise at 0 this gives about 72 clicks a second at 48 kHz. The same value goes to
        // both channels, so crackle sits in the centre.
        const float crackle = rng.chance (0.0015 + 0.004 * tb.noise) ? rng.bipolar() : 0.0f;
        const float env = attackRelease (t, fade, fade, ctx.seconds());
        out.addSample (
            0, i,
            saturate ((left.bandpass (rng.bipolar(), centre, 1.5, ctx.sampleRate) + brownL + crackle) * env, tb.drive));
        out.addSample (
            1, i,
            saturate ((right.bandpass (rng.bipolar(), centre * 1.07, 1.5, ctx.sampleRate) + brownR + crackle) * env,
                      tb.drive));
    }
}

void renderGranular (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    static const double scale[] = {0.0, 3.0, 5.0, 7.0, 10.0};
    const double density = rng.range (40.0, 110.0) * (1.0 + tb.noise);
    // A density of 80 over 2 s makes 160 grains, and a very short sound still gets one.
    const int grains = juce::jmax (1, (int) (density * ctx.seconds()));
    const double fade = ctx.seconds() / 5.0;
    for (int g = 0; g < grains; ++g)
    {
        const int start = rng.index (juce::jmax (1, ctx.frames));
        // Grains that start near the end are cut to the frames left, so the inner loop stays
        // inside the buffer.
        const int length =
            juce::jmin (ctx.frames - start, (int) (ctx.sampleRate * rng.range (0.02, 0.09) * tb.lengthScale));
        // The first draw picks the octave below, at or above the root, the second a step of the
        // minor pentatonic scale in semitones. A root of 57 with one octave up and step 7 gives
        // note 76.
        const double hz = midiToHz (ctx.rootMidi + 12.0 * (rng.index (3) - 1) + scale[rng.index (5)]);
        const float pan = (float) rng.range (-0.9, 0.9);
        const bool bright = rng.chance (0.3 + 0.4 * tb.brightness);
        SineOscillator sine;
        SawOscillator saw;
        for (int i = 0; i < length; ++i)
        {
            // A Hann window: it rises from 0 to 1 at the middle of the grain and returns towards
            // 0, so grains begin and end without clicks.
            const float window = 0.5f - 0.5f * std::cos ((float) twoPi * (float) i / (float) length);
            const float s = bright ? 0.5f * saw.next (hz, ctx.sampleRate) : sine.next (hz, ctx.sampleRate);
            // Time is counted from the start of the sound and not of the grain, so the fades shape
            // the cloud as a whole.
            const double t = (start + i) / ctx.sampleRate;
            addPanned (out, start + i, 0.25f * s * window * attackRelease (t, fade, fade, ctx.seconds()), pan);
        }
    }
}
} // namespace tonekiln::refengine
