/*
 * Checks that a project survives the way to JSON text and back, and that damaged documents are
 * refused with a fixed sentence and leave the caller's project as it was. Two samples feed most
 * tests: fullProject, rich in settings and unknown keys, and baseText, a one-line document that
 * tests damage by replacing pieces of text. Reading has two stages, parseProjectJson for syntax
 * and number limits and projectFromJson for meaning, which readText joins. The replacements match
 * the writer's exact key order and number format, so a change to its output needs a change here.
 */
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include "base/JsonWriter.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::jsonObject;

namespace
{
// When the text does not parse, this records a test failure and returns an empty document; it does
// not stop the test.
juce::var parse (const juce::String& text)
{
    juce::var document;
    EXPECT_TRUE (parseProjectJson (text, document).wasOk()) << text;
    return document;
}

// Stops at the first stage that fails and hands its message out through error, so a test can
// expect a parser sentence or a reader sentence in the same way. A parse failure returns before
// project is touched.
bool readText (const juce::String& text, Project& project, juce::String& error)
{
    juce::var document;
    if (auto result = parseProjectJson (text, document); result.failed())
    {
        error = result.getErrorMessage();
        return false;
    }
    return projectFromJson (document, project, error);
}

/** A project with every field away from its default and unknown keys wherever the file keeps them. */
Project fullProject()
{
    auto project = tktest::makeProject();
    // The literal is split before "code" because a hex escape takes in every hex digit that
    // follows, and the c would become part of it. The quotes and the non-ASCII letters exercise
    // escaping and UTF-8 output.
    project.title = juce::String (juce::CharPointer_UTF8 ("Night \"drive\" \xe2\x80\x94 \xc3\xbcn\xc3\xaf"
                                                          "code"));
    project.revision = 42;
    project.projectSampleRate = 48000;
    project.tempoBpm = 123.5;
    project.hasTimeSignature = true;
    project.numerator = 7;
    project.denominator = 8;
    project.renderRange = RenderRange{100, 96000};
    project.masterGainDb = -3.25;
    project.masterEq.on = true;
    project.masterEq.bands[1] = {500.0, -2.5, 2.0};

    auto reverb = tktest::makeInsert (50, "reverb");
    reverb.bypass = true;
    reverb.parameters[0] = 3.0f;
    reverb.parameters[7] = 0.5f;
    // Keys that are not among the reverb's own parameters. They are held apart from the known
    // values, and a round trip has to bring back both the number and the mixed list.
    reverb.extraParameters.set ("futureKnob", 0.25);
    reverb.extraParameters.set ("futureList", juce::Array<juce::var>{1, "two"});
    project.masterInserts = {reverb};

    // Has to match the project rate, because clipA plays 1000 source frames over 1000 timeline
    // frames. At 44100 Hz the same source would last 1000 x 48000 / 44100, about 1088 frames, and
    // the clip would not be valid.
    project.assets[0].sampleRate = 48000;
    project.assets[0].kind = "tonekiln-artifact";
    project.assets[0].sourceName = "kick.wav";
    project.assets[0].artifactId = tktest::fixedSha ('e');
    // The nested lineage object is changed through a document in a later test, to show that the
    // project holds its own copy.
    project.assets[0].provenanceExtras = jsonObject ({{"jobId", "job_1"}, {"lineage", jsonObject ({{"k", 1}})}});
    auto second = tktest::makeAsset ('b', 44100, 44100);
    second.kind = "render";
    project.assets.push_back (second);

    // clipA covers frames 0 to 1000 and clipB starts at 900, so they share 100 frames. Clips on
    // one track may overlap when they crossfade over exactly that length, which is why this
    // fade-out and clipB's fade-in are both 100.
    auto clipA = tktest::makeClip (2, 0, 1000);
    clipA.gainDb = -1.5;
    clipA.fadeInFrames = 10;
    clipA.fadeOutFrames = 100;
    clipA.fadeCurve = "s-curve";
    clipA.locked = true;

    // 441 frames of the 44.1 kHz asset reversed at ratio 1.5: round (441 x 1.5 x 48000 / 44100) = 720.
    auto clipB = tktest::makeClip (3, 900, 720, 1000);
    clipB.assetSha256 = tktest::fixedSha ('b');
    // Source frames 1000 to 1441 are the 441 frames of the sum above, and they lie inside the
    // second asset's 44100 frames.
    clipB.sourceOutFrame = 1441;
    clipB.fadeInFrames = 100;
    clipB.fadeCurve = "s-curve";
    // futureTag is the unknown key here; it sits among the known processor parameters and has to
    // survive with them.
    clipB.processors = tktest::pitchTimeProcessors (jsonObject ({{"pitchSemitones", -2},
                                                                 {"pitchCents", 12.5},
                                                                 {"timeRatio", 1.5},
                                                                 {"targetFrames", -1},
                                                                 {"quality", "default"},
                                                                 {"provider", "rb"},
                                                                 {"cacheKey", "key"},
                                                                 {"processedSha256", ""},
                                                                 {"processedFrames", 0},
                                                                 {"processedChannels", 0},
                                                                 {"sourceBpm", 98.5},
                                                                 {"reverse", true},
                                                                 {"futureTag", "kept"}}));

    auto track = tktest::makeTrack (1, {clipA, clipB});
    track.colorToken = "aqua";
    track.gainDb = 6.0;
    track.pan = -0.5;
    track.mute = true;
    track.solo = true;
    auto delay = tktest::makeInsert (51, "delay");
    delay.parameters[0] = 0.0f;
    delay.parameters[2] = 500.0f;
    delay.extraParameters.set ("legacyKey", "x");
    // The instance IDs 51 and 52 differ because IDs within one chain have to be unique.
    track.inserts = {delay, tktest::makeInsert (52, "stereo-filter")};
    track.channelEq.bands[3].gainDb = 3.0;

    auto empty = tktest::makeTrack (4);
    empty.name = "Empty";
    project.tracks = {track, empty};

    project.uiState.extras.set ("loopEnabled", true);
    project.uiState.extras.set ("rulerMode", "bars");
    project.uiState.mode = "mix";
    project.uiState.shelfTab = "pitch_time";
    // ID 4 is the empty track, and IDs 2 and 3 below are clipA and clipB, so the view state points
    // to things that exist in this project.
    project.uiState.scrollTopTrackId = fixedId (4);
    project.uiState.selectedClipIds = {fixedId (2), fixedId (3)};
    project.uiState.leftFrame = 4800;
    project.uiState.pixelsPerSecond = 250.5;

    // labMixer starts with one unknown key, and writing the project adds the master settings
    // beside it. Without taking that result back, this project and the one read from its text
    // would differ in extensions, and the round trip could not compare as equal.
    project.extensions = jsonObject ({{"vendor", jsonObject ({{"a", juce::Array<juce::var>{1, 2.5, "x"}}})},
                                      {"labMixer", jsonObject ({{"meterMode", "peak"}})}});
    // A read project's extensions hold "labMixer" as written, master keys included.
    project.extensions = projectToJson (project)["extensions"];
    return project;
}

/** A small valid document to break, written on one line. */
juce::String baseText()
{
    // Track 1, clip 2 and insert 10 are the IDs that the malformed cases look for through fixedId.
    // The settings below move away from their defaults so that the optional parts are written at
    // all: a default channel EQ or labMixer is left out, and there would be no text to damage.
    auto track = tktest::makeTrack (1, {tktest::makeClip (2, 0, 1000)});
    track.inserts = {tktest::makeInsert (10, "delay")};
    track.channelEq.on = true;
    auto project = tktest::makeProject ({track});
    project.tempoBpm = 120.0;
    project.hasTimeSignature = true;
    project.renderRange = RenderRange{0, 1000};
    project.masterGainDb = -1.0;
    return projectToJsonText (project, true);
}
} // namespace

