/*
 * Builds WAV files byte by byte, imports them into a project folder and checks three things
 * together: the returned result, the source file and what is left in the folder. A WavSpec goes
 * through wavBytes and writeWav to a temporary folder, importWavIntoProject stores a copy under
 * assets/ named by its SHA-256, and filesUnder counts what remains. Error sentences are compared
 * word for word, so a reworded message needs a change here too. Tests that inject write failures
 * share one hook, set through setFileWriteFault, which has to be cleared before later tests run.
 */
#include "lab/model/MediaImport.h"
#include "base/AtomicFile.h"
#include "base/Sha256OfFile.h"
#include "lab/model/MediaImportChecks.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tonekiln::lab;
using tonekiln::sha256OfFile;

namespace
{
// A file that cannot be read gives an empty block, as the result of loadFileAsData is not passed
// on.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The bytes of a WAV file, built field by field so that malformed files can be made too. */
struct WavSpec
{
    // For format 3 the sample loop writes 32-bit floats whatever bits says, so such a spec needs
    // bits = 32 to describe its own data.
    int format = 1; // 1 PCM, 3 float
    int channels = 1;
    int rate = 44100;
    int bits = 16;
    juce::int64 frames = 100;
    // Lets the header claim another length than what follows: 50 stereo 16-bit frames are 200
    // bytes, but a spec can declare 4000.
    juce::int64 declaredDataBytes = -1; // -1: the real size
    juce::int64 keepBytes = -1;         // cut the file here; -1: whole
    // Has an effect with format 3 alone, since integer samples cannot hold a NaN.
    bool nanSample = false;
    const char* metadata = nullptr; // a 16-byte chunk of this type before the data
    // Changes the length field and not the chunk itself, which stays 16 zero bytes.
    juce::int64 declaredMetadataBytes = 16;
};

// Without metadata the header is the canonical 44 bytes: 12 for RIFF and WAVE, 24 for the fmt
// chunk and 8 for the data header. The size tests count on that length.
juce::MemoryBlock wavBytes (const WavSpec& s)
{
    // Rounds up to whole bytes, so 12 bits take (12 + 7) / 8 = 2 bytes.
    const int bytesPerSample = s.bits / 8 > 0 ? (s.bits + 7) / 8 : 1;
    const auto dataBytes = s.frames * s.channels * bytesPerSample;
    const auto declared = s.declaredDataBytes >= 0 ? s.declaredDataBytes : dataBytes;

    // 8 bytes of chunk header and 16 of body, counted as written and not as declaredMetadataBytes
    // claims.
    const int metadataBytes = s.metadata != nullptr ? 8 + 16 : 0;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The 36 is what lies between this field and the samples: 4 bytes for WAVE, 24 for fmt and 8
    // for the data header. The sum is capped because 0xfffffff0 + 36 does not fit 32 bits and
    // would wrap to 20.
    out.writeInt ((int) (uint32_t) std::min<juce::int64> (36 + metadataBytes + declared, 0xffffffffLL));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) s.format);
    out.writeShort ((short) s.channels);
    out.writeInt (s.rate);
    out.writeInt (s.rate * s.channels * bytesPerSample);
    out.writeShort ((short) (s.channels * bytesPerSample));
    out.writeShort ((short) s.bits);
    if (s.metadata != nullptr)
    {
        out.write (s.metadata, 4);
        out.writeInt ((int) (uint32_t) s.declaredMetadataBytes);
        out.writeRepeatedByte (0, 16);
    }
    out.write ("data", 4);
    out.writeInt ((int) (uint32_t) declared);

    // Runs over interleaved samples and not frames, so the channels of a stereo file take turns
    // along one sine.
    for (juce::int64 i = 0; i < s.frames * s.channels; ++i)
    {
        const double v = 0.5 * std::sin (0.05 * (double) i);
        // The NaN goes in at sample frames / 2, which is number 50 in the 100-frame mono case, so
        // a look at the first samples would miss it.
        if (s.format == 3)
            out.writeFloat (s.nanSample && i == s.frames / 2 ? std::numeric_limits<float>::quiet_NaN() : (float) v);
        else if (bytesPerSample == 1)
            out.writeByte ((char) (uint8_t) (128 + (int) (v * 100)));
        else
        {
            // v stays within 0.5 either way, so 16-bit samples reach at most 0.5 x 16384 = 8192
            // and cannot overflow. The loop below writes the low byte first, as WAV expects.
            const auto scaled = (juce::int64) (v * (double) ((juce::int64) 1 << (8 * bytesPerSample - 2)));
            for (int b = 0; b < bytesPerSample; ++b)
                out.writeByte ((char) ((scaled >> (8 * b)) & 0xff));
        }
    }

    // RIFF chunks are padded to an even length, and the pad byte is not counted in the declared
    // size. The 333 frames of eight.wav are 333 bytes and get one.
    if (dataBytes & 1)
        out.writeByte (0);

    juce::MemoryBlock bytes (out.getData(), out.getDataSize());
    // Skipped when the cut lies past the end, because setSize would then grow the block instead of
    // shortening it.
    if (s.keepBytes >= 0 && (size_t) s.keepBytes < bytes.getSize())
        bytes.setSize ((size_t) s.keepBytes);
    return bytes;
}

