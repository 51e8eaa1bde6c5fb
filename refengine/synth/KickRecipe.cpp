// Kicks: a sine whose pitch falls fast from a few hundred hertz to the fundamental, with a
// noise click on top; the layer variant is the short, bright top of a kick.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"
#include "refengine/synth/Voices.h"

namespace tonekiln::refengine
{
void addKickVoice (Buffer& out, int start, double sampleRate, const KickVoice& voice, SynthRandom& rng)
{
    // After nine time constants the level is about 0.0001, so rendering stops there or at the
    // buffer's end, whichever is first. With ampTau 0.1 at 48 kHz that is 43201 frames. A start
    // beyond the end gives a negative length and adds nothing.
    const int length = juce::jmin (out.getNumSamples() - start, (int) (voice.ampTau * 9.0 * sampleRate) + 1);
    SineOscillator body;
    StateVariableFilter clickFilter;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        // After one sweepTau about 37 percent of the gap is left: a fall from 200 to 50 Hz then
        // stands at 105 Hz.
        const double hz = voice.endHz + (voice.startHz - voice.endHz) * std::exp (-t / voice.sweepTau);
        float s = body.next (hz, sampleRate) * attackDecay (t, 0.0008, voice.ampTau);
        s += voice.click * clickFilter.highpass (rng.bipolar(), 1500.0, 0.7, sampleRate) * decayEnvelope (t, 0.0025);
        // Body and click are saturated together, and gain comes afterwards so that it changes
        // loudness without changing the distortion.
        addMono (out, start + i, voice.gain * saturate (s, voice.drive));
    }
}

void renderKick (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    KickVoice kick;
    kick.endHz = juce::jlimit (32.0, 90.0, midiToHz (ctx.rootMidi) * rng.range (0.94, 1.06));
    // The start follows the already clamped end pitch: 50 Hz gives 180 to 240 Hz at brightness 0.
    kick.startHz = kick.endHz * rng.range (3.6, 4.8) * (1.0 + 0.35 * tb.brightness);
    // Punch shortens the pitch fall and softness lengthens it. Punch 1 with softness 0 gives about
    // 21 ms before the random factor.
    kick.sweepTau = 0.032 * (1.0 - 0.35 * tb.punch + 0.5 * tb.softness) * rng.range (0.8, 1.2);
    // At least eight time constants fit into the length, so a 0.4 s kick decays with 50 ms or
    // less.
    kick.ampTau = juce::jmin (0.2 * tb.lengthScale * rng.range (0.85, 1.15), ctx.seconds() / 8.0);
    kick.click = juce::jlimit (0.02f, 0.5f, 0.12f + 0.3f * tb.punch - 0.1f * tb.softness + 0.1f * tb.brightness);
    kick.drive = 0.15f + 0.7f * tb.drive;
    addKickVoice (out, 0, ctx.sampleRate, kick, rng);
}

void renderKickLayer (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    KickVoice top;
    // Dividing by 24 applies half the depth: 12 semitones move this pitch by 6.
    top.endHz = rng.range (140.0, 190.0) * std::pow (2.0, tb.depthSemitones() / 24.0);
    top.startHz = top.endHz * rng.range (5.0, 7.0);
    top.sweepTau = 0.01 * rng.range (0.8, 1.3);
    top.ampTau = juce::jmin (0.05 * tb.lengthScale, ctx.seconds() / 8.0);
    top.click = 0.7f + 0.3f * tb.punch;
    top.drive = 0.3f + 0.6f * tb.drive;
    addKickVoice (out, 0, ctx.sampleRate, top, rng);

    StateVariableFilter band;
    // The noise band is limited to 0.25 s and is added over the voice already in the buffer.
    const int length = juce::jmin (ctx.frames, (int) (0.25 * ctx.sampleRate));
    const double centre = brightCutoff (4000.0, tb.brightness) * rng.range (0.8, 1.2);
    for (int i = 0; i < length; ++i)
        addMono (out, i,
                 0.5f * band.bandpass (rng.bipolar(), centre, 1.2, ctx.sampleRate) *
                     decayEnvelope (i / ctx.sampleRate, 0.025 * tb.lengthScale));
}
} // namespace tonekiln::refengine
