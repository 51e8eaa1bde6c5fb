// Source inspection, region fitting, options from a source and the private source copy.

#include "session/GenerationSources.h"
#include "WorkerFixture.h"
#include "base/HexIds.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
/** A mono 32-bit float WAV of silence with one NaN sample, written byte by byte. */
void writeFloatWavWithNaN (const juce::File& file, int frames)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (juce::uint32) frames * 4;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header: 4410 frames give 17640
    // data bytes and a size of 17676.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (1);
    out.writeInt (44100);
    // Bytes per second, then below it bytes per frame (4) and bits per sample (32); they must
    // agree with the mono float format.
    out.writeInt (44100 * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    // The bad sample sits in the middle, at 2205 of 4410, so a check of only the first or last
    // samples would miss it.
    for (int i = 0; i < frames; ++i)
        out.writeFloat (i == frames / 2 ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
    tktest::writeBytes (file, out.getData(), out.getDataSize());
}
} // namespace

TEST (GenerationSources, InspectionRefusesWhatIsNotAUsableWav)
{
    // Apart from the empty and text files, each one breaks a single rule: three.wav and nan.wav
    // last a valid 0.1 s, and noext is a proper WAV refused for its name.
    tktest::TempFolder folder;
    tktest::writeWav (folder.child ("short.wav"), 1, 1764); // 0.04 s
    tktest::writeWav (folder.child ("three.wav"), 3, 4410);
    writeFloatWavWithNaN (folder.child ("nan.wav"), 4410);
    tktest::writeWav (folder.child ("noext"), 1, 4410);
    tktest::writeText (folder.child ("text.wav"), "not a wav");
    tktest::writeBytes (folder.child ("empty.wav"), "", 0);

    // The messages also show which check answers: an empty file is turned away like a missing one,
    // while text.wav gets as far as being read as a WAV.
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"missing.wav", "Choose an available WAV source up to 256 MiB."},
        {"noext", "Choose an available WAV source up to 256 MiB."},
        {"empty.wav", "Choose an available WAV source up to 256 MiB."},
        {"text.wav", "Source must be a mono/stereo WAV."},
        {"three.wav", "Source must be a mono/stereo WAV."},
        {"short.wav", "Source duration must be between 0.05 and 120 seconds."},
        {"nan.wav", "Source contains non-finite audio samples."},
    };
    for (const auto& c : cases)
    {
        GenerationSource source;
        // Set beforehand to show that a refusal does not leave the source half filled.
        source.title = "kept";
        juce::String error;
        EXPECT_FALSE (inspectSourceWav (folder.child (c.name), source, error)) << c.name;
        EXPECT_EQ (error, c.error) << c.name;
        EXPECT_EQ (source.title, "kept") << "a refused file leaves the source alone";
    }
}

TEST (GenerationSources, InspectionFillsTheSourceFromTheBytesRead)
{
    tktest::TempFolder folder;
    // The upper-case extension must be accepted, and the title must keep it as written.
    const auto wav = folder.child ("Kick.WAV");
    tktest::writeWav (wav, 2, 22050);

    GenerationSource source;
    // A leftover id from an earlier source; inspecting a local file must clear it, or the source
    // would name two origins.
    source.artifactId = "old";
    juce::String error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (inspectSourceWav (wav, source, error, &bytes)) << error;
    juce::MemoryBlock onDisk;
    wav.loadFileAsData (onDisk);
    // The caller gets the very bytes that were hashed, so it can store them without reading a file
    // that might have changed since.
    EXPECT_EQ (bytes, onDisk);
    EXPECT_EQ (source.sha256, sha256Hex (onDisk.getData(), onDisk.getSize()));
    EXPECT_EQ (source.title, "Kick.WAV");
    EXPECT_EQ (source.path, wav);
    EXPECT_NEAR (source.durationSec, 0.5, 1e-9);
    EXPECT_TRUE (source.valid);
    EXPECT_TRUE (source.artifactId.isEmpty());
    // Each of the 256 bins spans about 86 frames, more than half of the sine's 100-frame period,
    // so each holds a crest or a trough.
    ASSERT_EQ (source.peaks.size(), 256u);
    for (auto peak : source.peaks)
        EXPECT_NEAR (peak, 0.5f, 0.02f); // a 440 Hz sine fills every bin to its level
}