juce::File writeWav (const juce::File& file, const WavSpec& spec)
{
    const auto bytes = wavBytes (spec);
    tktest::writeBytes (file, bytes.getData(), bytes.getSize());
    return file;
}

// Looks through subfolders and counts temporary files too, but not folders: an empty assets folder
// still gives 0.
juce::Array<juce::File> filesUnder (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
}

// Clears the fault hook when a test ends, also when an ASSERT returns from it early. A fault left
// set would make writes fail in the tests that follow.
struct FaultReset
{
    ~FaultReset() { tonekiln::setFileWriteFault (nullptr); }
};
} // namespace

TEST (Sha256OfFile, HashesBytesOrGivesEmpty)
{
    tktest::TempFolder dir;
    const auto file = dir.child ("abc.bin");
    tktest::writeText (file, "abc");
    // The digest is in lower-case hex. A missing file and a folder both give an empty string,
    // which no real digest is, so a caller can tell that hashing failed.
    EXPECT_EQ (sha256OfFile (file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ (sha256OfFile (dir.child ("missing")), "");
    EXPECT_EQ (sha256OfFile (dir.path()), "");
}

TEST (MediaImport, TableOfWavFiles)
{
    struct Case
    {
        // The extension is part of the test: CAPS.WAV has to be accepted, while sound.aiff is
        // refused although its bytes are those of a good WAV file.
        const char* name;
        WavSpec spec;
        const char* error; // empty: accepted
    };

    // Refusals differ by how far a file gets. Cut to 30 bytes it is shorter than its own header
    // and fails on size; cut to 60 it keeps 16 bytes of samples and fails on decoding. huge.wav
    // declares 0xfffffff0 bytes, which is 1073741820 stereo frames or over 24000 seconds at 44100
    // Hz, so it is refused for its length although it holds 50 frames.
    const Case cases[] = {
        {"mono16.wav", {1, 1, 44100, 16, 1000}, ""},
        {"stereo24.wav", {1, 2, 48000, 24, 1001}, ""},
        {"mono32.wav", {1, 1, 96000, 32, 500}, ""},
        {"float.wav", {3, 2, 44100, 32, 700}, ""},
        {"eight.wav", {1, 1, 22050, 8, 333}, ""},
        {"odd11025.wav", {1, 2, 11025, 16, 77}, ""},
        {"lowest.wav", {1, 1, 8000, 16, 10}, ""},
        {"highest.wav", {1, 1, 384000, 16, 10}, ""},
        {"CAPS.WAV", {1, 1, 44100, 16, 10}, ""},
        {"below8000.wav", {1, 1, 7999, 16, 10}, "Unsupported WAV sample rate."},
        {"above384000.wav", {1, 1, 384001, 16, 10}, "Unsupported WAV sample rate."},
        {"three.wav", {1, 3, 44100, 16, 10}, "Only mono or stereo WAV files can be added."},
        {"twelvebit.wav", {1, 1, 44100, 12, 10}, "Not a readable WAV file."},
        {"zero.wav", {1, 1, 44100, 16, 0, -1, -1}, "The WAV file size is not supported."},
        {"truncatedheader.wav", {1, 1, 44100, 16, 1000, -1, 30}, "The WAV file size is not supported."},
        {"truncateddata.wav", {1, 1, 44100, 16, 1000, -1, 60}, "The WAV file could not be decoded."},
        {"shortextensible.wav", {0xfffe, 2, 44100, 16, 100}, "Not a readable WAV file."},
        {"huge.wav", {1, 2, 44100, 16, 50, 0xfffffff0LL}, "LAB accepts sounds up to 600 seconds."},
        {"shortdata.wav", {1, 2, 44100, 16, 50, 4000}, "The WAV file could not be decoded."},
        {"nan.wav", {3, 1, 44100, 32, 100, -1, -1, true}, "The WAV file contains invalid (non-finite) samples."},
        {"broadcast.wav", {1, 1, 44100, 16, 100, -1, -1, false, "bext"}, ""},
        {"hugebext.wav", {1, 1, 44100, 16, 100, -1, -1, false, "bext", 0xfffffff0LL}, "Not a readable WAV file."},
        {"hugesmpl.wav", {1, 1, 44100, 16, 100, -1, -1, false, "smpl", 0xfffffff0LL}, "Not a readable WAV file."},
        {"hugeinst.wav", {1, 1, 44100, 16, 100, -1, -1, false, "inst", 0xfffffff0LL}, "Not a readable WAV file."},
        {"hugecue.wav", {1, 1, 44100, 16, 100, -1, -1, false, "cue ", 0xfffffff0LL}, "Not a readable WAV file."},
        {"sound.aiff", {1, 1, 44100, 16, 100}, "Choose a WAV file."},
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, so that the file counts below see this import alone.
        tktest::TempFolder dir;
        const auto source = writeWav (dir.child ("in").getChildFile (c.name), c.spec);
        // Taken before the import, to show that accepted and refused sources are both left as they
        // were, and to compare the stored copy with.
        const auto before = bytesOf (source);
        const auto target = dir.child ("project.tkiln");
        target.createDirectory();

        const auto result = importWavIntoProject (source, target);
        EXPECT_EQ (bytesOf (source), before) << c.name;

        if (juce::String (c.error).isEmpty())
        {
            ASSERT_TRUE (result.ok) << c.name << ": " << result.error;
            const auto sha = sha256OfFile (source);
            EXPECT_EQ (result.asset.sha256, sha);
            // The stored name comes from the content and ends in a lower-case .wav even for
            // CAPS.WAV; the original name survives in sourceName.
            EXPECT_EQ (result.asset.path, "assets/" + sha + ".wav");
            EXPECT_EQ (result.asset.kind, "local");
            EXPECT_EQ (result.asset.sourceName, c.name);
            EXPECT_EQ (result.asset.sampleRate, c.spec.rate);
            EXPECT_EQ (result.asset.channels, c.spec.channels);
            EXPECT_EQ (result.asset.frames, c.spec.frames);
            EXPECT_TRUE (result.asset.artifactId.isEmpty());
            EXPECT_FALSE (result.alreadyStored);
            EXPECT_EQ (bytesOf (target.getChildFile (result.asset.path)), before);
            // A count of one also shows that no temporary file was left beside the stored copy.
            EXPECT_EQ (filesUnder (target).size(), 1) << c.name;
        }
        else
        {
            EXPECT_FALSE (result.ok) << c.name;
            EXPECT_EQ (result.error, c.error) << c.name;
            EXPECT_EQ (filesUnder (target).size(), 0) << c.name << " left a file behind";
        }
    }
}

TEST (MediaImport, SizeAndNameRules)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("p");

    // The extension is right here; the same sentence covers a file that does not exist.
    EXPECT_EQ (importWavIntoProject (dir.child ("missing.wav"), target).error, "Choose a WAV file.");

    const auto text = dir.child ("notes.wav");
    // Ten repeats make 180 bytes, so the text is well past the 44-byte size check and is refused
    // for its content.
    tktest::writeText (text, juce::String::repeatedString ("this is not audio ", 10));
    EXPECT_EQ (importWavIntoProject (text, target).error, "Not a readable WAV file.");

    // A canonical header with no frames is 44 bytes: refused by size; one more byte and it has no audio.
    const auto empty = writeWav (dir.child ("empty.wav"), {1, 1, 44100, 16, 0});
    ASSERT_EQ (empty.getSize(), 44);
    EXPECT_EQ (importWavIntoProject (empty, target).error, "The WAV file size is not supported.");

    auto bytes = wavBytes ({1, 1, 44100, 16, 0});
    // Brings the file to 45 bytes without touching the header, which still declares no data.
    bytes.append ("\0", 1);
    const auto padded = dir.child ("padded.wav");
    tktest::writeBytes (padded, bytes.getData(), bytes.getSize());
    EXPECT_EQ (importWavIntoProject (padded, target).error, "The WAV file has no audio.");
    // Asks for the folder itself, since filesUnder would not notice an empty one.
    EXPECT_FALSE (target.getChildFile ("assets").exists()) << "refusals before the copy make nothing";
}

TEST (MediaImport, SixHundredSecondsIsTheLimit)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("p");

    // 8-bit samples at 8000 Hz keep 600 stereo seconds at 4800000 frames, about 9.6 MB. One frame
    // more is 600.000125 seconds and is refused below, so the limit is inclusive and not rounded
    // to whole seconds.
    const auto exact = writeWav (dir.child ("exact.wav"), {1, 2, 8000, 8, 8000 * 600});
    EXPECT_TRUE (importWavIntoProject (exact, target).ok);

    const auto longer = writeWav (dir.child ("longer.wav"), {1, 2, 8000, 8, 8000 * 600 + 1});
    EXPECT_EQ (importWavIntoProject (longer, target).error, "LAB accepts sounds up to 600 seconds.");
}

