#include "base/WavFileReader.h"

#include <cstring>
#include <limits>

namespace tonekiln
{
namespace
{
constexpr int maximumNamedChannels = 128;
constexpr int maximumChunks = 65536;
constexpr juce::uint64 maximumLoadedMetadataBytes = (juce::uint64) 16 << 20;
constexpr int headerBufferBytes = 16384;

bool isType (const char* type, const char* name)
{
    return std::memcmp (type, name, 4) == 0;
}

/** Chunks the reader reads into memory whole (it skips the others). */
bool isLoadedMetadata (const char* type)
{
    for (const char* name : {"bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "Trkn", "LIST"})
        if (isType (type, name))
            return true;
    return false;
}

/** Chunks whose bytes the reader takes whole as UTF-8 text (and parses as XML, but for "Trkn"): text that is not
    UTF-8 makes its parser read past the text's end. */
bool isText (const char* type)
{
    return isType (type, "axml") || isType (type, "iXML") || isType (type, "Trkn");
}

/** Chunks the reader knows; an unknown chunk of length 0 ends its parse. */
bool isKnown (const char* type)
{
    return isLoadedMetadata (type) || isType (type, "fmt ") || isType (type, "data") || isType (type, "acid");
}

/** The format codes of Ogg Vorbis data in a WAV, which the framework hands to its Ogg decoder. */
bool isOggVorbisFormat (uint16_t format)
{
    return format == 0x674f || format == 0x6750 || format == 0x6751 || format == 0x676f || format == 0x6770 ||
           format == 0x6771;
}

/** Whether `length` bytes from `start` end at or before `limit`. The end is never formed when it
    would lie past the limit, so no length, however large, can wrap the sum. */
bool fitsWithin (juce::uint64 start, juce::uint64 length, juce::uint64 limit)
{
    return start <= limit && length <= limit - start;
}

/** The end of `length` bytes from `start`, or the limit when that end would lie past it. */
juce::uint64 endWithin (juce::uint64 start, juce::uint64 length, juce::uint64 limit)
{
    return fitsWithin (start, length, limit) ? start + length : limit;
}

/** Walks the chunks the way the framework's reader does, reading values as it reads them (zero
    past the end of the stream), and refuses what would make that reader misbehave. Every offset is
    at most the stream's length plus a 32-bit length and its pad byte; a 64-bit length is compared
    with the room left before anything is added to it. */
class ChunkScan
{
public:
    explicit ChunkScan (juce::InputStream& in) : stream (in), length (in.getTotalLength()) {}

    bool run()
    {
        if (length < 0)
            return false;

        char riff[4] = {};
        read (0, riff, 4);
        const bool rf64 = isType (riff, "RF64");
        if (!rf64 && !isType (riff, "RIFF"))
            return true;

        char wave[4] = {};
        read (8, wave, 4);
        if (!isType (wave, "WAVE"))
            return true;

        auto end = endWithin (8, readUint32 (4), total());
        juce::uint64 position = 12;
        juce::int64 rf64DataLength = 0;

        if (rf64)
        {
            char ds64[4] = {};
            read (12, ds64, 4);
            const auto ds64Length = readUint32 (16);
            if (!isType (ds64, "ds64") || ds64Length < 28)
                return true; // the reader stops here and fails
            if (!fitsWithin (20, ds64Length, total()))
                return false;
            // Unsigned, as the reader compares it: a length past the file's end walks on to that end.
            end = endWithin (8, (juce::uint64) readInt64 (20), total());
            rf64DataLength = readInt64 (28);
            position = 20 + (juce::uint64) ds64Length + (ds64Length & 1);
        }

        while (position < end && position < total())
        {
            if (!step())
                return false;

            char type[4] = {};
            read (position, type, 4);
            const juce::uint64 chunkLength = readUint32 (position + 4);
            const auto body = position + 8;
            const auto padded = chunkLength + (chunkLength & 1);

            if (isType (type, "data"))
            {
                // Audio cut short is the decode checks' business; the walk then ends at the file's end.
                auto dataLength = padded;
                if (rf64 && rf64DataLength > 0)
                {
                    // The reader adds the length and its pad byte to this offset in a signed 64-bit
                    // integer: a length that leaves no room for that sum is refused.
                    dataLength = (juce::uint64) rf64DataLength + (juce::uint64) (rf64DataLength & 1);
                    if (!fitsWithin (body, dataLength, (juce::uint64) std::numeric_limits<juce::int64>::max()))
                        return false;
                }
                position = endWithin (body, dataLength, total());
                continue;
            }

            if (!fitsWithin (body, chunkLength, total()))
                return false;
            if (isLoadedMetadata (type))
            {
                loadedBytes += chunkLength;
                if (loadedBytes > maximumLoadedMetadataBytes)
                    return false;
            }
            if (isType (type, "fmt ") && !formatIsSafe (body))
                return false;
            if (isText (type) && !textIsUtf8 (body, chunkLength))
                return false;
            // Inside the file, but its pad byte may lie one past the end.
            const auto chunkEnd = body + padded;
            if (isType (type, "LIST") && !listIsSafe (body, body + chunkLength, chunkEnd))
                return false;
            if (!isKnown (type) && chunkLength == 0)
                break;

            position = chunkEnd;
        }

        return true;
    }

private:
    juce::uint64 total() const noexcept { return (juce::uint64) length; }

    bool step() { return ++steps <= maximumChunks; }

    int read (juce::uint64 at, void* into, int bytes)
    {
        if (at >= total() || !stream.setPosition ((juce::int64) at))
            return 0;
        return stream.read (into, bytes);
    }

    uint32_t readUint32 (juce::uint64 at)
    {
        char bytes[4] = {};
        return read (at, bytes, 4) == 4 ? juce::ByteOrder::littleEndianInt (bytes) : 0;
    }

    uint16_t readUint16 (juce::uint64 at)
    {
        char bytes[2] = {};
        return read (at, bytes, 2) == 2 ? juce::ByteOrder::littleEndianShort (bytes) : 0;
    }

    juce::int64 readInt64 (juce::uint64 at)
    {
        char bytes[8] = {};
        return read (at, bytes, 8) == 8 ? (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes) : 0;
    }

    /** Refuses an extensible format that names more channels than the framework's layouts (its
        reader would then compute channel types outside their enumeration) and Ogg Vorbis data. */
    bool formatIsSafe (juce::uint64 body)
    {
        const auto format = readUint16 (body);
        return !(format == 0xfffe && readUint16 (body + 2) > maximumNamedChannels) && !isOggVorbisFormat (format);
    }

    /** Whether the chunk's text, up to its first zero byte, is UTF-8 (it is inside the file and at most the
        metadata limit long). */
    bool textIsUtf8 (juce::uint64 body, juce::uint64 bytes)
    {
        juce::MemoryBlock text ((size_t) bytes + 1, true);
        if (read (body, text.getData(), (int) bytes) != (int) bytes)
            return false;
        return juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text.getData()), (int) bytes);
    }

    /** A "LIST" chunk of [body, listEnd), inside the file; the reader walks it up to chunkEnd (the
        padded end, one byte past the file when the pad byte is missing). */
    bool listIsSafe (juce::uint64 body, juce::uint64 listEnd, juce::uint64 chunkEnd)
    {
        char kind[4] = {};
        read (body, kind, 4);

        if (isType (kind, "info") || isType (kind, "INFO"))
        {
            // The reader steps through the entries at least eight bytes at a time.
            for (auto at = body + 4; at < chunkEnd; at += 8)
                if (!step())
                    return false;
            return true;
        }

        if (!isType (kind, "adtl"))
            return true;

        // Its walk has no check for the stream's end: cut short of its pad byte, it stops at the file's
        // end and never leaves.
        if (chunkEnd > total())
            return false;

        for (auto at = body + 4; at < chunkEnd;)
        {
            if (!step())
                return false;

            char type[4] = {};
            read (at, type, 4);
            const juce::uint64 entryLength = readUint32 (at + 4);
            const bool text = isType (type, "labl") || isType (type, "note");
            const bool region = isType (type, "ltxt");

            // Shorter than its fixed fields, the reader takes the rest of the file as its text.
            if ((text && entryLength < 4) || (region && entryLength < 20))
                return false;
            if ((text || region) && !fitsWithin (at + 8, entryLength, listEnd))
                return false;

            at += 8 + entryLength + (entryLength & 1);
        }
        return true;
    }

    juce::InputStream& stream;
    const juce::int64 length;
    int steps = 0;
    juce::uint64 loadedBytes = 0;
};

/** A file stream that reads the header through a buffer and the audio straight from the file,
    remembering whether any audio read came back shorter than asked. */
class WavFileStream final : public juce::InputStream
{
public:
    explicit WavFileStream (const juce::File& file) : direct (file), buffered (direct, headerBufferBytes) {}

