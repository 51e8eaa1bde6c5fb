/*
 * Checks one recipe and turns it into the JSON body of a generation request. The model is settled
 * first because one check depends on it, then the value checks run and stop at the first failure,
 * and only then is the body filled. Operations that work on a source add an audio input, which has
 * checks of its own and can still refuse the recipe late; text operations add tags and a duration
 * instead. A refusal is a void var with the sentence in the error text.
 */
#include "engine/GenerationRequest.h"

#include "base/HexIds.h"
#include "base/JsonObjects.h"
#include "base/RuntimeConfig.h"

#include <cmath>

namespace tonekiln
{
namespace
{
bool isTextOperation (const GenerationOptions& o)
{
    return o.operation == "text";
}

bool isKnownOperation (const juce::String& op)
{
    return op == "text" || op == "variation" || op == "inpaint" || op == "continue";
}

bool within (double v, double low, double high)
{
    // Both bounds are inclusive; NaN and infinity fail.
    return std::isfinite (v) && v >= low && v <= high;
}

/** Splits at commas outside double quotes (the quotes stay), trims, drops empty items, keeps the first
    `maximum` items and cuts each to 40 characters. */
juce::Array<juce::var> listItems (const juce::String& text, int maximum)
{
    juce::StringArray items;
    juce::String current;
    bool quoted = false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The quote only toggles the state and is still copied below. The text rock, "drum, bass",
        // , jazz gives three items, the second with its quotes and inner comma. A quote that is
        // never closed makes the rest of the text one item.
        if (c == '"')
            quoted = !quoted;

        if (c == ',' && !quoted)
        {
            items.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    // The last item has no comma behind it, so it is added here. Empty text yields one empty item,
    // which the next loop drops.
    items.add (current);

    juce::Array<juce::var> kept;
    for (const auto& item : items)
    {
        const auto trimmed = item.trim();
        // Blank items are skipped before counting, so they do not use up one of the places.
        if (trimmed.isNotEmpty() && kept.size() < maximum)
            kept.add (trimmed.substring (0, 40));
    }
    return kept;
}

bool fails (juce::String& error, const char* sentence)
{
    // Returning true lets a check set its sentence and refuse in a single return statement.
    error = sentence;
    return true;
}

/** Checks 1 to 13; true (with the sentence) when one fails. */
bool recipeRefused (const juce::String& prompt, double durationSec, int variants, const GenerationOptions& o,
                    const juce::String& requestId, bool music, juce::String& error)
{
    // The length is judged on the trimmed prompt, which is also the form that goes into the body.
    const auto trimmed = prompt.trim();
    if (trimmed.isEmpty() || trimmed.length() > 1000)
        return fails (error, "Enter a prompt of 1 to 1000 characters.");

    if (!isKnownOperation (o.operation))
        return fails (error, "Choose a supported generation operation.");

    // Only text operations are held to a length here. The others get their extent from the source
    // and region checked in audioInput, and their durationSec is not sent.
    if (isTextOperation (o))
    {
        if (isLoopRequest (o))
        {
            // This runs before the division below and rules out a tempo of zero, which the general
            // tempo check further down accepts as "no tempo".
            if (!(std::isfinite (o.bpm) && o.bpm > 0.0 && o.bpm <= 400.0) || o.beats < 1)
                return fails (error, "Fixed loops need a tempo from 1 to 400 BPM and a musical length.");
            // Values that pass one by one can still give a bad length: 4 beats at 1 BPM would last
            // 240 seconds and are refused.
            if (!within (o.beats * 60.0 / o.bpm, 0.1, 120.0))
                return fails (error, "That musical length exceeds the 0.1-120 second range. Change tempo or length.");
        }
        else if (!within (durationSec, 0.1, 120.0))
        {
            return fails (error, "Choose a length from 0.1 to 120 seconds.");
        }
    }

    if (variants < 1 || variants > 4)
        return fails (error, "Choose 1 to 4 candidates.");

    if (requestId.isEmpty())
        return fails (error, "Request identity is missing.");

    if (o.sampleClass.isNotEmpty() && !supportedSampleClasses().contains (o.sampleClass))
        return fails (error, "Choose a supported sound class or Auto.");

    // -1 is the one negative value let through, as it stands for an unlocked seed.
    if (o.seed < -1)
        return fails (error, "Seed must be nonnegative, or unlocked.");

    if (!within (o.strength, 0.0, 2.0))
        return fails (error, "Custom profile strength must be between 0 and 2.");

    if (o.modelId.isNotEmpty() && o.modelId != "small-music")
        return fails (error, "Choose Sound or Music.");

    // Music requests carry no adapter, so they are exempt; for the rest, a strength of 0 means the
    // base profile and needs no adapter either.
    if (!music && o.strength > 0.0 && o.adapterId.isEmpty())
        return fails (error, "No custom profile is available. Use Base or connect to an engine with a custom profile.");

    if (o.rootMidi < -1 || o.rootMidi > 127)
        return fails (error, "Root must be a MIDI note from 0 to 127, or None.");

    // Applies to every operation, so the beat count must be positive even when no loop is asked
    // for and it will not be sent.
    if (!within (o.bpm, 0.0, 400.0) || o.beats < 1)
        return fails (error,
                      "Tempo must be greater than zero and at most 400 BPM, or None; beat count must be positive.");

    if (isTextOperation (o) && o.pitchCorrect && o.rootMidi == -1)
        return fails (error, "Choose a root note before enabling pitch correction.");

    return false;
}

/** Check 15 and the "audioInput" object; void with the sentence when the source is refused. */
juce::var audioInput (const GenerationOptions& o, juce::String& error)
{
    const bool hasArtifact = o.sourceArtifactId.isNotEmpty();
    const bool hasPath = o.sourcePath.isNotEmpty();
    // The two flags are equal both when no source is set and when both are, so this one comparison
    // enforces exactly one source.
    if (hasArtifact == hasPath || (hasArtifact && !isSha256Hex (o.sourceArtifactId)) ||
        (hasPath && !isAbsolutePathText (o.sourcePath)))
    {
        error = "Choose exactly one valid source sound or local WAV.";
        return {};
    }

    // The default duration of 0 fails here, which refuses a source whose length was never filled
    // in.
    if (!within (o.sourceDurationSec, 0.05, 120.0))
    {
        error = "Choose a validated source lasting 0.05 to 120 seconds.";
        return {};
    }

    auto input = newJsonObject();
    // A continue shares the "inpaint" mode and is told apart by the extra "operation" property set
    // further down.
    setJsonProperty (input, "mode", o.operation == "variation" ? "variation" : "inpaint");
    if (hasArtifact)
        setJsonProperty (input, "artifactId", o.sourceArtifactId);
    else
        setJsonProperty (input, "path", o.sourcePath);

    if (o.operation == "variation")
    {
        if (!within (o.amount, 0.01, 1.0))
        {
            error = "Variation amount must be between 0.01 and 1.";
            return {};
        }
        setJsonProperty (input, "amount", o.amount);
        return input;
    }

    // A continue starts where the source ends and ignores startSec. endSec counts from the start
    // of the source, not from the join: a 3 second source with endSec 5 gains 2 seconds. A source
    // of 120 seconds cannot be continued, since the end must lie after the start yet not beyond
    // 120.
    const bool isContinue = o.operation == "continue";
    const double start = isContinue ? o.sourceDurationSec : o.startSec;
    const double end = o.endSec;
    // The start may equal the source duration, which a continue relies on; the end may lie past
    // the source in either case.
    if (!std::isfinite (start) || !std::isfinite (end) || start < 0.0 || start > o.sourceDurationSec ||
        !(start < end) || end > 120.0)
    {
        error = "Choose a positive region starting within the source and ending no later than 120 seconds.";
        return {};
    }

    if (isContinue)
        setJsonProperty (input, "operation", "continue");
    setJsonProperty (input, "startSec", start);
    setJsonProperty (input, "endSec", end);
    return input;
}

juce::var promptTags (const GenerationOptions& o)
{
    auto tags = newJsonObject();
    if (o.trackType.isNotEmpty())
        setJsonProperty (tags, "trackType", o.trackType);

    const auto genres = listItems (o.genres, 4);
    if (!genres.isEmpty())
        setJsonProperty (tags, "genres", genres);

    const auto instruments = listItems (o.instruments, 6);
    if (!instruments.isEmpty())
        setJsonProperty (tags, "instruments", instruments);

    const auto mood = o.mood.trim().substring (0, 80);
    if (mood.isNotEmpty())
        setJsonProperty (tags, "mood", mood);

    if (o.duo)
        setJsonProperty (tags, "duo", true);

    // A void result tells the caller to leave the key out instead of sending an empty object.
    return tags.getDynamicObject()->getProperties().isEmpty() ? juce::var() : tags;
}
} // namespace

const juce::StringArray& supportedSampleClasses()
{
    static const juce::StringArray classes{"kick",       "kick_layer",    "sub",          "bass_hit", "bass_stab",
                                           "tonal_stab", "pluck",         "lead_oneshot", "pad",      "drone",
                                           "atmosphere", "riser",         "downlifter",   "impact",   "metallic_fx",
                                           "alien_fx",   "laser_zap",     "glitch",       "texture",  "granular",
                                           "perc_hit",   "loop_rhythmic", "loop_tonal",   "other"};
    return classes;
}

juce::String effectiveModelId (const GenerationOptions& options)
{
    // A known source model overrides the options: a "small-sfx" source gives the empty result even
    // when the options say Music. A source of unknown model falls back to the options.
    const auto model =
        (!isTextOperation (options) && options.sourceModelId.isNotEmpty()) ? options.sourceModelId : options.modelId;
    return model == "small-music" ? model : juce::String();
}

bool isLoopRequest (const GenerationOptions& o)
{
    // Stricter than GenerationOptions::isLoop, which ignores the operation: a variation with a
    // loop class is not a loop here, so it gets no beats, loop repair or fixed length.
    return isTextOperation (o) && (o.loop || o.sampleClass == "loop_rhythmic" || o.sampleClass == "loop_tonal");
}

juce::var buildGenerationRequest (const juce::String& prompt, double durationSec, int variants,
                                  const GenerationOptions& o, const juce::String& requestId, juce::String& error)
{
    error.clear();
    const bool music = effectiveModelId (o).isNotEmpty();
    if (recipeRefused (prompt, durationSec, variants, o, requestId, music, error))
        return {};

    const bool text = isTextOperation (o);
    const bool loop = isLoopRequest (o);

    auto body = newJsonObject();
    setJsonProperty (body, "schema", "tonekiln.generation_request.v1");
    setJsonProperty (body, "requestId", requestId);
    setJsonProperty (body, "prompt", prompt.trim());
    // Auto, and below it an unlocked seed, are passed as a void var rather than as the empty
    // string or -1 used in the options.
    setJsonProperty (body, "sampleClass", o.sampleClass.isEmpty() ? juce::var() : juce::var (o.sampleClass));
    setJsonProperty (body, "variants", variants);
    setJsonProperty (body, "seed", o.seed == -1 ? juce::var() : juce::var (o.seed));

    // Stays void unless a text operation names a note; the key is set either way.
    juce::var root;
    if (text && o.rootMidi != -1)
    {
        root = newJsonObject();
        setJsonProperty (root, "midi", o.rootMidi);
        setJsonProperty (root, "toleranceCents", 25);
    }
    setJsonProperty (body, "root", root);

    juce::var tempo;
    if (text && o.bpm != 0.0)
    {
        tempo = newJsonObject();
        setJsonProperty (tempo, "bpm", o.bpm);
        // A tempo without a loop is sent without a beat count, because the beats then do not
        // determine the length.
        if (loop)
            setJsonProperty (tempo, "beats", o.beats);
    }
    setJsonProperty (body, "tempo", tempo);
    setJsonProperty (body, "loop", loop);
    setJsonProperty (body, "route", "neural");

    auto model = newJsonObject();
    // For Music the adapter and strength are fixed at none and 0, whatever the options still hold.
    if (music)
    {
        setJsonProperty (model, "adapterId", juce::var());
        setJsonProperty (model, "strength", 0);
    }
    else
    {
        // A nonzero strength implies a non-empty adapter id here, because recipeRefused has
        // already turned away the other case.
        setJsonProperty (model, "adapterId", o.strength != 0.0 ? juce::var (o.adapterId) : juce::var());
        setJsonProperty (model, "strength", o.strength);
    }
    setJsonProperty (body, "model", model);

    auto output = newJsonObject();
    setJsonProperty (output, "sampleRate", 44100);
    setJsonProperty (output, "bitDepth", "f32");
    setJsonProperty (output, "channels", 2);
    setJsonProperty (body, "output", output);

    auto postprocess = newJsonObject();
    // A loop is not trimmed, since its length is set by beats and tempo.
    setJsonProperty (postprocess, "trim", text && !loop);
    setJsonProperty (postprocess, "fade", true);
    setJsonProperty (postprocess, "normalize", "peak");
    setJsonProperty (postprocess, "pitchCorrect", text && o.pitchCorrect);
    setJsonProperty (postprocess, "loopRepair", loop && o.loopRepair);
    setJsonProperty (body, "postprocess", postprocess);

    if (music)
        setJsonProperty (body, "modelId", "small-music");

    if (!text)
    {
        // The error text is already filled when this comes back void, and the partly built body is
        // dropped.
        const auto input = audioInput (o, error);
        if (input.isVoid())
            return {};
        setJsonProperty (body, "audioInput", input);
        return body;
    }

    const auto tags = promptTags (o);
    if (!tags.isVoid())
        setJsonProperty (body, "promptTags", tags);

    // The division is sound because a loop reaches this point only with a tempo above zero. The
    // free durationSec is ignored for loops.
    setJsonProperty (body, "durationSec", loop ? o.beats * 60.0 / o.bpm : durationSec);
    // The body already holds this object, and a var refers to its DynamicObject by reference, so
    // the late property still reaches the request.
    if (loop)
        setJsonProperty (postprocess, "fixedLoopLength", true);
    return body;
}
} // namespace tonekiln