TEST (ProjectFile, FullProjectRoundTrip)
{
    const auto original = fullProject();
    juce::String error;
    // Shows that the sample itself is valid, so a failure further down points to the writing or
    // the reading.
    ASSERT_TRUE (original.validate (error)) << error;

    const auto text = projectToJsonText (original);
    // Line ends carry no carriage return, so the text does not depend on the platform that wrote
    // it.
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.contains (juce::CharPointer_UTF8 ("\xc3\xbcn\xc3\xaf"
                                                        "code")));

    Project read;
    ASSERT_TRUE (readText (text, read, error)) << error;
    EXPECT_TRUE (read == original);
    // Comparing the text as well catches a change in key order or number format that two equal
    // projects would hide.
    EXPECT_EQ (projectToJsonText (read), text);
    EXPECT_EQ (projectToJsonText (read, true), projectToJsonText (original, true));
    // The effect inserts are what raise this to 4.
    EXPECT_EQ (read.minimumReaderVersion(), 4);
}

TEST (ProjectFile, UnknownKeysComeFirstAndSurvive)
{
    const auto document = projectToJson (fullProject());
    const auto& asset = document["assets"][0];
    // getName (0) is the first key of an object, so these checks fix the place of the unknown keys
    // as well as their survival. futureTag further down is checked for survival alone.
    EXPECT_EQ (asset["provenance"].getDynamicObject()->getProperties().getName (0).toString(), "jobId");
    const auto& master = document["extensions"]["labMixer"];
    EXPECT_EQ (master.getDynamicObject()->getProperties().getName (0).toString(), "meterMode");
    EXPECT_EQ (master["masterInserts"][0]["parameters"].getDynamicObject()->getProperties().getName (0).toString(),
               "futureKnob");
    EXPECT_EQ (document["uiState"].getDynamicObject()->getProperties().getName (0).toString(), "loopEnabled");
    EXPECT_EQ (document["extensions"].getDynamicObject()->getProperties().getName (0).toString(), "vendor");
    EXPECT_EQ (document["tracks"][0]["clips"][1]["processors"][0]["parameters"]["futureTag"].toString(), "kept");

    // Key order of the top level, as the file lists it.
    juce::StringArray keys;
    for (const auto& p : document.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","),
               "schema,schemaVersion,minimumReaderVersion,projectId,title,createdAt,updatedAt,"
               "revision,projectSampleRate,tempoBpm,timeSignature,assets,tracks,renderRange,"
               "uiState,extensions");
}