    bool openedOk() const { return direct.openedOk(); }

    /** The header has been parsed: reads from here on are audio. */
    void startAudio()
    {
        direct.setPosition (buffered.getPosition());
        audio = true;
        shortRead = false;
    }

    bool readsWereComplete() const { return audio && !shortRead; }

    juce::int64 getTotalLength() override { return direct.getTotalLength(); }
    bool isExhausted() override { return audio ? direct.isExhausted() : buffered.isExhausted(); }
    juce::int64 getPosition() override { return audio ? direct.getPosition() : buffered.getPosition(); }
    bool setPosition (juce::int64 position) override
    {
        return audio ? direct.setPosition (position) : buffered.setPosition (position);
    }

    int read (void* destination, int bytes) override
    {
        if (!audio)
            return buffered.read (destination, bytes);
        const int got = direct.read (destination, bytes);
        if (got < bytes)
            shortRead = true;
        return got;
    }

private:
    juce::FileInputStream direct;
    juce::BufferedInputStream buffered;
    bool audio = false;
    bool shortRead = false;
};

bool fileChunksAreSafe (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;
    juce::BufferedInputStream buffered (in, headerBufferBytes);
    return wavChunksAreSafe (buffered);
}
} // namespace

bool wavChunksAreSafe (juce::InputStream& stream)
{
    return ChunkScan (stream).run();
}

std::unique_ptr<juce::AudioFormatReader> openWavFile (const juce::File& file)
{
    if (!file.existsAsFile() || !fileChunksAreSafe (file))
        return {};

    auto stream = std::make_unique<WavFileStream> (file);
    if (!stream->openedOk())
        return {};

    auto* raw = stream.get();
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader != nullptr)
        raw->startAudio();
    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openWavStream (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr || !wavChunksAreSafe (*stream) || !stream->setPosition (0))
        return {};
    return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (stream.release(), true));
}

bool wavAudioReadsWereComplete (const juce::AudioFormatReader& reader)
{
    const auto* stream = dynamic_cast<const WavFileStream*> (reader.input);
    return stream != nullptr && stream->readsWereComplete();
}
} // namespace tonekiln
