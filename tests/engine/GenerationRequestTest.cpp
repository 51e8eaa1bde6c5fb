/*
 * Pins down the JSON that buildGenerationRequest produces and the sentence it gives when it
 * refuses. Tests fill a GenerationOptions and pass it to one of two helpers: build expects success
 * and returns one-line JSON, refusal expects a void body and returns the error. Because the JSON
 * is compared as text, key order and number formatting are part of what is tested. Text requests
 * carry a length, while source operations carry an audioInput block instead.
 */
#include "engine/GenerationRequest.h"
#include "base/JsonWriter.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
// 64 lowercase hex characters, the form accepted as an artifact id; the same id in upper case is
// refused in SourceChecks.
const juce::String sourceId = juce::String::repeatedString ("ab", 32);

juce::String build (const GenerationOptions& o, const juce::String& prompt = "A punchy kick", double length = 4.0,
                    int variants = 1)
{
    juce::String error;
    const auto body = buildGenerationRequest (prompt, length, variants, o, "0123456789abcdef0123456789abcdef", error);
    // A non-fatal check, so an unexpected refusal is reported with its sentence and the caller's
    // own comparison still runs.
    EXPECT_TRUE (error.isEmpty()) << error;
    return toJsonOneLine (body);
}

// The defaults are valid, so a test overrides only the argument it wants refused. A request id of
// one character is enough to get past the missing-identity check.
juce::String refusal (const GenerationOptions& o, const juce::String& prompt = "A kick", double length = 4.0,
                      int variants = 1, const juce::String& requestId = "r")
{
    juce::String error;
    const auto body = buildGenerationRequest (prompt, length, variants, o, requestId, error);
    // A refusal must leave nothing that could be sent, not a partly filled request.
    EXPECT_TRUE (body.isVoid());
    return error;
}

// Gives a source by id only, since an id and a path together are refused. Region and amount are
// left to the caller; the 3.5 second duration is what continue and inpaint regions are measured
// against.
GenerationOptions sourceOptions (const juce::String& operation)
{
    GenerationOptions o;
    o.operation = operation;
    o.sourceArtifactId = sourceId;
    o.sourceDurationSec = 3.5;
    return o;
}
} // namespace

TEST (GenerationRequest, DefaultTextRequestIsSentWithKeysInOrder)
{
    // The prompt is trimmed at both ends, and unset options such as seed and root are sent as null
    // rather than left out.
    EXPECT_EQ (build ({}, "  A punchy kick \n"),
               "{\"schema\":\"tonekiln.generation_request.v1\",\"requestId\":\"0123456789abcdef0123456789abcdef\","
               "\"prompt\":\"A punchy kick\",\"sampleClass\":null,\"variants\":1,\"seed\":null,\"root\":null,"
               "\"tempo\":null,\"loop\":false,\"route\":\"neural\",\"model\":{\"adapterId\":null,\"strength\":0.0},"
               "\"output\":{\"sampleRate\":44100,\"bitDepth\":\"f32\",\"channels\":2},"
               "\"postprocess\":{\"trim\":true,\"fade\":true,\"normalize\":\"peak\",\"pitchCorrect\":false,"
               "\"loopRepair\":false},\"durationSec\":4.0}");
}

TEST (GenerationRequest, LoopTakesItsLengthFromTempoAndBeats)
{
    // The length comes from 8 beats * 60 / 120 BPM = 4.0 seconds, so the 17.0 passed in is
    // ignored. The loop_tonal class alone turns loop on, which also sends trim as false and adds
    // fixedLoopLength.
    GenerationOptions o;
    o.sampleClass = "loop_tonal";
    o.bpm = 120.0;
    o.beats = 8;
    o.loopRepair = true;
    const auto body = build (o, "Loop", 17.0);
    EXPECT_TRUE (body.contains ("\"sampleClass\":\"loop_tonal\""));
    EXPECT_TRUE (body.contains ("\"tempo\":{\"bpm\":120.0,\"beats\":8},\"loop\":true"));
    EXPECT_TRUE (body.contains ("\"postprocess\":{\"trim\":false,\"fade\":true,\"normalize\":\"peak\","
                                "\"pitchCorrect\":false,\"loopRepair\":true,\"fixedLoopLength\":true}"));
    EXPECT_TRUE (body.endsWith ("\"durationSec\":4.0}"));
}

