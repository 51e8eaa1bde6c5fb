/*
 * A bounce leaves a JSON record beside its WAV, and these tests fix what it says and how far it is
 * believed. provenanceFileFor maps the WAV's path to the record's, and readRenderProvenance
 * returns the parsed object or void. renderProvenanceJson builds the content without a render, so
 * the mix section is checked on its own. setAssetProvenance uses the record to decide whether an
 * added file is a render of this project.
 */
#include <gtest/gtest.h>

#include "BounceWriterFixture.h"
#include "base/JsonWriter.h"
#include "base/Sha256OfFile.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RenderProvenanceOfAsset.h"
#include "support/TestFiles.h"

using namespace tonekiln::lab;
using tonekiln::sha256OfFile;

namespace
{
// Properties come in the order they were added, so comparing the list checks the written order
// too. Anything but an object gives an empty list, which fails the comparison instead of crashing.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

BounceResult bounce (const tktest::MixFixture& fx, const juce::File& target)
{
    return bounceProject (fx.project, *fx.snapshot(), target, nullptr);
}
} // namespace

TEST (RenderProvenance, RecordHasKeysInOrderAndMatchesTheRender)
{
    tktest::TempFolder dir;
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("Bass");
    fx.addClip (track, fx.addSine (9600, 55.0), 0);
    // The render covers frames 4800 up to but not including 9600, so the record must show 4800
    // frames starting at 4800, not the position zero of the WAV.
    fx.project.renderRange = RenderRange{4800, 9600};

    const auto result = bounce (fx, dir.child ("renders/r.wav"));
    ASSERT_TRUE (result.ok) << result.message;

    const auto text = result.provenance.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CR LF pairs are removed, a line feed that is left would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xfeff));

    const auto record = readRenderProvenance (result.file);
    ASSERT_TRUE (record.isObject());
    EXPECT_EQ (keysOf (record),
               juce::StringArray ({"schema", "createdAt", "mixer", "output", "project", "policy", "lineage"}));
    EXPECT_EQ (record["schema"], juce::var ("tonekiln.lab_render_provenance.v1"));
    EXPECT_EQ (record["mixer"], juce::var ("lab-mix-1"));
    EXPECT_EQ (record["policy"], juce::var ("Offline render of a frozen project revision. Monitor volume excluded. No "
                                            "normalisation, limiting, dither or model call. Sources unchanged."));

    const auto output = record["output"];
    EXPECT_EQ (keysOf (output), juce::StringArray ({"file", "sha256", "format", "sampleRate", "channels", "frames",
                                                    "startFrame", "peak", "oversAboveFullScale"}));
    EXPECT_EQ (output["file"], juce::var ("r.wav"));
    EXPECT_EQ (output["sha256"], juce::var (sha256OfFile (result.file)));
    EXPECT_EQ (output["format"], juce::var ("wav-float32"));
    EXPECT_EQ ((int) output["sampleRate"], 48000);
    EXPECT_EQ ((int) output["channels"], 2);
    EXPECT_EQ ((int) output["frames"], 4800);
    EXPECT_EQ ((int) output["startFrame"], 4800);
    EXPECT_NEAR ((double) output["peak"], result.peak, 1e-7);
    EXPECT_EQ (keysOf (record["project"]), juce::StringArray ({"projectId", "title", "revision"}));
    EXPECT_EQ ((int) record["project"]["revision"], 7);
    EXPECT_EQ (record["lineage"]["sources"].getArray()->size(), 1);
}

TEST (RenderProvenance, MixSectionOnlyWithMasterGainOrEffects)
{
    tktest::MixFixture fx;
    auto& a = fx.addTrack ("Keys");
    fx.addClip (a, fx.addSine (100, 100.0), 0);
    fx.addTrack ("Plain");
    BounceResult result;

    EXPECT_FALSE (renderProvenanceJson (fx.project, false, result, 0).getDynamicObject()->hasProperty ("mix"));

    fx.project.masterGainDb = -3.0;
    // A changed master gain alone adds the section but neither effects nor effectsPath.
    EXPECT_EQ (tonekiln::toJsonOneLine (renderProvenanceJson (fx.project, false, result, 0)["mix"]),
               R"({"masterGainDb":-3.0})");

    // Back at 0 dB the gain leaves the section, which is why masterGainDb is missing from the text
    // expected below.
    fx.project.masterGainDb = 0.0;
    fx.project.tracks[0].inserts = {tktest::MixFixture::effect ("delay"), tktest::MixFixture::effect ("reverb", true)};
    fx.project.tracks[0].mute = true; // listed whatever its mute state
    fx.project.masterInserts = {tktest::MixFixture::effect ("chorus")};
    fx.project.masterEq.on = true;
    fx.project.tracks[1].name = "Keys"; // a second track of the same name keeps its own entry
    fx.project.tracks[1].channelEq.on = true;
    // Entries are keyed by track id, so two tracks called Keys do not overwrite each other. The j
    // delimiters are needed because a closing bracket followed by a quote, as after bypassed,
    // would end a plain raw string.
    const juce::String expected =
        R"({"effects":{")" + fx.project.tracks[0].trackId +
        R"j(":{"trackName":"Keys","inserts":["delay","reverb (bypassed)"],"channelEq":false},")j" +
        fx.project.tracks[1].trackId + R"j(":{"trackName":"Keys","inserts":[],"channelEq":true},)j" +
        R"("MASTER":["chorus"],"masterChannelEq":true},"effectsPath":"lab-fx-1"})";
    EXPECT_EQ (tonekiln::toJsonOneLine (renderProvenanceJson (fx.project, true, result, 0)["mix"]), expected);
}