TEST (ProjectFile, WriterLeavesOutDefaults)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    auto document = projectToJson (project);
    // Unset values take two forms. A time signature, inserts, channel EQ and labMixer leave no key
    // at all, while tempo, render range, scroll position and source name are written as null.
    EXPECT_FALSE (document.hasProperty ("timeSignature"));
    // A missing key also reads as void, so hasProperty is needed to tell null from absent. The
    // reader depends on the difference: it refuses a document without tempoBpm.
    EXPECT_TRUE (document["tempoBpm"].isVoid() && document.hasProperty ("tempoBpm"));
    EXPECT_TRUE (document["renderRange"].isVoid());
    EXPECT_FALSE (document["extensions"].hasProperty ("labMixer"));
    EXPECT_FALSE (document["tracks"][0].hasProperty ("inserts"));
    EXPECT_FALSE (document["tracks"][0].hasProperty ("channelEq"));
    EXPECT_TRUE (document["uiState"]["scrollTopTrackId"].isVoid());
    EXPECT_TRUE (document["assets"][0]["provenance"]["sourceName"].isVoid());
    EXPECT_EQ ((int) document["minimumReaderVersion"], 1);

    project.masterGainDb = -3.0;
    // The EQ is still switched off, but a band away from its default has to be written or the
    // setting would be lost.
    project.tracks[0].channelEq.bands[0].gainDb = 0.5;
    document = projectToJson (project);
    const auto& mixer = document["extensions"]["labMixer"];
    // One property, the changed gain; the master EQ and inserts are still at their defaults and
    // stay out.
    EXPECT_EQ (mixer.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ ((double) mixer["masterGainDb"], -3.0);
    EXPECT_TRUE (document["tracks"][0].hasProperty ("channelEq"));
    EXPECT_EQ ((int) document["minimumReaderVersion"], 2);

    // Master settings back at their defaults drop the whole "labMixer", its other keys included.
    project.extensions = jsonObject ({{"labMixer", jsonObject ({{"meterMode", "peak"}, {"masterGainDb", -3.0}})}});
    // The project's field now says 0 dB while its extensions still say -3. The field decides, and
    // the old value is not written again.
    project.masterGainDb = 0.0;
    EXPECT_FALSE (projectToJson (project)["extensions"].hasProperty ("labMixer"));

    // Two writes of one project have to give the same text.
    EXPECT_EQ (projectToJsonText (project), projectToJsonText (project));
}

