/*
 * Checks the 44.1 kHz copy of a render: its predicted length, its audio, and the messages when it
 * cannot be made. The copy tests write a WAV of known signals, have it converted and read the
 * result back to measure it. Predicted and written lengths have to agree, which is why 44099 and
 * 459 each turn up in two tests. The last test covers the file name rule and touches no files.
 */
#include "lab/engine/Copy44k1.h"
#include "PitchTimeSignals.h"
#include "lab/engine/SafeFileName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace tonekiln::lab;
using namespace tktest;

// Returns void because the ASSERT macros need it, and a failure ends just this helper. There must
// be at least one channel, and the first one's length is used for all. The file is complete once
// the writer is destroyed on return.
void writeWav (const juce::File& file, double rate, const std::vector<std::vector<float>>& channels)
{
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels.size(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    ASSERT_TRUE (writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size()));
}

// The rate is set only on success; a file that cannot be opened gives an empty list, so check the
// channel count first.
std::vector<std::vector<float>> readWav (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return channels;
}

TEST (Copy44k1, LengthsFollowTheFloatingPointRatio)
{
    // The exact quotient is 44100, so 44099 pins a length computed with a rounded ratio. For 1000
    // frames at 96 kHz the quotient is 459.375, cut to 459.
    EXPECT_EQ (copy44k1Frames (48000, 48000.0), 44099);
    EXPECT_EQ (copy44k1Frames (1000, 96000.0), 459);
    EXPECT_EQ (copy44k1Frames (44100, 44100.0), 44100);
    EXPECT_EQ (copy44k1FileFor (juce::File ("/x/renders/Song_r3.wav")).getFullPathName(),
               "/x/renders/Song_r3_44k1.wav");
}

TEST (Copy44k1, StereoCopyKeepsPitchLevelAndTimingAndIsReusable)
{
    TempFolder folder;
    const auto render = folder.child ("renders/take.wav");
    auto left = sine (48000, 1000.0, 48000.0);
    auto right = std::vector<float> (48000, 0.0f);
    right[24000] = 1.0f; // an impulse half a second in
    // Three channels go in; the copy is expected to keep two.
    writeWav (render, 48000.0, {left, right, left});

    const auto target = copy44k1FileFor (render);
    juce::String error;
    ASSERT_TRUE (write44k1Copy (render, target, error)) << error;
    double rate = 0.0;
    const auto copy = readWav (target, rate);
    ASSERT_EQ (copy.size(), 2u);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (copy[0].size(), 44099u);
    // If only the header's rate had changed, the tone would read as 918.75 Hz. Measuring from
    // frame 2000 keeps the start of the resampled signal out.
    EXPECT_NEAR (measuredFrequency (copy[0], 44100.0, 2000, 42000), 1000.0, 0.5);
    EXPECT_NEAR (rmsDb (copy[0], 2000, 42000), rmsDb (left, 2000, 42000), 0.1);
    const auto peakAt = std::max_element (copy[1].begin(), copy[1].end()) - copy[1].begin();
    // 24000 x 44100 / 48000 = 22050, so a resampling delay of more than one frame would show here.
    EXPECT_NEAR ((double) peakAt, 22050.0, 1.0);
    EXPECT_TRUE (isUsable44k1Copy (render, target));
    EXPECT_TRUE (
        folder.path().getChildFile ("renders").findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());

    writeWav (folder.child ("renders/short.wav"), 44100.0, {std::vector<float> (100, 0.1f)});
    // The rate is right, but 100 mono frames cannot stand for the 44099 stereo frames expected.
    EXPECT_FALSE (isUsable44k1Copy (render, folder.child ("renders/short.wav")));
}

TEST (Copy44k1, MonoStaysMonoAndFailuresSayWhy)
{
    TempFolder folder;
    const auto render = folder.child ("mono.wav");
    writeWav (render, 96000.0, {sine (1000, 440.0, 96000.0)});
    juce::String error;
    ASSERT_TRUE (write44k1Copy (render, folder.child ("mono_44k1.wav"), error));
    double rate = 0.0;
    const auto copy = readWav (folder.child ("mono_44k1.wav"), rate);
    ASSERT_EQ (copy.size(), 1u);
    EXPECT_EQ (copy[0].size(), 459u);

    writeText (folder.child ("broken.wav"), "not a wav");
    EXPECT_FALSE (write44k1Copy (folder.child ("broken.wav"), folder.child ("b_44k1.wav"), error));
    EXPECT_EQ (error, "The render could not be read.");
    EXPECT_FALSE (folder.child ("b_44k1.wav").exists());

    EXPECT_FALSE (write44k1Copy (folder.child ("gone.wav"), folder.child ("gone_44k1.wav"), error));
    EXPECT_EQ (error, "The render could not be read.");
    EXPECT_FALSE (isUsable44k1Copy (render, folder.child ("gone_44k1.wav")));

    // This render is readable, so the failure lies with the target: missing folders are not
    // created for it.
    EXPECT_FALSE (write44k1Copy (render, folder.child ("missing/folder/x_44k1.wav"), error));
    EXPECT_EQ (error, "The 44.1 kHz copy could not be written.");
}

TEST (SafeFileName, Examples)
{
    // Characters outside the permitted set become underscores, runs of underscores shrink to one,
    // the ends are trimmed, and an empty result falls back to lab_bounce. The cut to 80 comes
    // after the trim: 79 letters, a space and a b make 81, so the cut leaves a trailing
    // underscore.
    const struct
    {
        juce::String in, out;
    } cases[] = {
        {"My Song_r12", "My_Song_r12"},
        {"  a--b  ", "a--b"},
        {"__x__y__", "x_y"},
        {juce::CharPointer_UTF8 ("\xc3\x9cmlaut \xc3\x96"), "mlaut"},
        {"!!!", "lab_bounce"},
        {"", "lab_bounce"},
        {juce::String::repeatedString ("a", 100), juce::String::repeatedString ("a", 80)},
        {juce::String::repeatedString ("a", 79) + " b", juce::String::repeatedString ("a", 79) + "_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (safeFileStem (c.in), c.out) << c.in;
}
} // namespace