TEST (GenerationRequest, TempoRootSeedAndModel)
{
    GenerationOptions o;
    o.bpm = 90.0;
    o.rootMidi = 60;
    o.pitchCorrect = true;
    // Zero is a real seed and must not be mistaken for an unset one, which is sent as null.
    o.seed = 0;
    o.strength = 0.5;
    o.adapterId = "warm-tape";
    const auto body = build (o);
    EXPECT_TRUE (body.contains ("\"seed\":0,\"root\":{\"midi\":60,\"toleranceCents\":25},\"tempo\":{\"bpm\":90.0},"));
    EXPECT_TRUE (body.contains ("\"model\":{\"adapterId\":\"warm-tape\",\"strength\":0.5}"));
    EXPECT_TRUE (body.contains ("\"pitchCorrect\":true"));

    // At zero strength the adapter id is dropped, although the options still hold it.
    o.strength = 0.0;
    EXPECT_TRUE (build (o).contains ("\"model\":{\"adapterId\":null,\"strength\":0.0}"));

    // With this model the strength of 1.0 is sent as 0, printed without a decimal, and the empty
    // adapter id is not refused as it is for the default model.
    o.modelId = "small-music";
    o.strength = 1.0;
    o.adapterId.clear();
    const auto music = build (o);
    EXPECT_TRUE (music.contains ("\"model\":{\"adapterId\":null,\"strength\":0}"));
    EXPECT_TRUE (music.contains ("\"loopRepair\":false},\"modelId\":\"small-music\",\"durationSec\":4.0}"));
}

TEST (GenerationRequest, SourceOperationsSendAudioInputAndNoLength)
{
    // Tempo and root are discarded for a source operation, and the negative length is neither
    // checked nor sent.
    auto variation = sourceOptions ("variation");
    variation.bpm = 120.0;
    variation.rootMidi = 60;
    variation.amount = 0.25;
    const auto v = build (variation, "Vary", -5.0);
    EXPECT_TRUE (v.contains ("\"root\":null,\"tempo\":null,\"loop\":false"));
    EXPECT_TRUE (
        v.endsWith ("\"audioInput\":{\"mode\":\"variation\",\"artifactId\":\"" + sourceId + "\",\"amount\":0.25}}"));
    EXPECT_FALSE (v.contains ("durationSec"));

    // Continuing is sent as an inpaint whose region starts where the source ends: startSec is the
    // 3.5 second source duration and endSec is the new end.
    auto continuation = sourceOptions ("continue");
    continuation.endSec = 7.5;
    EXPECT_TRUE (build (continuation)
                     .endsWith ("\"audioInput\":{\"mode\":\"inpaint\",\"artifactId\":\"" + sourceId +
                                "\",\"operation\":\"continue\",\"startSec\":3.5,\"endSec\":7.5}}"));

    // A local path replaces the artifact id, and a plain inpaint uses its own startSec and carries
    // no operation key.
    auto inpaint = sourceOptions ("inpaint");
    inpaint.sourceArtifactId.clear();
    inpaint.sourcePath = "/tmp/source.wav";
    inpaint.startSec = 1.0;
    inpaint.endSec = 2.0;
    EXPECT_TRUE (build (inpaint).endsWith (
        "\"audioInput\":{\"mode\":\"inpaint\",\"path\":\"/tmp/source.wav\",\"startSec\":1.0,\"endSec\":2.0}}"));

    // With no modelId set, the model recorded for the source is used.
    auto musicSource = sourceOptions ("variation");
    musicSource.sourceModelId = "small-music";
    EXPECT_EQ (effectiveModelId (musicSource), "small-music");
    EXPECT_TRUE (build (musicSource).contains ("\"modelId\":\"small-music\",\"audioInput\""));
}

TEST (GenerationRequest, PromptTagsFollowTheListRule)
{
    GenerationOptions o;
    // Commas inside quotes do not split, empty entries are dropped and the list stops at four, so
    // "dub" is lost. A list entry is cut to 40 characters. Mood is trimmed before being cut to 80;
    // cutting first would leave only 78 letters.
    o.genres = " house, techno,, \"drum, bass\" ,ambient,dub ";
    o.instruments = juce::String::repeatedString ("x", 50);
    o.mood = "  " + juce::String::repeatedString ("m", 90) + " ";
    o.duo = true;
    const auto body = build (o);
    EXPECT_TRUE (body.contains ("\"promptTags\":{\"genres\":[\"house\",\"techno\",\"\\\"drum, bass\\\"\",\"ambient\"],"
                                "\"instruments\":[\"" +
                                juce::String::repeatedString ("x", 40) +
                                "\"],"
                                "\"mood\":\"" +
                                juce::String::repeatedString ("m", 80) +
                                "\",\"duo\":true},"
                                "\"durationSec\":4.0}"));

    // Tags that are blank after trimming remove the whole promptTags object instead of sending it
    // empty.
    GenerationOptions blank;
    blank.mood = "   ";
    blank.genres = " , ";
    EXPECT_FALSE (build (blank).contains ("promptTags"));

    auto source = sourceOptions ("variation");
    source.trackType = "sfx";
    EXPECT_FALSE (build (source).contains ("promptTags"));
}