TEST (ProjectFile, MinimumReaderVersion)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 1000)})});
    EXPECT_EQ (project.minimumReaderVersion(), 1);
    // Features are added on top of each other, and the one with the highest need decides: channel
    // EQ asks for 2, a clip processor for 3 and an effect insert for 4.
    project.tracks[0].channelEq.on = true;
    EXPECT_EQ (project.minimumReaderVersion(), 2);
    project.tracks[0].clips[0].processors = tktest::pitchTimeProcessors (jsonObject ({{"reverse", true}}));
    EXPECT_EQ (project.minimumReaderVersion(), 3);
    project.tracks[0].inserts = {tktest::makeInsert (10, "reverb")};
    EXPECT_EQ (project.minimumReaderVersion(), 4);

    auto eqOnly = tktest::makeProject();
    // A changed master EQ band asks for version 3, where a channel EQ asked for 2, and it counts
    // although the EQ is not switched on.
    eqOnly.masterEq.bands[2].q = 2.0;
    EXPECT_EQ (eqOnly.minimumReaderVersion(), 3);
}

TEST (ProjectFile, ParametersAreSanitisedOnReading)
{
    auto text = baseText();
    const auto delay = findEffectSpec ("delay");
    ASSERT_NE (delay, nullptr);
    // Numbers outside a parameter's rules are adjusted and do not stop the reading: sync 0.7
    // becomes 1, division 2.5 becomes 3 and timeMs 99999 is held to 2000. A string, or a number as
    // large as 1.5e9, is refused instead, as the malformed cases show.
    text = text.replace ("\"sync\":1.0", "\"sync\":0.7")
               .replace ("\"division\":6.0", "\"division\":2.5")
               .replace ("\"timeMs\":375.0", "\"timeMs\":99999");
    Project project;
    juce::String error;
    ASSERT_TRUE (readText (text, project, error)) << error;
    const auto& values = project.tracks[0].inserts[0].parameters;
    EXPECT_EQ (values[0], 1.0f);
    EXPECT_EQ (values[1], 3.0f);
    EXPECT_EQ (values[2], 2000.0f);
    // The list holds one value for each parameter in the effect's spec.
    EXPECT_EQ (values.size(), delay->params.size());
}

