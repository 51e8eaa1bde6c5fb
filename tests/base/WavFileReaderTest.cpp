/*
 * Checks which WAV files are let through to the JUCE reader and what comes back from those that
 * are. Helpers build files byte by byte, and a chunk can declare a length that differs from its
 * real body. The table tests send the same bytes through scanPasses, which runs wavChunksAreSafe
 * alone, and through readerOf, which opens them fully, so that the two must agree. The last test
 * uses files on disk and checks that audio missing from the end is noticed after a read.
 */
#include "base/WavFileReader.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace tonekiln;

namespace
{
/** One chunk: its type, real body and the length its header declares (-1: the body's size). */
struct Chunk
{
    std::string type;
    std::string body;
    juce::int64 declared = -1;
};

// WAV numbers are little-endian, so the lowest byte goes first.
void put32 (std::string& out, juce::uint32 value)
{
    for (int b = 0; b < 4; ++b)
        out.push_back ((char) ((value >> (8 * b)) & 0xff));
}

void put64 (std::string& out, juce::uint64 value)
{
    put32 (out, (juce::uint32) (value & 0xffffffffu));
    put32 (out, (juce::uint32) (value >> 32));
}

void put16 (std::string& out, int value)
{
    out.push_back ((char) (value & 0xff));
    out.push_back ((char) ((value >> 8) & 0xff));
}

// Builds the 16-byte body of a format chunk: 8000 frames a second with 16-bit samples. With one
// channel that gives 2 bytes a frame and 16000 bytes a second.
std::string fmtBody (int format = 1, int channels = 1)
{
    std::string body;
    put16 (body, format);
    put16 (body, channels);
    put32 (body, 8000);
    put32 (body, (juce::uint32) (8000 * 2 * channels));
    put16 (body, 2 * channels);
    put16 (body, 16);
    return body;
}

/** 16-bit samples counting up from 1, one channel. */
std::string samples (int frames)
{
    std::string body;
    // Starting at 1 keeps every real sample of these short files different from silence.
    for (int i = 0; i < frames; ++i)
        put16 (body, i + 1);
    return body;
}

Chunk fmt (int format = 1, int channels = 1)
{
    return {"fmt ", fmtBody (format, channels)};
}

Chunk data (int frames = 100)
{
    return {"data", samples (frames)};
}

/** A sub-entry of a "LIST" chunk, in the same form as a chunk. */
std::string entry (const std::string& type, const std::string& body, juce::int64 declared = -1)
{
    // The length comes from declared when it is set, while the bytes written are always the real
    // body. An odd body gets a pad byte that its length does not count.
    std::string out = type;
    put32 (out, (juce::uint32) (declared >= 0 ? declared : (juce::int64) body.size()));
    out += body;
    if (body.size() & 1)
        out.push_back (0);
    return out;
}

// Joins the chunks after "WAVE" and pads odd bodies. The outer RIFF size is taken from the bytes
// really present, so a false chunk length does not change it.
std::string riff (const std::vector<Chunk>& chunks)
{
    std::string body = "WAVE";
    for (const auto& chunk : chunks)
    {
        body += chunk.type;
        put32 (body, (juce::uint32) (chunk.declared >= 0 ? chunk.declared : (juce::int64) chunk.body.size()));
        body += chunk.body;
        if (chunk.body.size() & 1)
            body.push_back (0);
    }
    std::string out = "RIFF";
    put32 (out, (juce::uint32) body.size());
    return out + body;
}

bool scanPasses (const std::string& bytes)
{
    // The stream reads the caller's bytes without copying them, which is enough because it ends
    // with this call.
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    return wavChunksAreSafe (stream);
}

std::unique_ptr<juce::AudioFormatReader> readerOf (const std::string& bytes)
{
    // The stream keeps its own copy, because the returned reader outlives strings built only for
    // the call.
    return openWavStream (std::make_unique<juce::MemoryInputStream> (bytes.data(), bytes.size(), true));
}

/** An RF64 file: ds64, a 16-bit mono format, `frames` of audio whose length the ds64 chunk gives
    (`declaredAudio` bytes when set) and the chunk after it, if any. */
std::string rf64 (int frames, const Chunk& after, juce::uint64 declaredAudio = 0)
{
    const auto audio = samples (frames);
    // Used only for its size below. The four zero bytes stand in for the length field, which is
    // written later with the declared value.
    const auto afterBytes = after.type.empty() ? std::string() : after.type + std::string (4, '\0') + after.body;
    std::string out = "RF64";
    // In RF64 this value in a 32-bit size field means that the real size is in the ds64 chunk.
    put32 (out, 0xffffffffu);
    out += "WAVEds64";
    put32 (out, 28);
    // Counts "WAVE", the ds64 chunk with its header, the format and data headers with their
    // bodies, and the chunk after them. With 100 frames and a 4-byte chunk that is 4 + 36 + 8 + 16
    // + 8 + 200 + 12 = 284.
    put64 (out, 4 + 36 + 8 + fmtBody().size() + 8 + audio.size() + afterBytes.size());
    put64 (out, declaredAudio != 0 ? declaredAudio : audio.size());
    put64 (out, (juce::uint64) frames);
    put32 (out, 0);
    out += "fmt ";
    put32 (out, (juce::uint32) fmtBody().size());
    out += fmtBody() + "data";
    put32 (out, 0xffffffffu);
    out += audio;
    if (!after.type.empty())
    {
        out += after.type;
        put32 (out, (juce::uint32) (after.declared >= 0 ? after.declared : (juce::int64) after.body.size()));
        out += after.body;
    }
    return out;
}

// Puts the metadata before the audio, so it has to be passed to reach the samples.
std::vector<Chunk> withMetadata (Chunk metadata)
{
    return {fmt(), std::move (metadata), data()};
}
} // namespace