TEST (MediaImport, IdenticalFilesAreStoredOnceAndDamagedCopiesReplaced)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("p");
    const auto source = writeWav (dir.child ("a.wav"), {1, 2, 48000, 16, 4800});

    const auto first = importWavIntoProject (source, target);
    ASSERT_TRUE (first.ok) << first.error;
    const auto stored = target.getChildFile (first.asset.path);
    // Compared again after the second import, to show that the stored file was not rewritten.
    const auto storedTime = stored.getLastModificationTime();

    const auto copy = source.getSiblingFile ("same bytes.wav");
    ASSERT_TRUE (source.copyFileTo (copy));
    const auto second = importWavIntoProject (copy, target);
    ASSERT_TRUE (second.ok) << second.error;
    EXPECT_TRUE (second.alreadyStored);
    EXPECT_EQ (second.asset.sha256, first.asset.sha256);
    // The stored file is shared, but the result carries the name of the file that was imported
    // this time.
    EXPECT_EQ (second.asset.sourceName, "same bytes.wav");
    EXPECT_EQ (stored.getLastModificationTime(), storedTime);
    EXPECT_EQ (filesUnder (target).size(), 1);

    // Alter the stored copy: the next import of the unaltered source replaces it with a verified copy.
    {
        // The stream opens the existing file at its end, so moving to byte 100 overwrites one
        // sample byte and keeps the length. The block closes the stream before the file is hashed.
        juce::FileOutputStream out (stored);
        out.setPosition (100);
        out.writeByte (0x55);
    }
    // Makes sure that byte 100 did not hold 0x55 already; the next import would then find an
    // intact copy and replace nothing.
    ASSERT_NE (sha256OfFile (stored), first.asset.sha256);
    const auto third = importWavIntoProject (source, target);
    ASSERT_TRUE (third.ok) << third.error;
    EXPECT_FALSE (third.alreadyStored);
    EXPECT_EQ (bytesOf (stored), bytesOf (source));
    EXPECT_EQ (filesUnder (target).size(), 1);
}

