// Fuzzes every reader of what the engine and its launcher send: job status and submit replies,
// artifact records, Library listings, health and models replies, the discovery record and the
// launcher's reply. The first byte picks the reader (low three bits), whether the rest is spliced
// into a valid built-in reply (bit 3) so that the deeper rules are reached, and a status or exit
// code (high bits). Whatever any input parses to must write back as strict UTF-8 without
// surrogates, read back to the same value and write the same text again.

#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "engine/ArtifactMetadata.h"
#include "engine/DiscoveryRecord.h"
#include "engine/EngineLauncher.h"
#include "engine/HealthReply.h"
#include "engine/JobReplies.h"
#include "engine/LibraryListing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace
{
using namespace tonekiln;

// Aborts instead of using assert, so that a broken rule stops the fuzzer in builds with NDEBUG
// too.
void require (bool condition)
{
    if (!condition)
        std::abort();
}

// 64 lowercase hex digits, the shape isSha256Hex has to accept for the built-in artifact records
// to get past their id check.
const juce::String id = juce::String::repeatedString ("ab", 32);

juce::String record()
{
    return "{\"artifactId\":\"" + id +
           "\",\"jobId\":\"job_1\",\"createdAt\":\"2025-01-05T10:11:12.345Z\",\"sampleClass\":\"kick\","
           "\"naming\":{\"suggestedName\":\"kick_\\ud83d\\udd14.wav\"},\"audio\":{\"durationSec\":0.5,"
           "\"sampleRate\":44100,\"channels\":2},\"files\":{\"final\":{\"sha256\":\"" +
           id +
           "\"}},\"measured\":{\"tempo\":{\"bpm\":98.5}},\"postprocess\":{\"applied\":[{\"op\":\"prompt_tempo\","
           "\"params\":{\"bpm\":100}}]},\"feedback\":{\"decision\":\"keep\"},\"qc\":{\"flags\":[\"clip\"]}}";
}

// The numbers must match the cases in read(), or a spliced reply reaches a reader it was not
// written for. Some replies carry a fault on purpose: the listing holds the same record twice and
// the health reply has a ready backend with an empty adapterId, so the checks on duplicates and
// empty names have something to catch.
juce::String sample (int reader)
{
    switch (reader)
    {
        case 0:
            return "{\"state\":\"running\",\"artifacts\":[\"" + id + "\",\"" + id +
                   "\"],\"variantsDone\":1,\"variantsTotal\":2,\"stage\":\"render\",\"error\":{\"code\":\"X\"}}";
        case 1:
            return "{\"jobId\":\"job_1\",\"error\":{\"code\":\"QUEUE_FULL\",\"message\":\"m\"}}";
        case 2:
            return record();
        case 3:
            return "{\"items\":[" + record() + "," + record() + "]}";
        case 4:
            return "{\"status\":\"ok\",\"instanceId\":\"i\",\"capabilities\":{\"fixedLoopLength\":true},"
                   "\"backends\":[{\"adapterId\":\"warm\",\"ready\":true},{\"adapterId\":\"\",\"ready\":true}],"
                   "\"error\":{\"code\":\"ENGINE_FILES_MISSING\"}}";
        case 5:
            return "{\"models\":[{\"id\":\"small-music\",\"installed\":true,\"qualified\":true}]}";
        case 6:
            return "{\"schemaVersion\":1,\"port\":4123,\"token\":\"secret\",\"instanceId\":\"inst-1\",\"pid\":7}";
        default:
            return "starting\n{\"protocolVersion\":1,\"discovery\":\"/run/engine/discovery.json\"}\n";
    }
}

/** Well-formed UTF-8 of Unicode scalar values only: no surrogates, no overlong forms, nothing past U+10FFFF. */
bool isStrictUtf8 (const juce::String& text)
{
    // The raw text ends in a zero byte, which stops the loop.
    const auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    while (*p != 0)
    {
        const auto c = *p++;
        int extra = 0;
        juce::uint32 value = 0, least = 0;
        if (c < 0x80)
            continue;
        // Lead bytes c0 and c1 could only start overlong forms, and f5 upwards would pass
        // U+10FFFF, so these ranges leave them out. least is the smallest value that needs this
        // many bytes.
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, value = c & 0x1f, least = 0x80;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, value = c & 0x0f, least = 0x800;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, value = c & 0x07, least = 0x10000;
        else
            return false;
        // A sequence cut short by the end of the text meets the zero byte, which is no
        // continuation byte, so p never runs past the terminator.
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (*p & 0x3f);
        }
        // The lead byte alone does not settle it: e0 80 80 decodes to 0, below 0x800; ed a0 80
        // gives the surrogate 0xd800; f4 90 80 80 gives 0x110000.
        if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }
    return true;
}

