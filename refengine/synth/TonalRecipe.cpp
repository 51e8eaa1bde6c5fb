// Pitched one-shots: a chord stab of detuned saws under a closing filter, a plucked string and
// a sustained lead with delayed vibrato.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"
#include "refengine/synth/Voices.h"

#include <vector>

namespace tonekiln::refengine
{
void addPluckVoice (Buffer& out, int start, double sampleRate, const PluckVoice& voice, SynthRandom& rng)
{
    const int available = out.getNumSamples() - start;
    // With frames at 0 the voice runs for three times decaySeconds: 0.8 s at 48 kHz gives 115201
    // frames. A start at or past the buffer's end makes the length zero or negative, and the voice
    // adds nothing.
    const int length =
        juce::jmin (available, voice.frames > 0 ? voice.frames : (int) (voice.decaySeconds * 3.0 * sampleRate) + 1);
    if (length <= 0)
        return;

    for (int channel = 0; channel < 2; ++channel)
    {
        // The strings lie about 2.6 cents below and above the note, and they are excited by
        // separate noise, so the two channels differ.
        const double hz = voice.hz * (channel == 0 ? 0.9985 : 1.0015);
        const double period = sampleRate / hz;
        const int delay = juce::jmax (2, (int) period);
        const float fraction = (float) (period - delay);
        // The loop gain that makes the string fall by 60 dB over decaySeconds.
        const float feedback = (float) std::pow (0.001, period / (voice.decaySeconds * sampleRate));
        // A brightness of 0 gives 0.5 and 1 gives 0.1. renderPluck can push brightness beyond 1 by
        // adding punch, and the limits then hold the smoothing between its two ends.
        const float damping = juce::jlimit (0.05f, 0.95f, 0.5f - 0.4f * voice.brightness);
        std::vector<float> line ((size_t) delay + 2);
        StateVariableFilter exciter;
        // The line is filled with filtered noise, which acts as the pluck itself. Brightness moves
        // the cutoff by two octaves per unit: 2 kHz at 0, 8 kHz at 1.
        for (auto& sample : line)
            sample =
                exciter.lowpass (rng.bipolar(), 2000.0 * std::pow (4.0, (double) voice.brightness), 0.7, sampleRate);

        size_t position = 0;
        float previous = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const size_t next = (position + 1) % line.size();
            const float current = line[position] + fraction * (line[next] - line[position]);
            // Smoothing against the previous filtered value takes more from the highs than the
            // lows on each trip round the line, so the string darkens as it rings.
            const float filtered = (1.0f - damping) * current + damping * previous;
            previous = filtered;
            // The slot is overwritten after it has been read, and the stored value comes round
            // again one trip later.
            line[position] = filtered * feedback;
            position = next;
            // A note with a fixed length may still be ringing at its end, so its last 64 frames
            // ramp down to avoid a click.
            const float fadeOut = voice.frames > 0 ? juce::jmin (1.0f, (float) (length - i) / 64.0f) : 1.0f;
            out.addSample (channel, start + i, voice.gain * current * fadeOut);
        }
    }
}

void renderTonalStab (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // A dark timbre forces a minor third. The random draw is skipped in that case, which shifts
    // the values that later draws receive.
    const bool minor = tb.brightness < 0.0f || rng.chance (0.5);
    const std::vector<double> chord{0.0, minor ? 3.0 : 4.0, 7.0, rng.chance (0.5) ? 10.0 : 12.0};
    const double tau = juce::jmin (0.25 * tb.lengthScale * rng.range (0.8, 1.2), ctx.seconds() / 5.0);
    // Two saws per chord note: even indices play left and odd ones right, tuned 0.3 % down and up
    // for width.
    std::vector<SawOscillator> saws (chord.size() * 2);
    StateVariableFilter filterLeft, filterRight;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        float l = 0.0f, r = 0.0f;
        for (size_t n = 0; n < chord.size(); ++n)
        {
            const double hz = midiToHz (ctx.rootMidi + chord[n]);
            l += saws[n * 2].next (hz * 0.997, ctx.sampleRate);
            r += saws[n * 2 + 1].next (hz * 1.003, ctx.sampleRate);
        }
        // The cutoff falls towards 300 Hz and not to zero, so the chord keeps its low body after
        // the filter has closed.
        const double cutoff = 300.0 + brightCutoff (4500.0, tb.brightness) * std::exp (-t / (0.08 + 0.1 * tb.softness));
        const float env = attackDecay (t, 0.003 + 0.03 * tb.softness, tau) * 0.3f;
        out.addSample (0, i, saturate (filterLeft.lowpass (l, cutoff, 1.2, ctx.sampleRate) * env, tb.drive));
        out.addSample (1, i, saturate (filterRight.lowpass (r, cutoff, 1.2, ctx.sampleRate) * env, tb.drive));
    }
}

void renderPluck (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    PluckVoice pluck;
    pluck.hz = midiToHz (ctx.rootMidi);
    // Held to two thirds of the sound's length, so a short pluck has decayed well before the
    // buffer ends: 0.9 s allows 0.6 s.
    pluck.decaySeconds = juce::jmin (0.9 * ctx.timbre.lengthScale * rng.range (0.8, 1.2), ctx.seconds() / 1.5);
    pluck.brightness = ctx.timbre.brightness + 0.3f * ctx.timbre.punch;
    addPluckVoice (out, 0, ctx.sampleRate, pluck, rng);
}

void renderLeadOneshot (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const double hz = midiToHz (ctx.rootMidi);
    const double vibratoRate = rng.range (4.5, 6.5);
    // Attack is limited to a quarter and release to a third of the sound, which leaves at least
    // five twelfths between them.
    const double attack = juce::jmin (0.008 + 0.15 * tb.softness, ctx.seconds() / 4.0);
    const double release = juce::jmin (0.15 * tb.lengthScale, ctx.seconds() / 3.0);
    SawOscillator saw;
    SquareOscillator square;
    SineOscillator vibrato;
    StateVariableFilter filter;
    for (int i = 0; i < ctx.frames; ++i)
    {
        const double t = i / ctx.sampleRate;
        // No vibrato for the first 0.15 s, then it grows over 0.3 s to ±0.6 % of the pitch. At 0.3
        // s the depth is half of that.
        const double depth = 0.006 * juce::jlimit (0.0, 1.0, (t - 0.15) / 0.3);
        const double pitch = hz * (1.0 + depth * vibrato.next (vibratoRate, ctx.sampleRate));
        const float s = 0.6f * saw.next (pitch, ctx.sampleRate) + 0.4f * square.next (pitch * 1.002, ctx.sampleRate);
        const float f = filter.lowpass (s, brightCutoff (2500.0, tb.brightness), 1.0 + tb.punch, ctx.sampleRate);
        // The envelope comes after the saturation, so the drive colours the tone equally through
        // attack and release. The stab above applies its envelope first and gets cleaner as it
        // decays.
        addMono (out, i, saturate (f, tb.drive) * attackRelease (t, attack, release, ctx.seconds()));
    }
}
} // namespace tonekiln::refengine
