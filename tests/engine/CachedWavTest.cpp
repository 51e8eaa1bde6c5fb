/*
 * Writes WAV files into a temporary folder and checks the two readers of the audio cache against
 * them. verifyCachedWav must accept a file only if its bytes hash to the given id and it is a mono
 * or stereo WAV, and it reports which of the two failed. wavPeaks must return as many values as
 * asked for, even when the file cannot be read.
 */
#include "LoopbackServer.h"
#include "base/HexIds.h"
#include "engine/CachedWavCheck.h"
#include "engine/WavPeaks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
/** The WAV with a broadcast chunk after its audio that claims nearly 4 GiB (16 bytes are there). */
juce::MemoryBlock withHugeMetadataChunk (const juce::MemoryBlock& wav)
{
    // The addition is 24 bytes: a 4-byte name, a 4-byte length and 16 bytes of content. The RIFF
    // length at offset 4 grows by the same 24, so the header still agrees with the file and the
    // chunk's own length is the one false value.
    juce::MemoryOutputStream out;
    out.write (wav.getData(), wav.getSize());
    out.write ("bext", 4);
    out.writeInt ((int) 0xfffffff0u);
    out.writeRepeatedByte (0, 16);
    juce::MemoryBlock bytes (out.getData(), out.getDataSize());
    auto* riffLength = static_cast<char*> (bytes.getData()) + 4;
    const auto length = juce::ByteOrder::littleEndianInt (riffLength) + 24;
    // RIFF lengths are little-endian, so the lowest byte goes first whatever the byte order of the
    // machine.
    for (int b = 0; b < 4; ++b)
        riffLength[b] = (char) ((length >> (8 * b)) & 0xff);
    return bytes;
}
} // namespace

TEST (CachedWav, AcceptsOnlyTheIntactSoundItsNameClaims)
{
    tktest::TempFolder folder;
    const auto stereo = tktest::makeWav (2, 100);
    const auto id = tktest::sha256Of (stereo);
    const auto file = folder.child (id + ".wav");
    tktest::writeBytes (file, stereo.getData(), stereo.getSize());

    // Starting from a leftover text shows that success clears the error.
    juce::String error = "stale";
    EXPECT_TRUE (verifyCachedWav (file, id, error));
    EXPECT_TRUE (error.isEmpty());

    const char* const hashText = "Audio cache is missing or its content hash changed.";
    EXPECT_FALSE (verifyCachedWav (file, id.toUpperCase(), error));
    EXPECT_EQ (error, hashText);
    EXPECT_FALSE (verifyCachedWav (folder.child ("missing.wav"), id, error));
    EXPECT_EQ (error, hashText);

    const auto empty = folder.child ("empty.wav");
    tktest::writeBytes (empty, "", 0);
    // The id is the hash of no bytes, so it matches, yet an empty file still counts as missing.
    EXPECT_FALSE (verifyCachedWav (empty, tktest::sha256Of ({}), error));
    EXPECT_EQ (error, hashText);

    tktest::writeBytes (file, stereo.getData(), stereo.getSize() - 10);
    EXPECT_FALSE (verifyCachedWav (file, id, error));
    EXPECT_EQ (error, hashText);

    const auto three = tktest::makeWav (3, 100);
    const auto threeFile = folder.child ("three.wav");
    tktest::writeBytes (threeFile, three.getData(), three.getSize());
    // From here on the ids match their files, so the refusals come from the format check.
    EXPECT_FALSE (verifyCachedWav (threeFile, tktest::sha256Of (three), error));
    EXPECT_EQ (error, "Audio is not a supported mono/stereo WAV.");

    const auto hostile = withHugeMetadataChunk (stereo);
    const auto hostileFile = folder.child ("hostile.wav");
    tktest::writeBytes (hostileFile, hostile.getData(), hostile.getSize());
    EXPECT_FALSE (verifyCachedWav (hostileFile, tktest::sha256Of (hostile), error));
    EXPECT_EQ (error, "Audio is not a supported mono/stereo WAV.");
    // Reading the peaks of this file must also end in silence instead of following the claimed
    // length.
    EXPECT_EQ (wavPeaks (hostileFile, 4), std::vector<float> (4, 0.0f));

    const juce::String notWav = "RIFF but not really";
    const auto textFile = folder.child ("text.wav");
    tktest::writeText (textFile, notWav);
    EXPECT_FALSE (verifyCachedWav (textFile, sha256Hex (notWav.toRawUTF8(), (size_t) notWav.length()), error));
    EXPECT_EQ (error, "Audio is not a supported mono/stereo WAV.");
}

TEST (CachedWav, PeaksPerBin)
{
    tktest::TempFolder folder;
    const auto wav = folder.child ("ramp.wav");
    const auto bytes = tktest::makeWav (1, 1000, 44100.0, 0.8f);
    tktest::writeBytes (wav, bytes.getData(), bytes.getSize());

    const auto peaks = wavPeaks (wav, 4);
    ASSERT_EQ (peaks.size(), 4u);
    // Each of the 4 bins covers 250 frames of a ramp from 0 to 0.8 over 1000 frames. Bin 0 ends at
    // frame 249, so its peak is 0.8 * 249 / 999, about 0.199.
    EXPECT_NEAR (peaks[0], 0.8f * 249.0f / 999.0f, 1e-4f);
    EXPECT_NEAR (peaks[3], 0.8f, 1e-4f);

    const auto sparse = wavPeaks (wav, 1500);
    ASSERT_EQ (sparse.size(), 1500u);
    // 1000 frames fill 1000 of the 1500 bins. The 500 empty ones are zero, and so is the ramp's
    // first frame, which makes 501.
    EXPECT_EQ (std::count (sparse.begin(), sparse.end(), 0.0f), 501);

    const auto loud = folder.child ("loud.wav");
    const auto loudBytes = tktest::makeWav (2, 10, 44100.0, 3.0f);
    tktest::writeBytes (loud, loudBytes.getData(), loudBytes.getSize());
    // An amplitude of 3 comes back as 1, the top of the range.
    EXPECT_FLOAT_EQ (wavPeaks (loud, 1)[0], 1.0f);

    const auto unreadable = wavPeaks (folder.child ("none.wav"), 8);
    EXPECT_EQ (unreadable, std::vector<float> (8, 0.0f));
}