TEST (WavFileReader, ChunkScanRefusesWhatTheFrameworkMisreads)
{
    const auto withoutPad = [] (const std::string& bytes) { return bytes.substr (0, bytes.size() - 1); };
    // Only 16 bytes short of 4 GiB, while the bodies declared with it hold 16 bytes.
    const juce::int64 fourGiB = 0xfffffff0LL;
    const std::string sixteen (16, 'x');
    // A label begins with a 4-byte id. The explicit length is needed because the text contains
    // zero bytes.
    const std::string labelId ("\1\0\0\0", 4);
    std::vector<Chunk> manyChunks{fmt()};
    for (int i = 0; i < 70000; ++i)
        manyChunks.push_back ({"junk", "ab"});
    manyChunks.push_back (data());
    // Takes the format chunk and 999 small ones, then adds the audio that the full list has only
    // at its end.
    std::vector<Chunk> someChunks (manyChunks.begin(), manyChunks.begin() + 1000);
    someChunks.push_back (data());
    std::string labels = "adtl";
    for (int i = 0; i < 70000; ++i)
        labels += entry ("labl", labelId);

    struct Case
    {
        const char* name;
        std::string bytes;
        bool safe;
    };
    // Audio may end early: the file cut to 100 bytes still passes, although 244 were built. Other
    // chunks must fit. A pad byte missing at the very end is accepted: 44 bytes of headers, 200 of
    // audio and 11 for the junk chunk leave out only the pad. A labels list is stricter there than
    // an info list. The text chunks must hold whole UTF-8 characters, so one that ends on the
    // first byte of a longer character is refused.
    const Case cases[] = {
        {"plain", riff ({fmt(), data()}), true},
        {"broadcast metadata", riff (withMetadata ({"bext", std::string (602, '\0')})), true},
        {"info list", riff (withMetadata ({"LIST", "INFO" + entry ("INAM", "kick")})), true},
        {"labels",
         riff (withMetadata ({"LIST", "adtl" + entry ("labl", labelId + "hit") + entry ("ltxt", sixteen + "1234")})),
         true},
        {"audio cut short", riff ({fmt(), data()}).substr (0, 100), true},
        {"last chunk without its pad byte", riff ({fmt(), data(), {"junk", "abc"}}).substr (0, 44 + 200 + 11), true},
        {"1000 chunks", riff (someChunks), true},
        {"info list without its pad byte",
         withoutPad (riff ({fmt(), data(), {"LIST", "INFO" + entry ("INAM", "kick") + "x"}})), true},
        {"not a WAVE", std::string ("RIFF\4\0\0\0AIFF", 12), true},
        {"bext of 4 GiB", riff (withMetadata ({"bext", sixteen, fourGiB})), false},
        {"smpl of 4 GiB", riff (withMetadata ({"smpl", sixteen, fourGiB})), false},
        {"inst of 4 GiB", riff (withMetadata ({"inst", sixteen, fourGiB})), false},
        {"cue of 4 GiB", riff (withMetadata ({"cue ", sixteen, fourGiB})), false},
        {"unknown chunk past the end", riff ({fmt(), data(), {"junk", sixteen, 4096}}), false},
        {"metadata after the audio past the end", riff ({fmt(), data(), {"bext", sixteen, 4096}}), false},
        {"17 MiB of metadata", riff (withMetadata ({"iXML", std::string (17 << 20, ' ')})), false},
        {"70000 chunks", riff (manyChunks), false},
        {"70000 labels", riff (withMetadata ({"LIST", labels})), false},
        {"label shorter than its id", riff (withMetadata ({"LIST", "adtl" + entry ("labl", "")})), false},
        {"region shorter than its fields", riff (withMetadata ({"LIST", "adtl" + entry ("ltxt", sixteen)})), false},
        {"label past its list", riff (withMetadata ({"LIST", "adtl" + entry ("labl", labelId, 400)})), false},
        {"extensible format of 200 channels", riff ({{"fmt ", fmtBody (0xfffe, 200) + std::string (24, '\0')}, data()}),
         false},
        {"Ogg Vorbis inside", riff ({fmt (0x674f), data()}), false},
        {"iXML in UTF-8", riff (withMetadata ({"iXML", "<BWFXML><NOTE>caf\xc3\xa9</NOTE></BWFXML>"})), true},
        {"iXML ending inside a character", riff (withMetadata ({"iXML", "<BWFXML><PROJECT>seed</PROJECT>\xe3"})),
         false},
        {"axml with a stray continuation byte", riff (withMetadata ({"axml", "<ebuCoreMain>\xa0</ebuCoreMain>"})),
         false},
        {"loop information not in UTF-8", riff (withMetadata ({"Trkn", "<LOOPINFO bpm=\"120\"\xff/>"})), false},
        {"labels list without its pad byte",
         withoutPad (riff ({fmt(), data(), {"LIST", "adtl" + entry ("labl", labelId + "hit") + "x"}})), false},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (scanPasses (c.bytes), c.safe) << c.name;
        // Bytes 8 to 11 hold the form type. A file that is not a WAVE passes the scan but still
        // yields no reader.
        EXPECT_EQ (readerOf (c.bytes) != nullptr, c.safe && c.bytes.substr (8, 4) == "WAVE") << c.name;
    }
}