TEST (ProjectFile, LenientViewStateAndOptionalKeys)
{
    // Bad view state must not keep a project from opening. A mode of the wrong type gives "edit",
    // a leftFrame of -5 gives 0, and a zoom of 1e9 goes back to 100 instead of to a nearest limit.
    // A renderRange that is no object counts as not set, while an object with an endFrame of 0 is
    // refused in the malformed cases.
    auto text = baseText()
                    .replace ("\"mode\":\"edit\"", "\"mode\":5")
                    .replace ("\"leftFrame\":0", "\"leftFrame\":-5")
                    .replace ("\"pixelsPerSecond\":100.0", "\"pixelsPerSecond\":1e9")
                    .replace (",\"revision\":0", "")
                    .replace (",\"fadeCurve\":\"linear\",\"locked\":false", "")
                    .replace ("\"renderRange\":{\"startFrame\":0,\"endFrame\":1000}", "\"renderRange\":7");
    Project project;
    juce::String error;
    ASSERT_TRUE (readText (text, project, error)) << error;
    EXPECT_EQ (project.uiState.mode, "edit");
    EXPECT_EQ (project.uiState.leftFrame, 0);
    EXPECT_EQ (project.uiState.pixelsPerSecond, 100.0);
    EXPECT_EQ (project.revision, 0);
    EXPECT_EQ (project.tracks[0].clips[0].fadeCurve, "linear");
    EXPECT_FALSE (project.renderRange.has_value());

    // These are the edges of what is accepted: no tempo, the highest value and one below 1. The
    // malformed cases refuse 400.5 and 0.
    for (const char* tempo : {"null", "400", "0.5"})
    {
        EXPECT_TRUE (readText (baseText().replace ("\"tempoBpm\":120.0", juce::String ("\"tempoBpm\":") + tempo),
                               project, error))
            << tempo << ": " << error;
    }
    EXPECT_FALSE (project.tempoBpm.has_value() && *project.tempoBpm != 0.5);

    // An absent time signature opens with 4/4 assumed and is not written back.
    ASSERT_TRUE (
        readText (baseText().replace (",\"timeSignature\":{\"numerator\":4,\"denominator\":4}", ""), project, error))
        << error;
    // The documents read in the loop had a time signature, so the reader has to clear this flag
    // and not just leave it alone.
    EXPECT_FALSE (project.hasTimeSignature);
    EXPECT_FALSE (projectToJson (project).hasProperty ("timeSignature"));
}