TEST (RenderProvenance, AssetsAddedFromSourcesGetTheirProvenance)
{
    tktest::TempFolder dir;
    const auto projectFolder = dir.child ("P.tkiln");
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("T");
    fx.addClip (track, fx.addSine (2000, 100.0), 0);
    const auto render = bounce (fx, projectFolder.getChildFile ("renders/r.wav"));
    ASSERT_TRUE (render.ok);

    Asset fromRender;
    fromRender.sha256 = render.sha256;
    // All that a render needs is present: the source says so, the hash equals the record's, and
    // the file lies in the project folder. Project id, revision and mixer are then taken over from
    // the record.
    setAssetProvenance (fromRender, sourceProjectRender, {}, "Render r7", render.file, projectFolder);
    EXPECT_EQ (fromRender.kind, "render");
    EXPECT_EQ (tonekiln::toJsonOneLine (fromRender.provenanceExtras),
               "{\"projectId\":\"" + fx.project.projectId + "\",\"projectRevision\":7,\"mixer\":\"lab-mix-1\"}");

    // The same file and record copied in from elsewhere stay a local file.
    const auto elsewhere = dir.child ("copy/r.wav");
    elsewhere.getParentDirectory().createDirectory();
    render.file.copyFileTo (elsewhere);
    render.provenance.copyFileTo (provenanceFileFor (elsewhere));
    Asset copied;
    copied.sha256 = render.sha256;
    // Hash and record still match here, so they are not enough by themselves to make the file a
    // render.
    setAssetProvenance (copied, sourceLocalFile, {}, {}, elsewhere, projectFolder);
    EXPECT_EQ (copied.kind, "local");
    EXPECT_TRUE (copied.provenanceExtras.isVoid());

    // A render whose bytes no longer match its record is not a render of this project.
    Asset changed;
    changed.sha256 = juce::String::repeatedString ("0", 64);
    setAssetProvenance (changed, sourceProjectRender, {}, {}, render.file, projectFolder);
    EXPECT_EQ (changed.kind, "local");

    Asset library, generated;
    // Neither needs a file: the artifact id identifies the sound. The source alone sets kept, true
    // for a library sound and false for a generation result.
    setAssetProvenance (library, sourceLibrarySound, "aa", "Snare", {}, projectFolder);
    setAssetProvenance (generated, sourceGenerationResult, "bb", {}, {}, projectFolder);
    EXPECT_EQ (library.kind, "tonekiln-artifact");
    EXPECT_EQ (library.artifactId, "aa");
    EXPECT_EQ (library.sourceName, "Snare");
    EXPECT_EQ (tonekiln::toJsonOneLine (library.provenanceExtras), R"({"kept":true})");
    EXPECT_EQ (generated.artifactId, "bb");
    EXPECT_EQ (generated.sourceName, "");
    EXPECT_EQ (tonekiln::toJsonOneLine (generated.provenanceExtras), R"({"kept":false})");
}

TEST (RenderProvenance, UnreadableRecordsCountAsAbsent)
{
    tktest::TempFolder dir;
    const auto wav = dir.child ("a.wav");
    EXPECT_TRUE (readRenderProvenance (wav).isVoid());

    // Valid JSON, but an array; a record has to be an object.
    tktest::writeText (provenanceFileFor (wav), "[1, 2]");
    EXPECT_TRUE (readRenderProvenance (wav).isVoid());

    // A well-formed object of a little over 1 MiB (1048576 + 9 bytes), so it is refused for its
    // size and not its shape.
    tktest::writeText (provenanceFileFor (wav), "{\"x\": \"" + juce::String::repeatedString ("y", 1 << 20) + "\"}");
    EXPECT_TRUE (readRenderProvenance (wav).isVoid());

    // A small object is accepted whatever it holds: the reader checks neither the schema nor that
    // a.wav exists, which it never does in this test.
    tktest::writeText (provenanceFileFor (wav), "{\"x\": 1}");
    EXPECT_TRUE (readRenderProvenance (wav).isObject());
}
