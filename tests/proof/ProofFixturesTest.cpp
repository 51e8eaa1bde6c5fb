// The LAB proof's synthetic sources: the same bytes on every run, and the layout the five-lane
// project is built from.
#include "proof/ProofFixtures.h"
#include "base/Sha256OfFile.h"
#include "support/TestFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (ProofFixtures, writeTheSameBytesEveryTimeInTheirOwnFormat)
{
    tktest::TempFolder dir;
    juce::WavAudioFormat wav;
    for (const auto& fixture : proofFixtures())
    {
        const auto first = dir.child ("1-" + fixture.fileName), second = dir.child ("2-" + fixture.fileName);
        ASSERT_TRUE (writeFixtureWav (fixture, first)) << fixture.fileName;
        ASSERT_TRUE (writeFixtureWav (fixture, second)) << fixture.fileName;
        EXPECT_EQ (sha256OfFile (first), sha256OfFile (second)) << fixture.fileName;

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
    EXPECT_NE (metallicHitSample (0, 1000, 44100.0), metallicHitSample (1, 1000, 44100.0));
    EXPECT_EQ (metallicHitSample (1, 1000, 44100.0), metallicHitSample (2, 1000, 44100.0));
    EXPECT_EQ (noiseLayerSample (0.35, 0.6, 5.0, 4000, 44100.0), noiseLayerSample (0.35, 0.6, 5.0, 4000, 44100.0));
    EXPECT_EQ (noiseLayerSample (0.35, 0.6, 5.0, 0, 44100.0), 0.0f) << "silent at the start of the attack";
    EXPECT_NE (noiseLayerSample (0.35, 0.6, 5.0, 400000, 44100.0), 0.0f) << "a frame whose seed wraps past 32 bits";

    const auto& fixtures = proofFixtures();
    ASSERT_EQ (fixtures.size(), 5u);
    const auto& sub = fixtures[1];
    EXPECT_EQ (sub.sampleRate, 48000);
    EXPECT_EQ (sub.channels, 1);
    EXPECT_EQ (sub.startFrame + (juce::int64) (4.3 * 44100), fixtures[4].startFrame)
        << "Air Layer starts where the resampled Sub Impact ends";
}