TEST (WavFileReader, Rf64ChunksAreScannedPastTheAudio)
{
    const auto good = rf64 (100, {"junk", "abcd"});
    EXPECT_TRUE (scanPasses (good));
    const auto reader = readerOf (good);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 100);
    // The oversized chunk lies behind the audio, so the scan must use the ds64 length to get
    // there.
    EXPECT_FALSE (scanPasses (rf64 (100, {"bext", "abcd", 0xfffffff0LL})));

    // A 64-bit length with its top bit set is no end to the reader, which walks on to the oversized chunk.
    auto hugeLength = rf64 (100, {"smpl", "abcd", 0x54534e49LL});
    // Byte 27 is the highest byte of the 64-bit RIFF size, which fills bytes 20 to 27, so this
    // sets the sign bit.
    hugeLength[27] = '\xff';
    EXPECT_FALSE (scanPasses (hugeLength));
}

TEST (WavFileReader, ChunkScanLimitsAreExact)
{
    const std::string labelId ("\1\0\0\0", 4);
    // The count includes the format and audio chunks, so the loop adds count - 2 small ones: 65534
    // for a count of 65536.
    const auto chunks = [] (int count)
    {
        std::vector<Chunk> all{fmt()};
        for (int i = 2; i < count; ++i)
            all.push_back ({"junk", "ab"});
        all.push_back (data());
        return all;
    };
    const auto labels = [&] (const std::string& entries) { return riff (withMetadata ({"LIST", "adtl" + entries})); };
    const auto extensible = [] (int channels)
    {
        static const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
        std::string body = fmtBody (0xfffe, channels);
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for
        // the format id.
        put16 (body, 22);
        put16 (body, 16);
        put32 (body, 0);
        body.append (reinterpret_cast<const char*> (pcm), sizeof (pcm));
        return riff ({{"fmt ", body}, data()});
    };
    // These files stop after the 28 bytes that follow the ds64 header, so a declared 28 fits
    // exactly and 29 is one too many.
    const auto ds64Only = [] (juce::uint32 declared)
    {
        std::string out = "RF64";
        put32 (out, 0xffffffffu);
        out += "WAVEds64";
        put32 (out, declared);
        return out + std::string (28, '\0');
    };
    // The audio's body starts 80 bytes into these files; the reader adds its padded length to that.
    const auto room = (juce::uint64) std::numeric_limits<juce::int64>::max() - 80;

    struct Case
    {
        const char* name;
        std::string bytes;
        bool safe;
        // False for a file that passes the scan but has no audio to open.
        bool hasAudio = true;
    };
    // The cases sit on both sides of each limit: 16 MiB of metadata, 65536 chunks, 128 channels, 4
    // bytes for a label and 20 for a region. The label declared as 9 bytes has only 8 before its
    // list ends. More file follows, so the end of the list is what stops it, not the end of the
    // file.
    const Case cases[] = {
        {"a chunk ending at the file's end", riff ({fmt(), data(), {"junk", "abcd"}}), true},
        {"a chunk one byte past the file's end", riff ({fmt(), data(), {"junk", "abcd", 5}}), false},
        {"metadata ending at the file's end", riff ({fmt(), data(), {"bext", std::string (602, '\0')}}), true},
        {"metadata one byte past the file's end", riff ({fmt(), data(), {"bext", std::string (602, '\0'), 603}}),
         false},
        {"16 MiB of metadata", riff (withMetadata ({"bext", std::string (16 << 20, '\0')})), true},
        {"16 MiB and a byte of metadata", riff (withMetadata ({"bext", std::string ((16 << 20) + 1, '\0')})), false},
        {"65536 chunks", riff (chunks (65536)), true},
        {"65537 chunks", riff (chunks (65537)), false},
        {"a label as long as its id", labels (entry ("labl", labelId)), true},
        {"a label a byte shorter than its id", labels (entry ("labl", labelId.substr (0, 3))), false},
        {"a region as long as its fields", labels (entry ("ltxt", std::string (20, '\0'))), true},
        {"a region a byte shorter than its fields", labels (entry ("ltxt", std::string (19, '\0'))), false},
        {"a label ending at its list's end", labels (entry ("labl", labelId + "hits")), true},
        {"a label one byte past its list's end", labels (entry ("labl", labelId + "hits", 9)), false},
        {"a labels list ending at the file's end",
         riff ({fmt(), data(), {"LIST", "adtl" + entry ("labl", labelId + "hits")}}), true},
        {"an extensible format of 128 channels", extensible (128), true},
        {"an extensible format of 129 channels", extensible (129), false},
        {"ds64 ending at the file's end", ds64Only (28), true, false},
        {"ds64 one byte past the file's end", ds64Only (29), false},
        {"RF64 audio ending at the file's end", rf64 (100, {}), true},
        {"RF64 audio whose padded end the reader can still add", rf64 (100, {}, room - (room & 1)), true},
        {"RF64 audio whose padded end is one past what the reader can add", rf64 (100, {}, room), false},
        {"RF64 audio of the largest signed length", rf64 (100, {}, 0x7fffffffffffffffULL), false},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (scanPasses (c.bytes), c.safe) << c.name;
        EXPECT_EQ (readerOf (c.bytes) != nullptr, c.safe && c.hasAudio) << c.name;
    }
}

