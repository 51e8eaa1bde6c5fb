// The LAB proof's synthetic sources: the same bytes on every run, the layout the five-lane project
// is built from, and the generation candidates with their source items.
#include "proof/ProofFixtures.h"
#include "base/Sha256OfFile.h"
#include "proof/LabProof.h"
#include "support/TestFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (ProofFixtures, writeTheSameBytesEveryTimeInTheirOwnFormat)
{
    tktest::TempFolder dir;
    juce::WavAudioFormat wav;
    // Two separate files are written per fixture, so the hashes compare two full runs of the
    // generator and the writer.
    for (const auto& fixture : proofFixtures())
    {
        const auto first = dir.child ("1-" + fixture.fileName), second = dir.child ("2-" + fixture.fileName);
        ASSERT_TRUE (writeFixtureWav (fixture, first)) << fixture.fileName;
        ASSERT_TRUE (writeFixtureWav (fixture, second)) << fixture.fileName;
        EXPECT_EQ (sha256OfFile (first), sha256OfFile (second)) << fixture.fileName;

        // The reader takes over the stream, and the flag has it deleted if the file cannot be
        // opened as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (first.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << fixture.fileName;
        EXPECT_EQ (reader->sampleRate, fixture.sampleRate) << fixture.fileName;
        EXPECT_EQ ((int) reader->numChannels, fixture.channels) << fixture.fileName;
        EXPECT_EQ (reader->bitsPerSample, 24u) << fixture.fileName;
        EXPECT_EQ (reader->lengthInSamples, fixture.frames()) << fixture.fileName;
    }
}

TEST (ProofFixtures, theMetallicHitIsDetunedOnTheRightAndTheNoiseDependsOnTheFrameOnly)
{
    // Channel 0 has the plain pitches and channel 1 the detuned ones. Channel 2 equals channel 1,
    // so the detuning applies to any channel tried here other than the first.
    EXPECT_NE (metallicHitSample (0, 1000, 44100.0), metallicHitSample (1, 1000, 44100.0));
    EXPECT_EQ (metallicHitSample (1, 1000, 44100.0), metallicHitSample (2, 1000, 44100.0));
    // Two equal calls give the same noise, so no generator state is carried from one call to the
    // next and frames can be computed in any order.
    EXPECT_EQ (noiseLayerSample (0.35, 0.6, 5.0, 4000, 44100.0), noiseLayerSample (0.35, 0.6, 5.0, 4000, 44100.0));
    EXPECT_EQ (noiseLayerSample (0.35, 0.6, 5.0, 0, 44100.0), 0.0f) << "silent at the start of the attack";
    EXPECT_NE (noiseLayerSample (0.35, 0.6, 5.0, 400000, 44100.0), 0.0f) << "a frame whose seed wraps past 32 bits";

    const auto& fixtures = proofFixtures();
    ASSERT_EQ (fixtures.size(), 5u);
    const auto& sub = fixtures[1];
    EXPECT_EQ (sub.sampleRate, 48000);
    EXPECT_EQ (sub.channels, 1);
    // Start frames count at 44100 Hz although this source runs at 48000 Hz. Its 4.3 s therefore
    // take up 189630 frames on the timeline, not the 206400 the file would have at its own rate.
    EXPECT_EQ (sub.startFrame + (juce::int64) (4.3 * 44100), fixtures[4].startFrame)
        << "Air Layer starts where the resampled Sub Impact ends";
}

TEST (ProofFixtures, candidatesAreTwoSecondStereoSinesAndTheirSourceItemsCarryTheFileHash)
{
    tktest::TempFolder dir;
    juce::WavAudioFormat wav;
    for (int k = 0; k < 4; ++k)
    {
        const auto candidate = proofCandidate (k);
        const auto file = dir.child (candidate.fileName);
        ASSERT_TRUE (writeFixtureWav (candidate, file)) << candidate.fileName;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr) << candidate.fileName;
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->lengthInSamples, 88200);

        // A quarter period in, the sine is at its crest: 0.4 x exp(-i / 30000) on both channels.
        const auto frequency = 180.0 + 90.0 * k;
        // Rounded to a whole frame: at 180 Hz the crest falls at 61.25 and frame 61 is read. The
        // buffer is one frame longer than this index so that it holds that frame.
        const auto crest = juce::roundToInt (44100.0 / frequency / 4.0);
        juce::AudioBuffer<float> audio (2, crest + 1);
        reader->read (&audio, 0, crest + 1, 0, true, true);
        // Evaluates the sine at the rounded frame instead of taking it as 1, since the true crest
        // lies between two frames. For the first candidate this gives about 0.3992. The tolerance
        // of 1.0e-6 is several steps of a 24-bit sample.
        const auto expected = std::sin (juce::MathConstants<double>::twoPi * frequency * crest / 44100.0) * 0.4 *
                              std::exp (-crest / 30000.0);
        EXPECT_NEAR (audio.getSample (0, crest), expected, 1.0e-6) << candidate.fileName;
        EXPECT_EQ (audio.getSample (0, crest), audio.getSample (1, crest)) << candidate.fileName;
    }
    EXPECT_EQ (proofCandidate (0).fileName, "cand_a.wav");
    EXPECT_EQ (proofCandidate (3).label, "D");

    // Uses the files that the loop above left in the folder. The final argument decides whether
    // the item points to its file; the id is the file's hash either way.
    const auto local =
        makeProofSourceItem (dir.path(), lab::SourceItem::generationResult, "cand_b.wav", "B", {}, 2.0, true);
    EXPECT_EQ (local.id, sha256OfFile (dir.child ("cand_b.wav")));
    EXPECT_EQ (local.file, dir.child ("cand_b.wav"));
    const auto remote = makeProofSourceItem (dir.path(), lab::SourceItem::librarySound, "cand_c.wav",
                                             "Atmospheric texture", "texture", 7.3, false);
    EXPECT_EQ (remote.id, sha256OfFile (dir.child ("cand_c.wav")));
    EXPECT_EQ (remote.file, juce::File()) << "not downloaded yet";
    EXPECT_EQ (remote.sampleClass, "texture");
    // A file that is not there gives an empty id, which callers can test for.
    EXPECT_TRUE (makeProofSourceItem (dir.path(), lab::SourceItem::generationResult, "missing.wav", "E", {}, 2.0, true)
                     .id.isEmpty());
}
