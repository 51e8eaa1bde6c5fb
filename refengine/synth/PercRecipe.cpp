// Percussion: a snare is a two-mode tone plus shaped noise; the prompt picks a clap (several
// noise bursts), a tom (mostly tone), a rim (short high tone) or a shaker (soft noise).

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"
#include "refengine/synth/Voices.h"

namespace tonekiln::refengine
{
// Mixes one voice into the buffer from frame start, adding to what is there so that several voices
// can overlap. The length follows the slower of the two decays, nine time constants of it, and is
// cut at the buffer's end; a start at or beyond the end adds nothing.
void addSnareVoice (Buffer& out, int start, double sampleRate, const SnareVoice& voice, SynthRandom& rng)
{
    const int length = juce::jmin (out.getNumSamples() - start,
                                   (int) (juce::jmax (voice.toneTau, voice.noiseTau) * 9.0 * sampleRate) + 1);
    SineOscillator low, high;
    StateVariableFilter band;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // The pitch starts at 1.5 times toneHz and settles within a few 10 ms time constants: 200
        // Hz begins at 300 Hz and is near 237 Hz after 10 ms.
        const double bend = 1.0 + 0.5 * std::exp (-t / 0.01);
        const float tone =
            (low.next (voice.toneHz * bend, sampleRate) + 0.5f * high.next (voice.toneHz * 1.6 * bend, sampleRate)) *
            attackDecay (t, 0.0005, voice.toneTau);
        const float noise =
            band.bandpass (rng.bipolar(), voice.noiseHz, 0.7, sampleRate) * attackDecay (t, 0.0008, voice.noiseTau);
        addMono (out, start + i, voice.gain * (voice.tone * tone + (1.0f - voice.tone) * 1.6f * noise));
    }
}

void renderPercHit (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // Caps the decay times at an eighth of the sound, so 0.5 s allows at most 62.5 ms.
    const double limit = ctx.seconds() / 8.0;
    if (ctx.says ("clap"))
    {
        const int bursts = 3 + rng.index (2);
        for (int b = 0; b < bursts; ++b)
        {
            SnareVoice burst;
            burst.tone = 0.0f;
            burst.noiseHz = brightCutoff (1300.0, tb.brightness);
            // The early bursts are 8 ms ticks; the last one rings on and forms the clap's tail.
            burst.noiseTau = juce::jmin (b == bursts - 1 ? 0.09 * tb.lengthScale : 0.008, limit);
            // The tone is muted here, but the voice lasts as long as its slower decay, so a tiny
            // value lets noiseTau set the length.
            burst.toneTau = 0.001;
            addSnareVoice (out, (int) (b * rng.range (0.008, 0.013) * ctx.sampleRate), ctx.sampleRate, burst, rng);
        }
        return;
    }

    // These settings describe a plain snare; the branches below overwrite just what differs. A
    // tom, for example, keeps the noise pitch and decay set here. When a prompt names several
    // kinds, the first matching branch wins.
    SnareVoice hit;
    hit.toneHz = midiToHz (ctx.rootMidi) * rng.range (0.9, 1.1);
    hit.noiseHz = brightCutoff (3000.0, tb.brightness);
    hit.toneTau = juce::jmin (0.06 * tb.lengthScale, limit);
    hit.noiseTau = juce::jmin (0.12 * tb.lengthScale * rng.range (0.8, 1.2), limit);
    // A neutral prompt gives 0.45; full noise alone lowers it to 0.15 and full punch alone raises
    // it to 0.65.
    hit.tone = juce::jlimit (0.1f, 0.9f, 0.45f - 0.3f * tb.noise + 0.2f * tb.punch);
    if (ctx.says ("tom"))
    {
        hit.toneHz = midiToHz (ctx.rootMidi - 10.0);
        hit.toneTau = juce::jmin (0.2 * tb.lengthScale, limit);
        hit.tone = 0.85f;
    }
    else if (ctx.says ("rim") || ctx.says ("wood") || ctx.says ("block"))
    {
        hit.toneHz = rng.range (700.0, 1000.0);
        hit.toneTau = hit.noiseTau = juce::jmin (0.015 * tb.lengthScale, limit);
        hit.tone = 0.8f;
    }
    else if (ctx.says ("shaker"))
    {
        hit.tone = 0.0f;
        hit.noiseHz = brightCutoff (7000.0, tb.brightness);
        hit.noiseTau = juce::jmin (0.07 * tb.lengthScale, limit);
    }
    addSnareVoice (out, 0, ctx.sampleRate, hit, rng);
}
} // namespace tonekiln::refengine