TEST (WavFileReader, FilesReadTheirAudioAndNoteShortReads)
{
    tktest::TempFolder dir;
    const auto write = [&] (const char* name, const std::string& bytes)
    {
        const auto file = dir.child (name);
        tktest::writeBytes (file, bytes.data(), bytes.size());
        return file;
    };

    // Thousands of small chunks before the audio are parsed through the header buffer.
    std::vector<Chunk> chunks{fmt()};
    for (int i = 0; i < 5000; ++i)
        chunks.push_back ({"junk", "ab"});
    chunks.push_back (data (300));
    auto reader = openWavFile (write ("many.wav", riff (chunks)));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 300);
    int read[300] = {};
    int* channels[] = {read};
    ASSERT_TRUE (reader->read (channels, 1, 0, 300, false));
    // JUCE delivers integer samples at the top of 32 bits, so a 16-bit value appears shifted up by
    // 16. The first sample is 1 and the last is 300.
    EXPECT_EQ (read[0], 1 << 16);
    EXPECT_EQ (read[299], 300 << 16);
    EXPECT_TRUE (wavAudioReadsWereComplete (*reader));

    // Audio declared longer than the file: the framework pads with silence, the stream tells.
    const auto full = riff ({fmt(), data (300)});
    // Cuts 20 bytes, which is 10 frames, while the header still declares all 300.
    reader = openWavFile (write ("cut.wav", full.substr (0, full.size() - 20)));
    ASSERT_NE (reader, nullptr);
    // Opening the file reads no missing audio, so the answer changes only after the read below.
    EXPECT_TRUE (wavAudioReadsWereComplete (*reader));
    reader->read (channels, 1, 0, 300, false);
    EXPECT_FALSE (wavAudioReadsWereComplete (*reader));

    // A file on disk goes through the same scan, so an oversized chunk gives no reader here
    // either.
    EXPECT_EQ (openWavFile (write ("bext.wav", riff (withMetadata ({"bext", "abcd", 0xfffffff0LL})))), nullptr);
    EXPECT_EQ (openWavFile (dir.child ("missing.wav")), nullptr);

    const auto memory = readerOf (full);
    ASSERT_NE (memory, nullptr);
    EXPECT_FALSE (wavAudioReadsWereComplete (*memory)); // not a file reader
}
