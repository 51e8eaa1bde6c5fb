/*
 * Turns a render request and a seed into audio plus a list of the steps applied. The prompt and
 * the request first fill a recipe context, from which fresh sound is rendered. A text request uses
 * that sound directly, as one render or as a hit repeated on the beats, while the other operations
 * combine it with the source audio. The finishing steps then run in a fixed order on the same
 * buffer, and most of them append a record to the result.
 */
#include "refengine/synth/Renderer.h"

#include "refengine/synth/PostProcess.h"
#include "refengine/synth/RecipeContext.h"
#include "refengine/synth/SourceOperations.h"
#include "refengine/synth/WavFiles.h"

namespace tonekiln::refengine
{
namespace
{
constexpr float peakTarget = 0.891251f; // -1 dBFS

juce::var params (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        object->setProperty (key, value);
    return object;
}

// Takes the context by value, so the new length and seed stay local to this render. The salt gives
// each kind of edit different randomness from the same seed, and salt 0 leaves the seed as it is.
// The buffer must be cleared because recipes add to what it holds.
juce::AudioBuffer<float> renderFresh (RecipeContext ctx, int frames, uint64_t salt)
{
    ctx.frames = juce::jmax (1, frames);
    ctx.seed ^= salt;
    juce::AudioBuffer<float> audio (2, ctx.frames);
    audio.clear();
    renderRecipe (ctx, audio);
    return audio;
}
/** Classes whose sound is one hit; as a loop they strike on every beat. */
bool isStruck (SampleClass sampleClass)
{
    // A class not listed here is rendered as one sound across the whole loop instead of being
    // struck on each beat.
    switch (sampleClass)
    {
        case SampleClass::kick:
        case SampleClass::kickLayer:
        case SampleClass::bassHit:
        case SampleClass::bassStab:
        case SampleClass::tonalStab:
        case SampleClass::pluck:
        case SampleClass::impact:
        case SampleClass::metallicFx:
        case SampleClass::laserZap:
        case SampleClass::percHit:
            return true;
        default:
            return false;
    }
}

/** A one-shot class as a loop: the same hit, one beat long, struck on every beat. */
juce::AudioBuffer<float> renderStruckLoop (const RecipeContext& ctx, int frames)
{
    // Each start is rounded from its exact position, so rounding errors do not build up over the
    // loop. At 130 bpm and 44100 Hz a beat is 20353.85 frames, and the hits land on 0, 20354,
    // 40708 and 61062.
    const auto beatStart = [&] (int beat) { return (int) std::llround (beat * 60.0 / ctx.bpm * engineSampleRate); };
    // Rounding the length down keeps a hit from reaching past the next start, whichever way that
    // start was rounded. It is rendered once, so the strikes are identical.
    const auto hit = renderFresh (ctx, (int) std::floor (60.0 / ctx.bpm * engineSampleRate), 0);
    juce::AudioBuffer<float> loop (2, frames);
    loop.clear();
    // The limit on the copied length matters for the last beat, which can be cut short: 1.9 s at
    // 120 bpm rounds to 4 beats, and the fourth gets 0.4 s.
    for (int beat = 0; beat < ctx.beats; ++beat)
        for (int channel = 0; channel < 2; ++channel)
            loop.copyFrom (channel, beatStart (beat), hit, channel, 0,
                           juce::jmin (hit.getNumSamples(), frames - beatStart (beat)));
    return loop;
}
} // namespace

// Rounds once over the whole loop: 4 beats at 130 bpm and 44100 Hz give 81415 frames. The tempo
// must be above zero, which the call below checks first.
int loopFrames (double bpm, int beats) noexcept
{
    return (int) std::llround ((double) beats * 60.0 / bpm * engineSampleRate);
}

RenderResult renderSound (const RenderSpec& spec, uint64_t seed)
{
    RecipeContext ctx;
    ctx.sampleClass = spec.sampleClass;
    ctx.sampleRate = engineSampleRate;
    ctx.timbre = timbreFromPrompt (spec.prompt);
    ctx.words = promptWords (spec.prompt);
    ctx.seed = seed;
    ctx.foldLoopTail = spec.loopRepair;
    // The fallback keeps the beat arithmetic from dividing by zero when no tempo is given.
    ctx.bpm = spec.bpm > 0.0 ? spec.bpm : 120.0;
    // Pitch has a generator of its own, so giving a fixed note does not shift the random draws
    // made inside the recipe.
    SynthRandom pitchRandom (seed ^ 0x51ed27a3ull);
    // Zero is a valid note, and a negative value asks for a choice: the class default, moved by
    // depth and then by up to two semitones either way. Depth 0.6 means -4.2, rounded to -4.
    ctx.rootMidi = spec.rootMidi >= 0 ? (double) spec.rootMidi
                                      : defaultRootMidi (spec.sampleClass) + std::round (ctx.timbre.depthSemitones()) +
                                            (pitchRandom.index (5) - 2);

    RenderResult result;
    const bool loop = spec.operation == Operation::text && (spec.loop || isLoopClass (spec.sampleClass));
    if (spec.operation == Operation::text)
    {
        int frames = (int) std::llround (spec.durationSec * engineSampleRate);
        // With a tempo and a beat count the length comes from the beats and durationSec is
        // ignored; otherwise the duration rules and the beats are estimated from it, 2 s at 120
        // bpm giving 4.
        if (spec.loop && spec.bpm > 0.0 && spec.beats >= 1)
        {
            frames = loopFrames (spec.bpm, spec.beats);
            ctx.beats = spec.beats;
        }
        else
        {
            ctx.beats = juce::jmax (1, (int) std::llround (spec.durationSec * ctx.bpm / 60.0));
        }
        result.audio =
            loop && isStruck (spec.sampleClass) ? renderStruckLoop (ctx, frames) : renderFresh (ctx, frames, 0);
    }
    else
    {
        const auto& source = *spec.source;
        const int sourceFrames = source.getNumSamples();
        const int start = juce::jlimit (0, sourceFrames, (int) std::llround (spec.startSec * engineSampleRate));
        // Keeps the range at least one frame long. The end is not held to the source's length,
        // because a continuation runs past it.
        const int end = juce::jmax (start + 1, (int) std::llround (spec.endSec * engineSampleRate));
        if (spec.operation == Operation::variation)
        {
            result.audio = applyVariation (source, renderFresh (ctx, sourceFrames, 1), spec.amount, engineSampleRate);
            result.applied.add (appliedStep ("variation", params ({{"amount", spec.amount}})));
        }
        else if (spec.operation == Operation::inpaint)
        {
            result.audio = applyInpaint (source, renderFresh (ctx, end - start, 2), start, end, engineSampleRate);
            result.applied.add (
                appliedStep ("inpaint", params ({{"startSec", spec.startSec}, {"endSec", spec.endSec}})));
        }
        else
        {
            const int total = juce::jmax (sourceFrames, end);
            // Fresh sound covers just the added part plus the stretch where it overlaps the
            // source. The total is never below the source's length, so an early end cannot shorten
            // it.
            const int freshFrames = total - sourceFrames + continuationOverlap (sourceFrames, engineSampleRate);
            result.audio = applyContinuation (source, renderFresh (ctx, freshFrames, 3), total, engineSampleRate);
            result.applied.add (
                appliedStep ("continue", params ({{"startSec", spec.startSec}, {"endSec", spec.endSec}})));
        }
    }

    if (spec.profileId.isNotEmpty() && spec.profileStrength > 0.0)
    {
        applyProfile (result.audio, spec.profileId, spec.profileStrength, engineSampleRate);
        result.applied.add (
            appliedStep ("profile", params ({{"adapterId", spec.profileId}, {"strength", spec.profileStrength}})));
    }
    // This adds a record and leaves the audio alone; the given note already set the pitch when the
    // context was filled.
    if (spec.pitchCorrect && spec.rootMidi >= 0)
        result.applied.add (appliedStep ("pitch_correct", params ({{"midi", spec.rootMidi}})));
    if (loop && spec.bpm > 0.0)
        result.applied.add (appliedStep ("fixed_loop_length", params ({{"bpm", spec.bpm}, {"beats", spec.beats}})));
    else if (spec.bpm > 0.0)
        result.applied.add (appliedStep ("prompt_tempo", params ({{"bpm", spec.bpm}})));
    if (loop && spec.loopRepair)
        result.applied.add (appliedStep ("loop_repair"));
    // Loops are left out because trimming would break their beat length, and edits because their
    // times must keep lining up with the source.
    if (spec.trim && !loop && spec.operation == Operation::text)
    {
        trimSilence (result.audio, engineSampleRate);
        result.applied.add (appliedStep ("trim"));
    }
    if (spec.fade)
    {
        // A loop gets just 0.5 ms at each end to keep the dip at its seam short; other sounds get
        // a longer 15 ms fade-out.
        const double fadeIn = loop ? 0.0005 : 0.001;
        const double fadeOut = loop ? 0.0005 : 0.015;
        applyFades (result.audio, fadeIn, fadeOut, engineSampleRate);
        result.applied.add (appliedStep ("fade", params ({{"inSec", fadeIn}, {"outSec", fadeOut}})));
    }
    if (spec.normalize)
    {
        normalizePeak (result.audio, peakTarget);
        result.applied.add (appliedStep ("normalize", params ({{"mode", "peak"}, {"peakDb", -1.0}})));
    }
    else if (result.audio.getMagnitude (0, result.audio.getNumSamples()) > 1.0f)
    {
        // Without normalising, a sound over full scale is still brought down to a peak of 1.0.
        // Quieter sounds keep their level, and no step is recorded for this.
        normalizePeak (result.audio, 1.0f);
    }
    return result;
}
} // namespace tonekiln::refengine