TEST (MediaImport, WriteFailuresLeaveNothingAndKeepAGoodStoredCopy)
{
    FaultReset reset;
    tktest::TempFolder dir;
    const auto target = dir.child ("p");
    const auto source = writeWav (dir.child ("a.wav"), {1, 1, 44100, 16, 2000});

    // Returning true makes that step fail. Creating and flushing the temporary file share one
    // error sentence, while the rename has its own.
    tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep s)
                                 { return s == tonekiln::FileWriteStep::createTemporary; });
    EXPECT_EQ (importWavIntoProject (source, target).error,
               "The sound could not be copied into the project (disk full or no write access?).");

    tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep s) { return s == tonekiln::FileWriteStep::flush; });
    EXPECT_EQ (importWavIntoProject (source, target).error,
               "The sound could not be copied into the project (disk full or no write access?).");

    tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep s) { return s == tonekiln::FileWriteStep::rename; });
    EXPECT_EQ (importWavIntoProject (source, target).error, "The sound could not be stored in the project.");
    // One check after three failed imports: a temporary file left by any of them would be counted
    // here.
    EXPECT_EQ (filesUnder (target).size(), 0);

    tonekiln::setFileWriteFault (nullptr);
    const auto stored = importWavIntoProject (source, target);
    ASSERT_TRUE (stored.ok);

    // A stored copy with the right content is never touched, even when writes would fail.
    tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep) { return true; });
    const auto again = importWavIntoProject (source, target);
    EXPECT_TRUE (again.ok && again.alreadyStored);
    EXPECT_EQ (bytesOf (target.getChildFile (stored.asset.path)), bytesOf (source));
}