TEST (GenerationSources, RegionFitTable)
{
    // A continuation starts at the source's end. An end already past that is kept (3 s source, end
    // 5); otherwise it becomes 4 s after the start, capped at 120, so a 120 s source leaves an
    // empty region. An inpaint region that is empty or runs past the source becomes its middle
    // half, 2 to 6 of 8 s. Other operations keep their values.
    const struct
    {
        const char* operation;
        double length, start, end, wantStart, wantEnd;
    } cases[] = {
        {"continue", 10.0, 0.0, 4.0, 10.0, 14.0},    {"continue", 3.0, 0.0, 2.0, 3.0, 7.0},
        {"continue", 118.0, 0.0, 4.0, 118.0, 120.0}, {"continue", 120.0, 0.0, 4.0, 120.0, 120.0},
        {"continue", 3.0, 0.0, 5.0, 3.0, 5.0},       {"inpaint", 8.0, 2.0, 12.0, 2.0, 6.0},
        {"inpaint", 8.0, 1.0, 9.0, 2.0, 6.0},        {"inpaint", 8.0, 1.0, 3.0, 1.0, 3.0},
        {"inpaint", 8.0, 3.0, 3.0, 2.0, 6.0},        {"variation", 8.0, 1.0, 9.0, 1.0, 9.0},
        {"text", 8.0, 1.0, 9.0, 1.0, 9.0},
    };
    for (const auto& c : cases)
    {
        GenerationOptions options;
        options.operation = c.operation;
        options.startSec = c.start;
        options.endSec = c.end;
        fitRegionToSource (options, c.length);
        EXPECT_DOUBLE_EQ (options.startSec, c.wantStart) << c.operation << " " << c.length;
        EXPECT_DOUBLE_EQ (options.endSec, c.wantEnd) << c.operation << " " << c.length;
    }
}

TEST (GenerationSources, OptionsTakeThePathOnlyForALocalWav)
{
    GenerationSource source;
    source.path = juce::File ("/tmp/a.wav");
    source.sha256 = juce::String::repeatedString ("a", 64);
    source.durationSec = 2.0;
    source.modelId = "small-sfx";

    GenerationOptions options;
    // A setting of the user's, not of the source: applying a source must leave it alone.
    options.amount = 0.7;
    options.applySource (source);
    EXPECT_EQ (options.sourcePath, "/tmp/a.wav");
    EXPECT_EQ (options.sourceSha256, source.sha256);
    EXPECT_EQ (options.sourceModelId, "small-sfx");
    EXPECT_DOUBLE_EQ (options.sourceDurationSec, 2.0);
    EXPECT_DOUBLE_EQ (options.amount, 0.7);

    // The same options object is used again, so this also shows that the path from the first call
    // is removed once the source has an artifact id.
    source.artifactId = source.sha256;
    options.applySource (source);
    EXPECT_TRUE (options.sourcePath.isEmpty());
    EXPECT_EQ (options.sourceArtifactId, source.sha256);
}

TEST (GenerationSources, PrivateCopyIsWrittenOnceAndMendedWhenDamaged)
{
    tktest::TempFolder folder;
    const auto wav = folder.child ("a.wav");
    tktest::writeWav (wav, 1, 4410);
    GenerationSource source;
    juce::String error;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (inspectSourceWav (wav, source, error, &bytes));

    // The copy is named after the content's hash, so the same audio leads to the same file.
    const auto copy = privateSourceCopy (folder.child ("state"), source.sha256);
    EXPECT_EQ (copy, folder.child ("state").getChildFile ("sources").getChildFile (source.sha256 + ".wav"));
    // The returned text is an error message; empty means the copy is in place.
    EXPECT_TRUE (storePrivateSourceCopy (copy, bytes, "folder", "write").isEmpty());
    // Dated an hour back, so that a rewrite would show.
    ASSERT_TRUE (copy.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    const auto firstWrite = copy.getLastModificationTime();
    EXPECT_TRUE (storePrivateSourceCopy (copy, bytes, "folder", "write").isEmpty());
    EXPECT_EQ (copy.getLastModificationTime(), firstWrite) << "an intact copy is kept as it is";

    // The name still matches but the content does not, so a check that the file merely exists
    // would keep the damage.
    tktest::writeText (copy, "damaged");
    EXPECT_TRUE (storePrivateSourceCopy (copy, bytes, "folder", "write").isEmpty());
    juce::MemoryBlock mended;
    copy.loadFileAsData (mended);
    EXPECT_EQ (mended, bytes);
    // The id becomes part of a file name, so one that would step out of the sources folder gets an
    // empty File instead of a path.
    EXPECT_EQ (privateSourceCopy (folder.path(), "../x"), juce::File());
}