TEST (ProjectFile, MalformedDocumentsAreRefusedWithTheirSentence)
{
    const auto base = baseText();
    // Written out again from the parsed document, so that the duplicate case finds the asset entry
    // word for word in the one-line text.
    const auto assetText = tonekiln::toJsonOneLine (parse (base)["assets"][0]);
    // The number that follows is the document's schemaVersion, not the reader version it asks for:
    // a minimumReaderVersion of 5 gives "schema 1", and a missing schemaVersion counts as 0.
    const juce::String newer = "This project needs a newer Tone Kiln (schema ";
    const juce::String notOpened = "). It was not opened or changed.";
    // Replacing a with z further down keeps the length and the dashes but puts in letters that are
    // not hex digits.
    const auto uuidA = fixedId (0xaaa);

    // Makes the start of an extensions object with nine master inserts, one more than a chain may
    // hold. The text ends with a comma inside labMixer, so the keys of the base document follow on
    // and the JSON stays well formed.
    auto nineInserts = [&]
    {
        juce::StringArray inserts;
        // A known effect and different IDs leave the count as the one thing wrong with the chain.
        for (int i = 0; i < 9; ++i)
            inserts.add ("{\"instanceId\":\"" + fixedId (0x500 + i) +
                         "\",\"kind\":\"chorus\",\"version\":1,"
                         "\"bypass\":false,\"parameters\":{}}");
        return "\"extensions\":{\"labMixer\":{\"masterInserts\":[" + inserts.joinIntoString (",") + "],";
    };

    struct Case
    {
        // from is replaced wherever it occurs, so it carries enough of its surroundings to hit the
        // right place: gainDb followed by pan is the track's, and gainDb followed by fadeInFrames
        // is the clip's. message has to match in full.
        juce::String from, to, message;
    };
    // Where an array is swapped for a string, the old array goes on under the key "unused", which
    // keeps the text parsable and takes it on to the reader. Frame counts written as 1000.0 are
    // refused, and 1099511627777 is 2^40 + 1. The overlap case puts a clip at 500 to 1500 ahead of
    // the base clip at 0 to 1000, with no fades over the 500 frames they share.
    const std::vector<Case> cases{
        {base, "[1,2]", "Project file is not a JSON object."},
        {"\"schema\":\"tonekiln.lab_project.v1\"", "\"schema\":\"tonekiln.lab_project.v2\"",
         "Not a Tone Kiln LAB project."},
        {"\"minimumReaderVersion\":4", "\"minimumReaderVersion\":5", newer + "1" + notOpened},
        {"\"schemaVersion\":1,\"minimumReaderVersion\":4,", "\"schemaVersion\":2,",
         "Unsupported LAB project schema version 2."},
        {"\"schemaVersion\":1,", "", newer + "0" + notOpened},
        {"\"projectId\":\"", "\"projectId\":\"x", "Project ID is not a UUID."},
        {"\"title\":\"Untitled\"", "\"title\":\"\"", "Project title must be 1 to 160 characters."},
        {"\"createdAt\":\"2026-01-02T03:04:05.678+01:00\"", "\"createdAt\":\"\"", "Project timestamps are missing."},
        {"\"revision\":0", "\"revision\":-1", "Project revision is invalid."},
        {"\"revision\":0", "\"revision\":1.5", "Project revision is invalid."},
        {"\"projectSampleRate\":44100", "\"projectSampleRate\":22050",
         "Project sample rate must be 44100, 48000 or 96000."},
        {"\"tempoBpm\":120.0,", "", "tempoBpm is required (null when not set)."},
        {"\"tempoBpm\":120.0", "\"tempoBpm\":0", "Tempo is invalid."},
        {"\"tempoBpm\":120.0", "\"tempoBpm\":400.5", "Tempo is invalid."},
        {"\"tempoBpm\":120.0", "\"tempoBpm\":\"120\"", "Tempo is invalid."},
        {"{\"numerator\":4,\"denominator\":4}", "null", "Time signature is invalid."},
        {"\"denominator\":4}", "\"denominator\":0}", "Time signature is invalid."},
        {"\"denominator\":4}", "\"denominator\":3}", "Time signature is invalid."},
        {"\"denominator\":4}", "\"denominator\":64}", "Time signature is invalid."},
        {"\"numerator\":4", "\"numerator\":33", "Time signature is invalid."},
        {"\"assets\":[", "\"assets\":\"x\",\"unused\":[", "Project assets and tracks are required."},
        {"\"sha256\":\"aaaa", "\"sha256\":\"Aaaa", "Asset entry is invalid."},
        {"\"format\":\"wav\"", "\"format\":\"flac\"", "Asset entry is invalid."},
        {".wav\"", ".WAV\"", "Asset entry is invalid."},
        {"\"frames\":441000", "\"frames\":1000.0", "Asset audio description is invalid."},
        {"\"frames\":441000", "\"frames\":1099511627777", "Asset audio description is invalid."},
        {"\"channels\":2", "\"channels\":3", "Asset audio description is invalid."},
        {"\"sampleRate\":44100", "\"sampleRate\":7999", "Asset audio description is invalid."},
        {"\"kind\":\"local\"", "\"kind\":\"LOCAL\"", "Asset provenance is invalid."},
        {"\"kind\":\"local\",", "", "Asset provenance is invalid."},
        {"\"assets\":[" + assetText + "]", "\"assets\":[" + assetText + "," + assetText + "]",
         "Asset is listed twice."},
        {"\"gainDb\":0.0,\"pan\"", "\"gainDb\":48.5,\"pan\"", "Track mix values are invalid."},
        {"\"pan\":0.0", "\"pan\":\"0\"", "Track mix values are invalid."},
        {"\"mute\":false", "\"mute\":0", "Track mix values are invalid."},
        {"\"name\":\"Track 1\"", "\"name\":{}", "Track name must be 1 to 160 characters."},
        {"\"clips\":[", "\"clipz\":[", "Track clips are required."},
        {"\"timelineStartFrame\":0", "\"timelineStartFrame\":-1", "Clip frame values are invalid."},
        {"\"fadeInFrames\":0", "\"fadeInFrames\":10.0", "Clip frame values are invalid."},
        {"\"sourceOutFrame\":1000", "\"sourceOutFrame\":1099511627777", "Clip frame values are invalid."},
        {"\"gainDb\":0.0,\"fadeInFrames\"", "\"gainDb\":1e999,\"fadeInFrames\"", "Clip gain is invalid."},
        {"\"processors\":[]", "\"processors\":{}", "Clip processors are required."},
        {"\"inserts\":[", "\"inserts\":\"x\",\"unused\":[", "An insert chain is invalid."},
        {"\"kind\":\"delay\"", "\"kind\":\"flanger\"",
         "This project uses an effect this build does not have (flanger); it was not opened to avoid dropping it."},
        {"\"version\":1,", "\"version\":1.0,", "An effect entry is invalid."},
        {"\"version\":1,", "\"version\":0,", "An effect entry is invalid."},
        {"\"bypass\":false,\"parameters\"", "\"bypass\":0,\"parameters\"", "An effect entry is invalid."},
        {"\"version\":1,", "\"version\":2,", "This project uses a newer Delay (version 2); it was not opened."},
        {"\"timeMs\":375.0", "\"timeMs\":\"375\"", "An effect parameter is not a number."},
        {"\"timeMs\":375.0", "\"timeMs\":1.5e9", "An effect parameter is not a number."},
        {"\"on\":true", "\"on\":1", "The channel EQ is invalid."},
        {"{\"frequencyHz\":80.0,\"gainDb\":0.0,\"q\":0.707},", "", "The channel EQ is invalid."},
        {"\"frequencyHz\":80.0", "\"frequencyHz\":19.5", "A channel EQ band is out of range."},
        {"\"endFrame\":1000", "\"endFrame\":0", "Render range is invalid."},
        {"\"masterGainDb\":-1.0", "\"masterGainDb\":12.5", "Master gain is invalid."},
        {"\"extensions\":{\"labMixer\":{", nineInserts(), "The master insert chain is invalid."},
        {"\"clipId\":\"" + fixedId (2) + "\"", "\"clipId\":\"" + fixedId (1) + "\"",
         "Clip ID is missing or duplicated."},
        {"\"trackId\":\"" + fixedId (1) + "\"", "\"trackId\":\"" + fixedId (1).replace ("-", "g") + "\"",
         "Track ID is missing or duplicated."},
        {"\"instanceId\":\"" + fixedId (10) + "\"", "\"instanceId\":\"" + uuidA.replace ("a", "z") + "\"",
         "A track insert chain is invalid (at most 8 effects, each with a unique ID)."},
        {"\"sourceOutFrame\":1000", "\"sourceOutFrame\":441001", "Clip source range is outside its asset."},
        {"\"processors\":[]", "\"processors\":[{\"algorithmId\":\"other\",\"parameters\":{}}]",
         "This clip uses a processor this build does not support; the project was not opened to avoid dropping it."},
        {"\"clips\":[{",
         "\"clips\":[{\"clipId\":\"" + fixedId (3) + "\",\"assetSha256\":\"" + tktest::fixedSha ('a') +
             "\",\"timelineStartFrame\":500,\"timelineDurationFrames\":1000,\"sourceInFrame\":0,"
             "\"sourceOutFrame\":1000,\"gainDb\":0,\"fadeInFrames\":0,\"fadeOutFrames\":0,"
             "\"processors\":[]},{",
         "Overlapping clips on one track must crossfade over exactly their overlap."},
        {"\"timelineDurationFrames\":1000", "\"timelineDurationFrames\":999",
         "Clip timeline duration does not match its source range."},
    };

    Project untouched = tktest::makeProject();
    const auto untouchedText = projectToJsonText (untouched);
    // Shows that the base text is valid, so a refusal below comes from the replacement, and fills
    // untouched with the project it describes. The temporary string gives readText the non-const
    // reference it needs and lasts until the end of the statement.
    ASSERT_TRUE (readText (base, untouched, *std::make_unique<juce::String>()));

    for (const auto& c : cases)
    {
        // Replacing text that is not there would leave a valid document, so a change in the
        // writer's format is reported here with the piece that was not found.
        ASSERT_TRUE (base.contains (c.from)) << c.from;
        // A copy that already holds a project, to show that a refused document changes nothing in
        // it, even when the mistake comes late in the text.
        auto project = untouched;
        juce::String error;
        EXPECT_FALSE (readText (base.replace (c.from, c.to), project, error)) << c.to;
        EXPECT_EQ (error, c.message) << c.to;
        EXPECT_TRUE (project == untouched) << c.to;
    }
}