// Compares written texts, not values: both the plain and the ASCII form must parse again and then
// write exactly the first plain text. Input that does not parse is no failure, as there is nothing
// to write.
void writesBackTheSame (const juce::String& text)
{
    // The framework's parser takes only an object or an array as the whole document.
    juce::var value;
    if (parseJson (text, value).failed() || !(value.isObject() || value.isArray()))
        return;

    const auto written = toJsonOneLine (value);
    require (isStrictUtf8 (written));
    const auto ascii = toJsonOneLine (value, true);
    // The cast matters: where char is signed, bytes from 0x80 up are negative and would pass the
    // comparison.
    require (std::all_of (ascii.toRawUTF8(), ascii.toRawUTF8() + ascii.getNumBytesAsUTF8(),
                          [] (char c) { return (unsigned char) c < 0x80; }));

    juce::var again, fromAscii;
    require (parseJson (written, again).wasOk());
    require (parseJson (ascii, fromAscii).wasOk());
    require (toJsonOneLine (again) == written);
    require (toJsonOneLine (fromAscii) == written);
}

void readDiscovery (const juce::String& text)
{
    // The record is read from a file, so the text has to go to disk first. The process id in the
    // name keeps fuzzers running side by side from overwriting each other's file.
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("tk-fuzz-discovery-" + juce::String (::getpid()) + ".json");
    // The null line ending leaves the line breaks of the input as they are.
    file.replaceWithText (text, false, false, nullptr);
    DiscoveryValues values;
    juce::String error;
    if (readDiscoveryRecord (file, values, error))
    {
        require (error.isEmpty());
        require (values.baseAddress.startsWith ("http://127.0.0.1:"));
        const auto port = values.baseAddress.fromLastOccurrenceOf (":", false, false).getIntValue();
        require (port >= 1 && port <= 65535);
        require (values.token.isNotEmpty() && !values.token.containsAnyOf ("\r\n"));
    }
    else
        require (error == "Discovery file missing or invalid." || error == "Discovery record rejected.");
}

// Asserts only what must hold for any input. A reader is free to refuse a text, but what it
// accepts, or leaves in its out values on refusal, has to keep the rules checked here.
void read (int reader, int parameter, const juce::String& text)
{
    switch (reader)
    {
        case 0:
        {
            const auto job = parseJobStatusReply (text);
            require (!job.known || job.statusText.startsWith (job.state));
            break;
        }
        case 1:
        {
            static const int statuses[] = {0, 200, 202, 400, 404, 500, 503, 599};
            juce::String jobId;
            // jobId must stay empty on every outcome other than accepted, so a caller cannot pick
            // up an id from a refused submit.
            if (classifySubmitReply ({statuses[parameter % 8], text}, jobId) == SubmitOutcome::accepted)
                require (isUsableJobId (jobId));
            else
                require (jobId.isEmpty());
            break;
        }
        case 2:
        {
            LibrarySound sound;
            if (parseArtifactMetadata (parseJson (text), sound))
                require (isSha256Hex (sound.artifactId) && std::isfinite (sound.durationSec) &&
                         sound.durationSec > 0.0 && sound.name.isNotEmpty());
            break;
        }
        case 3:
            // A refused listing gives an empty optional and is left alone. In an accepted one each
            // artifact id may appear once, even when the reply repeats a record.
            if (const auto listed = parseLibraryListing (text))
            {
                juce::StringArray seen;
                for (const auto& item : *listed)
                {
                    require (isSha256Hex (item.sound.artifactId) && !seen.contains (item.sound.artifactId));
                    seen.add (item.sound.artifactId);
                }
            }
            break;
        case 4:
        {
            const auto health = parseHealthReply (text);
            // indexOf finds the first match, so it equals i only when no earlier profile has the
            // same name.
            for (int i = 0; i < health.readyProfiles.size(); ++i)
                require (health.readyProfiles[i].isNotEmpty() &&
                         health.readyProfiles.indexOf (health.readyProfiles[i]) == i);
            break;
        }
        case 5:
            // Either answer is allowed, so the result is dropped; this case only looks for
            // crashes.
            listsMusicModel (text);
            break;
        case 6:
            readDiscovery (text);
            break;
        default:
        {
            // Even parameters stand for a launcher that exited with 0, odd ones for exit code 3.
            const auto started = parseLauncherReply (text, parameter % 2 == 0 ? 0 : 3);
            require (!started.ok || started.discovery.getFullPathName().startsWithChar ('/'));
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // For example 0x1c picks reader 4, sets the splice bit and leaves 1 as parameter.
    const int reader = data[0] & 7, parameter = data[0] >> 4;
    juce::String text;
    // Splicing uses four header bytes; a shorter input falls back to being read as plain text
    // after its first byte.
    if ((data[0] & 8) != 0 && size >= 4)
    {
        const auto seed = sample (reader);
        // Two bytes, high one first, wrapped to a position from 0 to length - 1. The modulo relies
        // on every built-in reply being non-empty.
        const auto offset = (int) (((unsigned) data[1] << 8 | data[2]) % (unsigned) seed.length());
        // The input goes in at offset and replaces 0 to 23 characters of the reply. With data[3] =
        // 25 one character is dropped; with 24 it is a pure insertion. A cut past the end simply
        // leaves no tail.
        text = seed.substring (0, offset) + juce::String::fromUTF8 ((const char*) data + 4, (int) size - 4) +
               seed.substring (offset + data[3] % 24);
    }
    else
        text = juce::String::fromUTF8 ((const char*) data + 1, (int) size - 1);

    read (reader, parameter, text);
    writesBackTheSame (text);
    return 0;
}
