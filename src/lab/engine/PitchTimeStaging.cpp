/*
 * Produces the processed audio of a clip region: an existing file under the render's key is reused
 * when it passes the checks, otherwise the region is decoded, processed, optionally reversed,
 * written and hashed. One Staging object carries the result through all steps, and each exit goes
 * through its fail or succeed. The order matters: the key and expected length come first, the
 * source's hash is checked before decoding, and the file is written and synced under a temporary
 * name before it gets its final one. The last two functions turn a finished render into clip
 * settings and a media record.
 */
#include "lab/engine/PitchTimeStaging.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"
#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/engine/PitchTimeProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr int readBlockFrames = 65536;

// Collects the result while the steps run. Both endings return a copy, so fields filled before a
// failure, such as cacheKey and file, are still there for the caller, while processedSha256 stays
// empty because succeed alone sets it.
struct Staging
{
    PitchTimeRender render;
    // Taken at construction, so elapsedMs covers the cache lookup as well as a fresh render.
    double startMs = juce::Time::getMillisecondCounterHiRes();

    PitchTimeRender fail (const juce::String& message)
    {
        render.ok = false;
        render.message = message;
        return render;
    }

    PitchTimeRender succeed (const juce::String& sha256, bool cached)
    {
        render.processedSha256 = sha256;
        render.ok = true;
        render.cached = cached;
        render.elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
        return render;
    }
};

/** A cached file is reused when it has the expected shape and, once the clip knows the hash of its
    render, that very hash: a damaged file under the key is rendered again. */
bool reuseCached (Staging& staging, juce::int64 expectedFrames, int projectRate, const juce::String& knownSha256)
{
    // Nothing in staging is changed until every check has passed, so a refused file leaves the
    // result clean for the fresh render that follows.
    const auto reader = openWavFile (staging.render.file);
    if (reader == nullptr || reader->lengthInSamples != expectedFrames || (int) reader->sampleRate != projectRate)
        return false;

    const auto sha = sha256OfFile (staging.render.file);
    // Without a known hash a readable file of the right length and rate is enough, and its own
    // hash becomes the recorded one.
    if (!isSha256Hex (sha) || (isSha256Hex (knownSha256) && sha != knownSha256))
        return false;

    // Measures at most two channels. The peak is the larger magnitude of the lowest and highest
    // sample: levels from -0.8 to 0.5 give 0.8.
    juce::Range<float> levels[2];
    const int measured = (int) std::min (reader->numChannels, 2u);
    reader->readMaxLevels (0, reader->lengthInSamples, levels, measured);
    float peak = 0.0f;
    for (int c = 0; c < measured; ++c)
        peak = std::max ({peak, std::abs (levels[c].getStart()), std::abs (levels[c].getEnd())});

    staging.render.frames = reader->lengthInSamples;
    staging.render.channels = (int) reader->numChannels;
    staging.render.peak = peak;
    staging.render.route = "cached";
    staging.succeed (sha, true);
    return true;
}

bool writeWav (const juce::File& file, int rate, const juce::AudioBuffer<float>& audio)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (!stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    // The raw pointer is passed while the unique_ptr still owns the stream, because JUCE leaves
    // the stream to the caller when it returns no writer. A depth of 32 bits makes this format
    // store floats, so peaks above 1.0 survive.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    auto* const out = stream.release(); // the writer owns it now
    // Buffered data may fail to reach the disk only at the flush, so the stream's status is read
    // after it. Writer and stream are destroyed on return, before the caller syncs and hashes the
    // file.
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush() &&
           out->getStatus().wasOk();
}
} // namespace

