/*
 * Carries out the blocking HTTP calls to the engine and downloads audio into the cache. Each call
 * attaches its stream to the endpoint's abort switch and puts it under a deadline before
 * connecting, so another thread or the clock can end it. JSON calls read a size-limited reply into
 * memory, while a download goes to a temporary file that replaces the target only after its checks
 * pass.
 */
#include "engine/HttpTransport.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonWriter.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"
#include "engine/TransferDeadline.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln
{
namespace
{
const char* const interruptedText = "Response exceeded limit or was interrupted.";
const char* const integrityText = "Audio integrity, WAV decode or cache write failed.";

bool opensAsMonoOrStereoWav (const juce::File& file)
{
    const auto reader = openWavFile (file);
    return reader != nullptr && reader->lengthInSamples > 0 && reader->numChannels >= 1 && reader->numChannels <= 2;
}

/** Copies exactly `length` bytes from the web stream into the temporary, checking every step. */
bool copyIntoTemporary (juce::WebInputStream& stream, juce::int64 length, const TempSibling& temporary)
{
    if (!temporary.isValid())
        return false;

    juce::FileOutputStream out (temporary.file(), 16384);
    if (!out.openedOk())
        return false;

    juce::HeapBlock<char> buffer (65536);
    juce::int64 written = 0;

    while (written < length)
    {
        // The last read is cut to what remains, so no more than the announced length is written.
        const auto wanted = (int) std::min<juce::int64> (65536, length - written);
        const auto got = stream.read (buffer.get(), wanted);
        // An early end or a read error leaves the loop, and the comparison of written with length
        // below then reports the failure.
        if (got <= 0)
            break;

        if (!out.write (buffer.get(), (size_t) got))
            return false;

        written += got;
    }

    // Buffered bytes may reach the disk only now, so the stream's status is checked after the
    // flush.
    out.flush();
    return written == length && out.getStatus().wasOk() && !stream.isError();
}
} // namespace

juce::int64 transferDeadlineMs (int timeoutMs, juce::int64 expectedBytes)
{
    // Adds the time the expected bytes take at the floor rate, rounded up to a whole millisecond.
    // A size of zero or less adds nothing, and even a single byte adds at least one millisecond.
    return (juce::int64) timeoutMs +
           (juce::jmax<juce::int64> (expectedBytes, 0) * 1000 + floorBytesPerSecond - 1) / floorBytesPerSecond;
}

HttpResponse httpRequest (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                          const juce::var& body, int timeoutMs, juce::int64 expectedReplyBytes)
{
    const bool hasBody = !body.isVoid();
    auto url = juce::URL (endpoint.baseAddress() + path);
    if (hasBody)
        url = url.withPOSTData (toJsonOneLine (body));

    juce::WebInputStream stream (url, hasBody);
    stream.withConnectionTimeout (timeoutMs)
        .withExtraHeaders (endpoint.headers (hasBody))
        .withCustomRequestCommand (verb)
        .withNumRedirectsToFollow (0);

    // Declared after the stream, so it is destroyed first and the abort switch never keeps a
    // pointer to a dead stream.
    const ScopedHttpAbortAttachment attachment (endpoint.abortSwitch(), stream);
    if (!attachment.mayProceed())
        return {};
    const TransferDeadline deadline (stream, transferDeadlineMs (timeoutMs, expectedReplyBytes));

    // On this platform connect() reports success even for a refused connection; the status decides.
    stream.connect (nullptr);
    const int status = stream.getStatusCode();
    if (status <= 0)
        return {};

    juce::MemoryBlock bytes;
    // Asking for one byte over the limit tells a reply that is too long from one that fills the
    // limit exactly.
    stream.readIntoMemoryBlock (bytes, (ssize_t) maximumReplyBytes + 1);

    // The real status is replaced by 0, so a cut-off reply cannot pass as a success.
    if (bytes.getSize() > (size_t) maximumReplyBytes || stream.isError())
        return {0, interruptedText};

    return {status, juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize())};
}

HttpResponse httpGet (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs,
                      juce::int64 expectedReplyBytes)
{
    return httpRequest (endpoint, "GET", path, {}, timeoutMs, expectedReplyBytes);
}

HttpResponse httpPost (const HttpEndpoint& endpoint, const juce::String& verb, const juce::String& path,
                       const juce::var& body, int timeoutMs, juce::int64 expectedReplyBytes)
{
    // A POST without a body would go out without a Content-Length, which strict servers refuse.
    const auto sent = body.isVoid() ? juce::var (new juce::DynamicObject()) : body;
    return httpRequest (endpoint, verb, path, sent, timeoutMs, expectedReplyBytes);
}

HttpResponse httpDelete (const HttpEndpoint& endpoint, const juce::String& path, int timeoutMs)
{
    // With no expected bytes the deadline is just timeoutMs.
    return httpRequest (endpoint, "DELETE", path, {}, timeoutMs, 0);
}

bool downloadArtifactAudio (const HttpEndpoint& endpoint, const juce::String& path, const juce::File& target,
                            const juce::String& expectedSha256, juce::String& error, juce::String* warning,
                            int timeoutMs)
{
    error.clear();
    if (warning != nullptr)
        warning->clear();

    // The hash also names the cache file, so its alphabet is checked along with its length.
    if (!isSha256Hex (expectedSha256))
    {
        error = "Missing content hash.";
        return false;
    }

    juce::WebInputStream stream (juce::URL (endpoint.baseAddress() + path), false);
    stream.withConnectionTimeout (timeoutMs).withExtraHeaders (endpoint.headers (false)).withNumRedirectsToFollow (0);
    const ScopedHttpAbortAttachment attachment (endpoint.abortSwitch(), stream);
    if (!attachment.mayProceed())
    {
        error = "Audio download failed.";
        return false;
    }
    // The size is unknown until the headers arrive, so the first deadline covers only the
    // connection and the reply's start; it is moved once the length is known.
    TransferDeadline deadline (stream, timeoutMs);
    stream.connect (nullptr);

    if (stream.getStatusCode() != 200)
    {
        error = "Audio download failed.";
        return false;
    }

    const auto length = stream.getTotalLength();
    // An unknown length is reported as -1 and refused too, because the copy needs an exact byte
    // count.
    if (length < 1 || length > maximumAudioBytes)
    {
        error = "Invalid audio content length.";
        return false;
    }
    deadline.moveTo (transferDeadlineMs (timeoutMs, length));

    if (!target.getParentDirectory().createDirectory().wasOk())
    {
        error = "Cannot create audio cache.";
        return false;
    }

    sweepStaleTemporaries (target.getParentDirectory(), "*.wav", ".part");
    TempSibling temporary (target, ".part");
    // The steps run left to right and stop at the first failure: the hash is compared before the
    // file is opened as audio, and the data is synced before the rename. A failure leaves the
    // existing target alone.
    const bool verified = copyIntoTemporary (stream, length, temporary) &&
                          sha256OfFile (temporary.file()) == expectedSha256 &&
                          opensAsMonoOrStereoWav (temporary.file()) && temporary.sync().ok;
    const auto stored = verified ? temporary.replaceTarget() : FileWriteResult{};

    if (!stored)
    {
        error = integrityText;
        return false;
    }
    // The file is in place at this point, so doubtful durability is a warning and the download
    // still counts as a success.
    if (!stored.durable && warning != nullptr)
        *warning = "The sound was downloaded, but the system could not confirm it is on disk; a power loss could "
                   "still lose it.";
    return true;
}
} // namespace tonekiln
