// Loops: patterns on a sixteenth-note grid at the requested tempo. The rhythmic loop is kick,
// snare and hats; the tonal loop is a plucked arpeggio over a bass on the beats. Every onset
// falls exactly on a grid frame; what rings past the end wraps into the start when asked.

#include "refengine/synth/DspBlocks.h"
#include "refengine/synth/Recipes.h"
#include "refengine/synth/Voices.h"

namespace tonekiln::refengine
{
namespace
{
// A sixteenth lasts 15 / bpm seconds: at 120 bpm and 48 kHz, 6000 frames. Each onset is rounded
// from its own step number instead of summing rounded step lengths, so errors do not build up
// along the loop.
int stepFrame (const RecipeContext& ctx, int step)
{
    return (int) std::llround (step * 15.0 / ctx.bpm * ctx.sampleRate);
}

/** Renders with room for the tail, then folds the tail into the start or drops it. */
template <typename Pattern> void renderLoop (const RecipeContext& ctx, Buffer& out, Pattern&& pattern)
{
    // The pattern draws into a buffer 1.5 s longer than the loop, so late notes can ring on. The
    // kick and hat voices stop at the end of the buffer they are given, so sound beyond this room
    // is cut.
    const int tail = (int) (1.5 * ctx.sampleRate);
    Buffer work (2, ctx.frames + tail);
    work.clear();
    pattern (work);
    for (int channel = 0; channel < 2; ++channel)
    {
        // Copying replaces what the output held, so the loop has to be rendered before anything is
        // layered on it.
        out.copyFrom (channel, 0, work, channel, 0, ctx.frames);
        // The modulo lets a tail longer than the loop wrap more than once: with 48000 frames and a
        // tail of 72000, the first 24000 frames receive two layers. Folding needs ctx.frames above
        // zero.
        if (ctx.foldLoopTail)
            for (int i = 0; i < tail; ++i)
                out.addSample (channel, i % ctx.frames, work.getSample (channel, ctx.frames + i));
    }
}
} // namespace

void renderRhythmicLoop (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    const int steps = ctx.beats * 4;
    // Drawn once, so the kick pattern and hat density stay the same through all bars.
    const bool fourOnFloor = rng.chance (0.6);
    // The draw stands left of the test for punch, so it is made whatever the punch is and the
    // later random values do not shift.
    const bool sixteenthHats = rng.chance (0.4) || tb.punch > 0.5f;
    renderLoop (ctx, out,
                [&] (Buffer& work)
                {
                    for (int step = 0; step < steps; ++step)
                    {
                        const int frame = stepFrame (ctx, step);
                        const int inBar = step % 16;
                        // Four on the floor hits steps 0, 4, 8 and 12. Otherwise 0 and 8 are
                        // certain, 10 comes in 60 percent of bars and 3 in 30 percent, drawn
                        // afresh in each bar.
                        const bool kick = fourOnFloor
                                              ? inBar % 4 == 0
                                              : (inBar == 0 || inBar == 8 || (inBar == 10 && rng.chance (0.6)) ||
                                                 (inBar == 3 && rng.chance (0.3)));
                        if (kick || step == 0)
                        {
                            KickVoice voice;
                            voice.endHz = 50.0 * std::pow (2.0, tb.depthSemitones() / 12.0);
                            voice.startHz = voice.endHz * 4.0;
                            voice.ampTau = 0.12 * tb.lengthScale;
                            voice.click = 0.2f + 0.3f * tb.punch;
                            voice.drive = 0.2f + 0.6f * tb.drive;
                            addKickVoice (work, frame, ctx.sampleRate, voice, rng);
                        }
                        // True on steps 4 and 12, the second and fourth beat of the bar.
                        if (inBar % 8 == 4)
                        {
                            SnareVoice snare;
                            snare.noiseHz = brightCutoff (3000.0, tb.brightness);
                            snare.noiseTau = 0.1 * tb.lengthScale;
                            snare.gain = 0.7f;
                            addSnareVoice (work, frame, ctx.sampleRate, snare, rng);
                        }
                        // Hats fall on eighths, or on every step when sixteenths were chosen.
                        if (step % 2 == 0 || sixteenthHats)
                        {
                            HatVoice hat;
                            // Step 14 rings five times longer in about half the bars, like an open
                            // hat leading into the next bar.
                            hat.tau = (inBar == 14 && rng.chance (0.5) ? 0.15 : 0.03) * tb.lengthScale;
                            // Steps 2, 6, 10 and 14, halfway between the beats, are the loud ones.
                            hat.gain = (step % 4 == 2 ? 0.6f : 0.35f) * (float) rng.range (0.8, 1.0);
                            addHatVoice (work, frame, ctx.sampleRate, hat, rng);
                        }
                    }
                });
}

void renderTonalLoop (const RecipeContext& ctx, SynthRandom& rng, Buffer& out)
{
    const auto& tb = ctx.timbre;
    // The minor pentatonic scale followed by its octave and the third above. The draw below uses
    // the literal 7, so it has to change with the table.
    static const double minorScale[] = {0.0, 3.0, 5.0, 7.0, 10.0, 12.0, 15.0};
    // Semitone offsets from the root, one per bar of 16 steps, repeating after four bars. A root
    // of 57 gives 57, 53, 55 and 60, that is A, F, G and C.
    static const double progression[] = {0.0, -4.0, -2.0, 3.0};
    const int steps = ctx.beats * 4;
    // Notes come on quarters, eighths or sixteenths. Each stride divides 4, so the loop visits
    // every beat and the bass below misses none.
    const int stride = tb.softness > 0.5f ? 4 : (rng.chance (0.5) ? 2 : 1);
    renderLoop (ctx, out,
                [&] (Buffer& work)
                {
                    for (int step = 0; step < steps; step += stride)
                    {
                        const double chordRoot = ctx.rootMidi + progression[(step / 16) % 4];
                        PluckVoice note;
                        note.hz = midiToHz (chordRoot + 12.0 + minorScale[rng.index (7)]);
                        note.decaySeconds = 0.5 * tb.lengthScale;
                        note.brightness = tb.brightness;
                        note.gain = step % 4 == 0 ? 0.8f : 0.55f;
                        addPluckVoice (work, stepFrame (ctx, step), ctx.sampleRate, note, rng);

                        if (step % 4 == 0)
                        {
                            KickVoice bass;
                            // With equal start and end the pitch fall vanishes, and with click at
                            // 0 the kick voice becomes a plain decaying sine. A chord root of 57
                            // puts it on 45, which is 110 Hz.
                            bass.endHz = bass.startHz = midiToHz (chordRoot - 12.0);
                            bass.ampTau = 0.18 * tb.lengthScale;
                            bass.click = 0.0f;
                            bass.drive = 0.2f + 0.5f * tb.drive;
                            bass.gain = 0.6f;
                            // Both voices use one random generator, so swapping bass and pluck
                            // would change the notes that follow for the same seed.
                            addKickVoice (work, stepFrame (ctx, step), ctx.sampleRate, bass, rng);
                        }
                    }
                });
}
} // namespace tonekiln::refengine