PitchTimeRender renderPitchTime (const juce::File& projectFolder, const Asset& asset, juce::int64 sourceIn,
                                 juce::int64 sourceOut, int projectRate, const PitchTimeSettings& settings,
                                 const JobStop& stop, const juce::File& stageFolder)
{
    Staging staging;
    auto& render = staging.render;

    const auto params = pitchTimeParamsFor (settings, projectRate);
    // Reversal is applied here after the processor has run, so the suffix keeps the forward and
    // reversed renders of one region in separate files.
    render.cacheKey = pitchTimeSignature (asset.sha256, sourceIn, sourceOut, asset.sampleRate, asset.channels, params) +
                      (settings.reverse ? "-rev" : "");
    render.file = pitchTimeCacheFile (projectFolder, render.cacheKey);
    render.exploratory = isExploratoryPitchTime (settings);
    const auto expectedFrames = pitchTimeTargetFrames (sourceOut - sourceIn, asset.sampleRate, params);

    // Looked up in the project folder before the source is touched, so a hit needs neither the
    // source file nor any decoding.
    if (reuseCached (staging, expectedFrames, projectRate, settings.processedSha256))
        return render;

    if (stageFolder != juce::File())
        render.file = pitchTimeCacheFile (stageFolder, render.cacheKey);

    const auto sourceFile = projectFolder.getChildFile (asset.path);
    // The key contains asset.sha256, so audio made from other contents must not be stored under
    // it.
    if (sha256OfFile (sourceFile) != asset.sha256)
        return staging.fail ("The source media is missing or changed on disk; nothing was rendered.");

    const auto reader = openWavFile (sourceFile);
    // The range is half-open: in a file of 1000 frames, 900 to 1000 passes and 900 to 1001 fails.
    // Past this check the length is at least one frame.
    if (reader == nullptr || sourceIn < 0 || sourceOut > reader->lengthInSamples || sourceOut <= sourceIn)
        return staging.fail ("The clip's source range could not be read.");

    PitchTimeInput input;
    input.sampleRate = (int) reader->sampleRate;
    const auto length = sourceOut - sourceIn;
    input.channels.assign (reader->numChannels, std::vector<float> ((size_t) length));
    std::vector<float*> destinations (input.channels.size());
    // Reads in blocks so that a stop is noticed between them: 150000 frames are read as 65536,
    // 65536 and 18928.
    for (juce::int64 done = 0; done < length; done += readBlockFrames)
    {
        if (stop.requested())
            return staging.fail (juce::String (pitchTimeCodeName (pitchTimeCancelled)) + ": cancelled");
        const int count = (int) std::min<juce::int64> (readBlockFrames, length - done);
        for (size_t c = 0; c < destinations.size(); ++c)
            destinations[c] = input.channels[c].data() + done;
        if (!reader->read (destinations.data(), (int) destinations.size(), sourceIn + done, count))
            return staging.fail ("The source could not be decoded.");
    }

    auto processed = processPitchTime (input, params, PitchTimeLimits{}, stop, {});
    // Frees the decoded source before the output is copied into another buffer.
    input.channels.clear();
    if (processed.code != pitchTimeOk)
        return staging.fail (juce::String (pitchTimeCodeName (processed.code)) + ": " + processed.detail);

    render.route = processed.route;
    render.exploratory = processed.exploratory;
    render.frames = processed.channels.empty() ? 0 : (juce::int64) processed.channels[0].size();
    render.channels = (int) processed.channels.size();
    // The cache lookup compares lengths with the same expectedFrames, so a render of another
    // length could never be reused.
    if (render.frames != expectedFrames)
        return staging.fail ("The pitch/time render has an unexpected length; nothing was used.");

    juce::AudioBuffer<float> audio (render.channels, (int) render.frames);
    for (int c = 0; c < render.channels; ++c)
    {
        audio.copyFrom (c, 0, processed.channels[(size_t) c].data(), (int) render.frames);
        // Swapping with an empty vector releases the memory at once, which clear() need not do;
        // long renders thus hold less audio twice.
        std::vector<float>().swap (processed.channels[(size_t) c]);
    }
    if (settings.reverse)
        audio.reverse (0, audio.getNumSamples());
    for (int c = 0; c < render.channels; ++c)
        render.peak = std::max (render.peak, audio.getMagnitude (c, 0, audio.getNumSamples()));

    const auto folder = render.file.getParentDirectory();
    // A failed creation is accepted when the folder is there anyway, for example because another
    // thread made it first.
    if (!folder.createDirectory() && !folder.isDirectory())
        return staging.fail ("The pitch/time cache folder could not be created.");

    TempSibling temp (render.file, ".partial");
    if (!temp.isValid() || !writeWav (temp.file(), projectRate, audio) || !temp.sync())
        return staging.fail ("The pitch/time render could not be written (disk full?).");

    const auto tempSha = sha256OfFile (temp.file());
    // The same bytes may already be at the final path, notably in the stage folder, which the
    // first lookup does not search. The render then counts as cached, since the stored file is not
    // the one just written.
    if (render.file.existsAsFile() && isSha256Hex (tempSha) && sha256OfFile (render.file) == tempSha)
        return staging.succeed (tempSha, true);

    if (temp.moveToTargetNoReplace())
    {
        // Hashes the file under its final name, so the recorded hash describes what is stored
        // there.
        const auto sha = sha256OfFile (render.file);
        if (!isSha256Hex (sha))
            return staging.fail ("The pitch/time render could not be verified.");
        return staging.succeed (sha, false);
    }

    // The move can lose to another render of the same key that finished after the check above;
    // identical bytes are as good as our own.
    if (render.file.existsAsFile() && isSha256Hex (tempSha) && sha256OfFile (render.file) == tempSha)
        return staging.succeed (tempSha, true);
    return staging.fail ("The pitch/time render could not be stored.");
}

// Expects settings already completed by withPitchTimeResult. The path is built from the key and
// not from the render's file, so it stays relative to the project even when the render went to a
// stage folder.
Asset pitchTimeAsset (const PitchTimeSettings& settings, int sampleRate)
{
    Asset asset;
    asset.sha256 = settings.processedSha256;
    asset.path = "cache/pt/" + settings.cacheKey + ".wav";
    asset.kind = "render";
    asset.sourceName = "pitch/time render";
    asset.sampleRate = sampleRate;
    asset.channels = settings.processedChannels;
    asset.frames = settings.processedFrames;
    return asset;
}

// Does not look at render.ok: call it after a success, because a failed render would put an empty
// hash into the settings.
void withPitchTimeResult (PitchTimeSettings& out, PitchTimeSettings&& settings, const PitchTimeRender& render)
{
    settings.cacheKey = render.cacheKey;
    settings.processedSha256 = render.processedSha256;
    settings.processedFrames = render.frames;
    settings.processedChannels = render.channels;
    out = std::move (settings);
}
} // namespace tonekiln::lab
