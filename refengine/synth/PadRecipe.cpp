// Held sounds: a pad is a chord of detuned saw voices spread across the stereo field under a
// slowly moving filter; a drone is a few low voices breathing slowly; an atmosphere is moving
// bands of noise with sparse high glints.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"

#include <vector>

namespace tonekiln::refengine
{
void renderPad (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // A negative brightness settles on minor without drawing a random number, so the later draws
    // shift by one compared with a brighter prompt on the same seed.
    const bool minor = tb.brightness < 0.0f || rng.chance (0.5);
    const std::vector<double> chord{0.0, 7.0, 12.0, minor ? 15.0 : 16.0, rng.chance (0.5) ? 14.0 : 19.0};
    // Attack and release each take at most a third of the sound, so they cannot overlap.
    const double attack = juce::jmin (0.3 + 1.2 * tb.softness, ctx.seconds() / 3.0);
    const double release = ctx.seconds() / 3.0;
    const double lfoRate = rng.range (0.08, 0.3);

    struct Voice
    {
        SawOscillator saw;
        // Holds the voice's final frequency in Hz, detune included; it goes straight to the
        // oscillator.
        double ratio;
        float pan;
    };
    std::vector<Voice> voices;
    // Each of the five notes gets three saws, fifteen in all. The factor d - 1 runs through -1, 0
    // and 1, so the middle saw stays in tune while the outer two get separately drawn offsets.
    // Width sets the pan range: ±0.9 at width 1, ±0.54 at 0 and ±0.18 at -1.
    for (auto interval : chord)
        for (int d = 0; d < 3; ++d)
            voices.push_back ({{},
                               midiToHz (ctx.rootMidi + interval) * (1.0 + (d - 1) * rng.range (0.002, 0.007)),
                               (float) rng.range (-0.9, 0.9) * (0.6f + 0.4f * tb.width)});
    // Random start phases keep the nearly equal pitches from starting in step, which would pile up
    // their peaks at the onset.
    for (auto& voice : voices)
        voice.saw.phase = rng.uniform();

    StateVariableFilter filterLeft, filterRight;
    SineOscillator lfo;
    const float scale = 1.0f / (float) voices.size();
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        float l = 0.0f, r = 0.0f;
        for (auto& voice : voices)
        {
            const float s = voice.saw.next (voice.ratio, ctx.sampleRate);
            // The two gains sum to 2, so a centred voice enters both sides at full level and
            // panning leaves l + r unchanged.
            l += s * (1.0f - voice.pan);
            r += s * (1.0f + voice.pan);
        }
        // Both filters share this cutoff, so the two sides sweep together; at brightness 0 a full
        // sine swing moves it between 450 and 1350 Hz.
        const double cutoff = brightCutoff (900.0, tb.brightness) * (1.0 + 0.5 * lfo.next (lfoRate, ctx.sampleRate));
        const float env = attackRelease (t, attack, release, ctx.seconds()) * scale;
        out.addSample (0, i, saturate (filterLeft.lowpass (l, cutoff, 0.8, ctx.sampleRate) * env, tb.drive));
        out.addSample (1, i, saturate (filterRight.lowpass (r, cutoff, 0.8, ctx.sampleRate) * env, tb.drive));
    }
}

void renderDrone (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double intervals[] = {0.0, 7.0, 12.0, -12.0};
    SineOscillator sines[4], breaths[4];
    SawOscillator saws[4];
    double breathRates[4];
    for (auto& rate : breathRates)
        rate = rng.range (0.03, 0.15);
    StateVariableFilter air, body;
    const double fade = ctx.seconds() / 5.0;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        float s = 0.0f;
        for (int v = 0; v < 4; ++v)
        {
            const double hz = midiToHz (ctx.rootMidi + intervals[v]);
            // The gain swings between 0.2 and 1.0, so no voice drops out completely; the separate
            // rates keep the four from rising and falling together.
            const float breath = 0.6f + 0.4f * breaths[v].next (breathRates[v], ctx.sampleRate);
            s += breath * (0.7f * sines[v].next (hz, ctx.sampleRate) +
                           0.3f * body.lowpass (saws[v].next (hz * 1.001, ctx.sampleRate),
                                                brightCutoff (600.0, tb.brightness), 0.7, ctx.sampleRate));
        }
        const float noise = (0.05f + 0.3f * tb.noise) *
                            air.bandpass (rng.bipolar(), brightCutoff (2500.0, tb.brightness), 0.8, ctx.sampleRate);
        const float env = attackRelease (t, fade, fade, ctx.seconds()) * 0.25f;
        out.addSample (0, i, saturate ((s + noise) * env, tb.drive));
        // The noise enters the two sides with opposite signs: it sounds wide and, before
        // saturation, cancels in a mono sum while the tones stay centred.
        out.addSample (1, i, saturate ((s - noise) * env, tb.drive));
    }
}

void renderAtmosphere (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    constexpr int bands = 3;
    StateVariableFilter left[bands], right[bands];
    double centres[bands], drift[bands];
    for (int b = 0; b < bands; ++b)
    {
        centres[b] = brightCutoff (400.0 * (b + 1) * (b + 1), tb.brightness) * rng.range (0.7, 1.4);
        drift[b] = rng.range (0.05, 0.2);
    }
    SineOscillator glint;
    double glintHz = midiToHz (ctx.rootMidi + 36.0);
    // A negative start time means that no glint is sounding.
    double glintStart = -1.0;
    const double fade = ctx.seconds() / 4.0;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        float l = 0.0f, r = 0.0f;
        for (int b = 0; b < bands; ++b)
        {
            // Each centre moves by up to half its value either way, and the offset b (in radians)
            // starts the bands at different points of their drift.
            const double centre = centres[b] * (1.0 + 0.5 * std::sin (twoPi * drift[b] * t + b));
            // Left and right draw their own noise, which is what makes the bands stereo; sharing
            // one draw would collapse them to mono.
            l += left[b].bandpass (rng.bipolar(), centre, 2.5, ctx.sampleRate);
            r += right[b].bandpass (rng.bipolar(), centre, 2.5, ctx.sampleRate);
        }
        // Dividing by the sample rate makes this about 0.6 starts per second at any rate, an
        // average wait of some 1.7 s. Nothing is drawn while a glint holds the slot, so glints do
        // not overlap.
        if (glintStart < 0.0 && rng.chance (0.6 / ctx.sampleRate))
        {
            glintStart = t;
            glintHz = midiToHz (ctx.rootMidi + 24.0 + 12.0 * rng.index (3) + 7.0 * rng.index (2));
        }
        float g = 0.0f;
        if (glintStart >= 0.0)
        {
            const double age = t - glintStart;
            g = 0.15f * glint.next (glintHz, ctx.sampleRate) * attackDecay (age, 0.2, 0.6 * tb.lengthScale);
            if (age > 4.0)
                glintStart = -1.0;
        }
        const float env = attackRelease (t, fade, fade, ctx.seconds()) * 0.5f;
        out.addSample (0, i, (l + g) * env);
        out.addSample (1, i, (r + g) * env);
    }
}
} // namespace tonekiln::refengine