TEST (GenerationRequest, EachCheckRefusesWithItsSentence)
{
    // The limit applies after trimming: 1002 raw characters pass because 1000 remain.
    EXPECT_TRUE (build ({}, juce::String::repeatedString ("p", 1000) + "  ").isNotEmpty());
    EXPECT_EQ (refusal ({}, juce::String::repeatedString ("p", 1001)), "Enter a prompt of 1 to 1000 characters.");
    EXPECT_EQ (refusal ({}, "  \t"), "Enter a prompt of 1 to 1000 characters.");

    // An edit applied to default options, paired with the exact sentence it must produce.
    struct Case
    {
        std::function<void (GenerationOptions&)> change;
        const char* sentence;
    };
    // Names are case-sensitive, hence "Text" and "Kick" fail. Ten BPM with 32 beats gives 32 * 60
    // / 10 = 192 seconds, over the 120 limit. NaN compares false with both bounds, so a check that
    // only looks for values outside the range would let it through.
    const std::vector<Case> cases{
        {[] (auto& o) { o.operation = "Text"; }, "Choose a supported generation operation."},
        {[] (auto& o) { o.loop = true; }, "Fixed loops need a tempo from 1 to 400 BPM and a musical length."},
        {[] (auto& o)
         {
             o.loop = true;
             o.bpm = 10;
             o.beats = 32;
         },
         "That musical length exceeds the 0.1-120 second range. Change tempo or length."},
        {[] (auto& o) { o.sampleClass = "Kick"; }, "Choose a supported sound class or Auto."},
        {[] (auto& o) { o.seed = -2; }, "Seed must be nonnegative, or unlocked."},
        {[] (auto& o) { o.strength = 2.5; }, "Custom profile strength must be between 0 and 2."},
        {[] (auto& o) { o.strength = std::nan (""); }, "Custom profile strength must be between 0 and 2."},
        {[] (auto& o) { o.modelId = "small-sfx"; }, "Choose Sound or Music."},
        {[] (auto& o) { o.strength = 1.0; },
         "No custom profile is available. Use Base or connect to an engine with a custom profile."},
        {[] (auto& o) { o.rootMidi = 128; }, "Root must be a MIDI note from 0 to 127, or None."},
        {[] (auto& o) { o.bpm = 401; },
         "Tempo must be greater than zero and at most 400 BPM, or None; beat count must be positive."},
        {[] (auto& o) { o.beats = 0; },
         "Tempo must be greater than zero and at most 400 BPM, or None; beat count must be positive."},
        {[] (auto& o) { o.pitchCorrect = true; }, "Choose a root note before enabling pitch correction."},
    };
    for (const auto& c : cases)
    {
        // Fresh options per case keep one edit from causing the next refusal.
        GenerationOptions o;
        c.change (o);
        EXPECT_EQ (refusal (o), c.sentence);
    }

    EXPECT_EQ (refusal ({}, "A kick", 0.05), "Choose a length from 0.1 to 120 seconds.");
    EXPECT_EQ (refusal ({}, "A kick", std::numeric_limits<double>::infinity()),
               "Choose a length from 0.1 to 120 seconds.");
    EXPECT_EQ (refusal ({}, "A kick", 4.0, 5), "Choose 1 to 4 candidates.");
    EXPECT_EQ (refusal ({}, "A kick", 4.0, 1, {}), "Request identity is missing.");
}

TEST (GenerationRequest, SourceChecks)
{
    const char* const sourceSentence = "Choose exactly one valid source sound or local WAV.";
    const char* const regionSentence =
        "Choose a positive region starting within the source and ending no later than 120 seconds.";

    auto upper = sourceOptions ("variation");
    upper.sourceArtifactId = sourceId.toUpperCase();
    EXPECT_EQ (refusal (upper), sourceSentence);

    auto both = sourceOptions ("variation");
    both.sourcePath = "/tmp/a.wav";
    EXPECT_EQ (refusal (both), sourceSentence);

    // The id is cleared first, otherwise this would fail for having two sources. A leading tilde
    // is not accepted as a valid path.
    auto relative = sourceOptions ("variation");
    relative.sourceArtifactId.clear();
    relative.sourcePath = "~/a.wav";
    EXPECT_EQ (refusal (relative), sourceSentence);

    auto shortSource = sourceOptions ("variation");
    shortSource.sourceDurationSec = 0.04;
    EXPECT_EQ (refusal (shortSource), "Choose a validated source lasting 0.05 to 120 seconds.");

    auto amount = sourceOptions ("variation");
    amount.amount = 0.0;
    EXPECT_EQ (refusal (amount), "Variation amount must be between 0.01 and 1.");

    // The region would start at the source's end, 120, and stop at 120, leaving no positive
    // length.
    auto longContinue = sourceOptions ("continue");
    longContinue.sourceDurationSec = 120.0;
    longContinue.endSec = 120.0;
    EXPECT_EQ (refusal (longContinue), regionSentence);

    // The region is positive and well under 120 seconds, but starts at 3.6, past the end of the
    // 3.5 second source.
    auto inpaint = sourceOptions ("inpaint");
    inpaint.startSec = 3.6;
    inpaint.endSec = 4.0;
    EXPECT_EQ (refusal (inpaint), regionSentence);
}
