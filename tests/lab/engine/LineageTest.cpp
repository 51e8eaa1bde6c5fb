/*
 * Checks the JSON that lineageJson derives from a project: which clips count as sources, in what
 * order, and which processing steps each one lists. The tests build a project in a fixture, edit
 * its assets, tracks and clips directly, and then compare the result with literal values. Key
 * order and one-line JSON text are compared exactly, so reordering or renaming a property in the
 * output fails here even when its values are unchanged.
 */
#include <gtest/gtest.h>

#include "BounceWriterFixture.h"
#include "base/JsonWriter.h"
#include "lab/engine/Lineage.h"

using namespace tonekiln::lab;

namespace
{
// Properties come back in the order they were set, so comparing this list checks order as well as
// presence. A var that is not an object gives an empty list.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}

// Malformed text gives a void var instead of an error, so a typo in a literal shows up only in
// later expectations.
juce::var processingJson (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Builds a processors array with a single entry. Only the arguments vary; the ratio, tempo, frame
// count and hash are fixed so that the expected JSON can be written out in full.
juce::var pitchTimeProcessors (bool bypass, bool reverse, double semitones, bool followTempo)
{
    auto* params = new juce::DynamicObject();
    params->setProperty ("pitchSemitones", semitones);
    params->setProperty ("timeRatio", 1.0);
    params->setProperty ("reverse", reverse);
    params->setProperty ("followTempo", followTempo);
    params->setProperty ("sourceBpm", 96.0);
    params->setProperty ("targetFrames", 24000);
    params->setProperty ("processedSha256", juce::String::repeatedString ("ab", 32));
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("algorithmId", "quentara-pt-offline");
    entry->setProperty ("bypass", bypass);
    // The var holds the DynamicObject by reference count, so the raw new needs no matching delete.
    entry->setProperty ("parameters", juce::var (params));
    return juce::Array<juce::var>{juce::var (entry)};
}
} // namespace

TEST (Lineage, ListsAudibleSourcesWithKeysInOrder)
{
    tktest::MixFixture fx;
    const auto kept = fx.addSine (48000, 100.0);
    const auto generated = fx.addSine (24000, 200.0);
    const auto local = fx.addSine (12000, 300.0);
    // Assets stand in the order in which addSine made them, so index 0 is the kept sound and index
    // 1 the generated one.
    fx.project.assets[0].artifactId = juce::String::repeatedString ("1", 64);
    fx.project.assets[0].sourceName = "Kept hit";
    fx.project.assets[0].provenanceExtras = processingJson (R"({"kept": true})");
    fx.project.assets[1].artifactId = juce::String::repeatedString ("2", 64);
    fx.project.assets[1].provenanceExtras = processingJson (R"({"kept": false})");

    // The muted track comes first on purpose: it yields no source but still takes lane 0, so the
    // clips on Drums report lane 1.
    auto& muted = fx.addTrack ("Muted");
    muted.mute = true;
    fx.addClip (muted, local, 0);

    auto& drums = fx.addTrack ("Drums");
    drums.gainDb = -6.0;
    drums.pan = -0.5;
    // Added before the clip at frame 0 although it starts later. It is expected first in the
    // sources, so clips keep their order in the track and are not sorted by time.
    auto& first = fx.addClip (drums, kept, 48000);
    first.sourceInFrame = 24000;
    first.gainDb = 2.0;
    first.fadeInFrames = 12000;
    auto& second = fx.addClip (drums, generated, 0);
    second.fadeOutFrames = 4800;
    second.fadeCurve = "s-curve";
    auto& gone = fx.addClip (drums, local, 200000);
    gone.assetSha256 = juce::String::repeatedString ("f", 64);

    const auto lineage = lineageJson (fx.project);
    EXPECT_EQ (keysOf (lineage), juce::StringArray ({"kind", "projectId", "projectRevision", "sources"}));
    EXPECT_EQ (lineage["kind"], juce::var ("lab_bounce"));
    EXPECT_EQ (lineage["projectId"], juce::var (fx.project.projectId));
    EXPECT_EQ ((int) lineage["projectRevision"], 7);

    const auto* sources = lineage["sources"].getArray();
    ASSERT_NE (sources, nullptr);
    ASSERT_EQ (sources->size(), 2); // the muted track and the clip without an asset record are left out

    const auto& a = sources->getReference (0);
    EXPECT_EQ (keysOf (a), juce::StringArray ({"artifactId", "sha256", "name", "lane", "sourceStartSec", "sourceEndSec",
                                               "timelineSec", "gainDb", "pan", "processing"}));
    EXPECT_EQ (a["artifactId"], juce::var (juce::String::repeatedString ("1", 64)));
    EXPECT_EQ (a["sha256"], juce::var (kept));
    EXPECT_EQ (a["name"], juce::var ("Kept hit"));
    EXPECT_EQ ((int) a["lane"], 1);
    // Times are frames divided by 48000: the source starts at 24000 / 48000 = 0.5 s and ends with
    // the media at 1.0 s.
    EXPECT_DOUBLE_EQ ((double) a["sourceStartSec"], 0.5);
    EXPECT_DOUBLE_EQ ((double) a["sourceEndSec"], 1.0);
    EXPECT_DOUBLE_EQ ((double) a["timelineSec"], 1.0);
    // Track and clip gain are summed: -6 + 2 = -4 dB.
    EXPECT_DOUBLE_EQ ((double) a["gainDb"], -4.0);
    EXPECT_DOUBLE_EQ ((double) a["pan"], -0.5);
    // 12000 frames are 250 ms. The clip has no fade-out, and no step is listed for it.
    EXPECT_EQ (tonekiln::toJsonOneLine (a["processing"]),
               R"([{"op":"fade_in","params":{"ms":250.0,"curve":"linear"}}])");

    const auto& b = sources->getReference (1);
    EXPECT_TRUE (b["artifactId"].isVoid()); // a generation result never kept in the Library
    // This asset was given no sourceName, so the track's name is expected.
    EXPECT_EQ (b["name"], juce::var ("Drums"));
    EXPECT_EQ (tonekiln::toJsonOneLine (b["processing"]),
               R"([{"op":"fade_out","params":{"ms":100.0,"curve":"s-curve"}}])");
    EXPECT_TRUE (tonekiln::toJsonOneLine (lineage).contains (R"("artifactId":null)"));
}

TEST (Lineage, SoloAndPitchTimeSteps)
{
    tktest::MixFixture fx;
    const auto sha = fx.addSine (48000, 100.0);
    fx.addClip (fx.addTrack ("Other"), sha, 0);
    auto& solo = fx.addTrack ("Solo");
    solo.solo = true;

    auto& active = fx.addClip (solo, sha, 0);
    active.processors = pitchTimeProcessors (false, true, 3.0, true);
    // Bypass removes the pitch and time step, but the reverse flag still counts, so this clip
    // lists reverse alone.
    auto& bypassedReverse = fx.addClip (solo, sha, 48000);
    bypassedReverse.processors = pitchTimeProcessors (true, true, 3.0, false);

    const auto lineage = lineageJson (fx.project);
    const auto* sources = lineage["sources"].getArray();
    // Both sources are clips of the solo track; the clip on the unmuted Other track is left out.
    ASSERT_EQ (sources->size(), 2);
    EXPECT_EQ (
        tonekiln::toJsonOneLine (sources->getReference (0)["processing"]),
        "[{\"op\":\"pitch_time\",\"params\":{\"semitones\":3.0,\"cents\":0.0,\"timeRatio\":1.0,\"targetFrames\":24000,"
        "\"followTempo\":true,\"sourceBpm\":96.0,\"algorithm\":\"quentara-pt-offline\",\"processedSha256\":\"" +
            juce::String::repeatedString ("ab", 32) + "\"}},{\"op\":\"reverse\"}]");
    EXPECT_EQ (tonekiln::toJsonOneLine (sources->getReference (1)["processing"]), R"([{"op":"reverse"}])");

    // Muting the only audible track leaves no sources at all.
    fx.project.tracks[0].mute = true;
    // Solo is still set on this track, so the empty result also shows that mute wins over solo.
    fx.project.tracks[1].mute = true;
    const auto silent = lineageJson (fx.project);
    EXPECT_EQ (silent["sources"].getArray()->size(), 0);
}