TEST (MediaImport, ACopyTheDiskDidNotConfirmIsAddedWithAWarning)
{
    FaultReset reset;
    tktest::TempFolder dir;
    const auto source = writeWav (dir.child ("a.wav"), {1, 1, 44100, 16, 2000});

    // Fails the folder sync alone. The stored file is complete by then, as the byte comparison
    // below shows, so the import is ok and carries a warning instead of an error.
    tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep s) { return s == tonekiln::FileWriteStep::syncFolder; });
    const auto unconfirmed = importWavIntoProject (source, dir.child ("p"));
    tonekiln::setFileWriteFault (nullptr);
    ASSERT_TRUE (unconfirmed.ok) << unconfirmed.error;
    EXPECT_EQ (unconfirmed.warning, "The sound was added, but the system could not confirm its copy is on disk; a "
                                    "power loss could still lose it.");
    EXPECT_EQ (bytesOf (dir.child ("p").getChildFile (unconfirmed.asset.path)), bytesOf (source));

    // Uses a second folder because p already holds this sound, and an import there could take the
    // stored copy instead of writing and confirming a new one.
    const auto confirmed = importWavIntoProject (source, dir.child ("q"));
    ASSERT_TRUE (confirmed.ok);
    EXPECT_TRUE (confirmed.warning.isEmpty());
}

TEST (MediaImport, TheFuzzSeedsAreWhatTheirNamesSay)
{
    // The WAV fuzzer starts from these: each "valid-" file is taken, each "hostile-" one refused.
    const auto seeds = juce::File (TK_WAV_SEED_CORPUS).findChildFiles (juce::File::findFiles, false, "*.wav");
    // Guards against a wrong or empty corpus folder, with which the loop below would check nothing
    // and pass.
    ASSERT_GE (seeds.size(), 20);
    tktest::TempFolder dir;
    for (const auto& seed : seeds)
    {
        const auto target = dir.child (seed.getFileNameWithoutExtension());
        const auto result = importWavIntoProject (seed, target);
        // A seed without the "valid-" prefix counts as hostile, whatever else its name says.
        if (seed.getFileName().startsWith ("valid-"))
            EXPECT_TRUE (result.ok) << seed.getFileName() << ": " << result.error;
        else
        {
            EXPECT_FALSE (result.ok) << seed.getFileName();
            EXPECT_TRUE (result.error.isNotEmpty()) << seed.getFileName();
            EXPECT_EQ (filesUnder (target).size(), 0) << seed.getFileName();
        }
    }
}

TEST (MediaImport, LongProjectPathIsRefusedWithItsLength)
{
    tktest::TempFolder dir;
    const auto source = writeWav (dir.child ("a.wav"), {1, 1, 44100, 16, 100});

    // "assets/" + 64 + ".wav.part" is 80 characters after the folder's path and its separator.
    const int base = dir.path().getFullPathName().length() + 1;
    // With a base of 50 the name gets 258 - 80 - 50 - 1 = 127 letters, so the project folder is
    // 177 long and the longest path, with a separator and 80 more, is 258. The next name is one
    // letter longer and gives 259. The temporary folder's own path has to be short enough to keep
    // these counts positive.
    const auto fits = dir.child (juce::String::repeatedString ("f", 258 - 80 - base - 1));
    const auto tooLong = dir.child (juce::String::repeatedString ("l", 259 - 80 - base - 1));

    EXPECT_TRUE (importWavIntoProject (source, fits).ok);
    const auto refused = importWavIntoProject (source, tooLong);
    // The number quoted is the length of the longest file path, not that of the project folder.
    EXPECT_EQ (refused.error, "The project folder path is too long for Windows (259 characters). Use a shorter LAB "
                              "folder or project name.");
    EXPECT_EQ (filesUnder (tooLong).size(), 0);
}

TEST (MediaImportChecks, ReaderRulesAndDecodeCheck)
{
    tktest::TempFolder dir;
    // Taking null lets a caller pass on what openWavReader returned without a check of its own.
    EXPECT_EQ (checkWavReader (nullptr), "Not a readable WAV file.");
    EXPECT_EQ (openWavReader (dir.child ("none.wav")), nullptr);

    const auto good = writeWav (dir.child ("good.wav"), {3, 2, 44100, 32, 70000}); // spans two decode blocks
    auto reader = openWavReader (good);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (checkWavReader (reader.get()), "");
    EXPECT_EQ (checkWavDecodes (*reader), "");

    // Data declared one frame longer than the file holds: the framework would pad it with silence.
    const auto cut = writeWav (dir.child ("cut.wav"), {1, 2, 44100, 16, 70000, (70000 + 1) * 4});
    // The cut file declares 280004 bytes and holds 280000. Opening it and checking the reader both
    // succeed, so the decode check is what has to notice the missing frame.
    auto cutReader = openWavReader (cut);
    ASSERT_NE (cutReader, nullptr);
    EXPECT_EQ (checkWavReader (cutReader.get()), "");
    EXPECT_EQ (checkWavDecodes (*cutReader), "The WAV file could not be decoded.");
}
