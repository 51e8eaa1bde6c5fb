/*
 * Builds small JSON records and checks what parseArtifactMetadata copies from them into a
 * LibrarySound. The record helper writes a complete record, and the cases vary it through its
 * arguments. The first test covers accepted records with their fallbacks and number limits, the
 * second those that must return false.
 */
#include "engine/ArtifactMetadata.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
const juce::String id = juce::String::repeatedString ("0f", 32);

// The extra text is pasted straight after the jobId value, so it must be empty or start with a
// comma. The artifactId stays id whatever hash is passed, so a hash argument can make the two
// disagree.
juce::var record (const juce::String& extra = {}, const juce::String& hash = id,
                  const juce::String& audio = "{\"durationSec\":2.5,\"sampleRate\":44100,\"channels\":2}")
{
    return juce::JSON::parse ("{\"artifactId\":\"" + id + "\",\"files\":{\"final\":{\"sha256\":\"" + hash +
                              "\"}},\"audio\":" + audio +
                              ",\"sampleClass\":\"kick\",\"createdAt\":\"2025-01-05T10:11:12.345Z\","
                              "\"jobId\":\"job_1\"" +
                              extra + "}");
}
} // namespace

TEST (ArtifactMetadata, FillsTheSound)
{
    LibrarySound sound;
    ASSERT_TRUE (parseArtifactMetadata (
        record (",\"naming\":{\"suggestedName\":\"kick_deep.wav\"},\"measured\":{\"tempo\":{\"bpm\":98.5}},"
                "\"postprocess\":{\"applied\":[{\"op\":\"prompt_tempo\",\"params\":{\"bpm\":100}},"
                "{\"op\":\"fade\",\"params\":{}},{\"op\":\"fixed_loop_length\",\"params\":{\"bpm\":120}}]},"
                "\"feedback\":{\"decision\":\"keep\"},\"qc\":{\"flags\":[\"clip\",3,\"quiet\"]}"),
        sound));
    EXPECT_EQ (sound.artifactId, id);
    EXPECT_EQ (sound.name, "kick_deep.wav");
    EXPECT_EQ (sound.sampleClass, "kick");
    EXPECT_EQ (sound.createdAt, "2025-01-05T10:11:12.345Z");
    EXPECT_EQ (sound.jobId, "job_1");
    EXPECT_DOUBLE_EQ (sound.durationSec, 2.5);
    EXPECT_EQ (sound.sampleRate, 44100);
    EXPECT_EQ (sound.channels, 2);
    EXPECT_DOUBLE_EQ (sound.measuredBpm, 98.5);
    // Two operations carry a tempo, 100 and 120, and the fixed_loop_length one wins. The measured
    // 98.5 stays apart.
    EXPECT_DOUBLE_EQ (sound.requestedBpm, 120.0);
    EXPECT_TRUE (sound.kept);
    // The number 3 in the list is dropped because it is not a string.
    EXPECT_EQ (sound.qcFlags, juce::StringArray ({"clip", "quiet"}));
    EXPECT_FALSE (sound.audioReady);

    LibrarySound plain;
    ASSERT_TRUE (parseArtifactMetadata (record (",\"feedback\":null"), plain));
    // Without a suggested name the first 12 characters of the id serve, here 0f0f0f0f0f0f.
    EXPECT_EQ (plain.name, id.substring (0, 12));
    EXPECT_FALSE (plain.kept);
    EXPECT_EQ (plain.requestedBpm, 0.0);

    LibrarySound huge;
    ASSERT_TRUE (
        parseArtifactMetadata (record ({}, id, "{\"durationSec\":1,\"sampleRate\":1e300,\"channels\":-1e300}"), huge));
    // 1e300 does not fit an int and a plain cast of it is undefined in C++, so the limits are
    // expected.
    EXPECT_EQ (huge.sampleRate, std::numeric_limits<int>::max());
    EXPECT_EQ (huge.channels, std::numeric_limits<int>::min());
}

TEST (ArtifactMetadata, RefusesRecordsWithoutIdentityOrLength)
{
    LibrarySound sound;
    EXPECT_FALSE (parseArtifactMetadata (record ({}, id.toUpperCase()), sound));
    EXPECT_FALSE (parseArtifactMetadata (record ({}, {}), sound));
    EXPECT_FALSE (parseArtifactMetadata (record ({}, id, "{\"durationSec\":0}"), sound));
    EXPECT_FALSE (parseArtifactMetadata (record ({}, id, "{}"), sound));
    // Both identities agree here, so the refusal rests on their form: a path is not a hash.
    EXPECT_FALSE (parseArtifactMetadata (juce::JSON::parse ("{\"artifactId\":\"../x\",\"files\":{\"final\":{\"sha256\":"
                                                            "\"../x\"}},\"audio\":{\"durationSec\":1}}"),
                                         sound));
    EXPECT_FALSE (parseArtifactMetadata (juce::var(), sound));
}