TEST (ProjectFile, ParserLimits)
{
    juce::var document;
    // Eighteen digits pass as a number, and the twenty inside the string are plain text to which
    // number limits do not apply.
    EXPECT_TRUE (parseProjectJson ("{\"a\":123456789012345678,\"b\":\"12345678901234567890\"}", document).wasOk());
    // 2E+123456 is far too large for a double, but its six exponent digits pass here, while seven
    // are refused below. Whether a value makes sense is left to the reader, which refuses a clip
    // gain of 1e999.
    EXPECT_TRUE (parseProjectJson ("{\"a\":1.5e-300,\"b\":-123456789012345678,\"c\":2E+123456}", document).wasOk());
    EXPECT_TRUE (
        parseProjectJson (juce::String (juce::CharPointer_UTF8 ("{\"\xc3\xbc\":\"\xe2\x80\x94\"}")), document).wasOk());
    // The single byte 0xfc is not valid UTF-8, unlike the two-byte form of the same letter in the
    // check before.
    EXPECT_TRUE (parseProjectJson (juce::String::fromUTF8 ("{\"a\":\"\xfc\"}"), document).failed());
    // This is the largest signed 64-bit integer. One more is 2^63, which does not fit and has to
    // be refused instead of wrapping round.
    EXPECT_TRUE (parseProjectJson ("{\"a\":9223372036854775807}", document).wasOk());
    EXPECT_TRUE (parseProjectJson ("{\"a\":9223372036854775808}", document).failed());
    // Twenty digits ahead of the point are refused even though the number has a fraction and could
    // be read as a double.
    EXPECT_TRUE (parseProjectJson ("{\"a\":-12345678901234567890.5}", document).failed());
    EXPECT_TRUE (parseProjectJson ("{\"a\":1e-1234567}", document).failed());
    // The brackets balance, so the depth of 300 is the one reason to refuse this text.
    EXPECT_TRUE (
        parseProjectJson (juce::String::repeatedString ("[", 300) + juce::String::repeatedString ("]", 300), document)
            .failed());
    EXPECT_TRUE (parseProjectJson ("{\"a\":", document).failed());
}

TEST (ProjectFile, DocumentsShareNothingWithTheProject)
{
    // Copying a juce::var that holds an object shares the object by reference count, so a plain
    // copy would let a change to the document reach the project. Writing is tested first, then
    // reading.
    const auto original = fullProject();
    auto document = projectToJson (original);
    document["tracks"][0]["clips"][1]["processors"][0]["parameters"].getDynamicObject()->setProperty ("futureTag", 1);
    document["extensions"]["vendor"].getDynamicObject()->setProperty ("a", 2);
    // Compared with a newly built sample, because original is the one that might have been
    // changed.
    EXPECT_TRUE (original == fullProject());

    Project read;
    juce::String error;
    ASSERT_TRUE (projectFromJson (projectToJson (original), read, error)) << error;
    auto again = projectToJson (original);
    // Reads into a project that is already filled, so the content has to be replaced and not added
    // to.
    ASSERT_TRUE (projectFromJson (again, read, error)) << error;
    again["uiState"].getDynamicObject()->setProperty ("rulerMode", "time");
    // lineage lies one level below provenance; a copy of the outer object alone would still share
    // it.
    again["assets"][0]["provenance"]["lineage"].getDynamicObject()->setProperty ("k", 5);
    EXPECT_TRUE (read == original);
}
