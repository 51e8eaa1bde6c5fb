/*
 * Turns a stored asset into audio at the project rate. The file's presence, its hash, its format
 * against the record and whether its claimed length can fit are checked before sample memory is
 * reserved. The samples are then read, tested, resampled if the rates differ and reduced to peaks.
 * Each refusal, a failed buffer allocation included, comes back as a status with a message.
 */
#include "lab/model/MediaDecoding.h"

#include "base/Sha256OfFile.h"
#include "lab/model/MediaDecodingResampler.h"
#include "lab/model/MediaImportChecks.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tonekiln::lab
{
namespace
{
DecodeResult failure (int status, const juce::String& message)
{
    DecodeResult result;
    result.status = status;
    result.message = message;
    return result;
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* samples = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (samples[i]))
                return false;
    }
    return true;
}

/** The largest absolute sample of all channels in each run of 256 frames. */
std::vector<float> peaksPer256Frames (const juce::AudioBuffer<float>& audio, juce::int64 frames)
{
    // Rounded up so that a partial last run has its own peak: 600 frames give (600 + 255) / 256 =
    // 3 entries.
    std::vector<float> peaks ((size_t) ((frames + 255) / 256), 0.0f);

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* samples = audio.getReadPointer (c);
        for (juce::int64 i = 0; i < frames; ++i)
        {
            auto& peak = peaks[(size_t) (i / 256)];
            peak = std::max (peak, std::abs (samples[i]));
        }
    }

    return peaks;
}
} // namespace

DecodeResult decodeProjectAsset (const juce::File& projectFolder, const Asset& asset, int projectSampleRate)
{
    const auto file = projectFolder.getChildFile (asset.path);
    const auto shownName = asset.sourceName.isNotEmpty() ? asset.sourceName : asset.path;

    if (!file.existsAsFile())
        return failure (DecodeResult::mediaMissing, "Missing media: " + shownName);

    // Hashed before any parsing, so a changed file is reported as changed even when it is no
    // longer a WAV.
    if (sha256OfFile (file) != asset.sha256)
        return failure (DecodeResult::hashMismatch, "Media changed on disk (hash mismatch): " + shownName);

    const auto reader = openWavReader (file);
    // A null reader comes back as a problem here, so it can be dereferenced below.
    if (auto problem = checkWavReader (reader.get()); problem.isNotEmpty())
        return failure (DecodeResult::otherFailure, problem);

    // The record's channels and frames size the buffers below, so they must equal the file's.
    if ((int) reader->sampleRate != asset.sampleRate || (int) reader->numChannels != asset.channels ||
        reader->lengthInSamples != asset.frames)
        return failure (DecodeResult::otherFailure,
                        "Media does not match its project description: " + asset.sourceName);

    const auto undecodable = failure (DecodeResult::otherFailure, "Media could not be decoded: " + asset.sourceName);
    // A header can claim more frames than the file holds; testing that here avoids reserving a
    // buffer for them.
    if (!wavDataCanFit (*reader) || projectSampleRate <= 0)
        return undecodable;

    const int channels = asset.channels;
    const auto frames = asset.frames;
    const auto projectFrames = convertFrameCount (frames, asset.sampleRate, projectSampleRate);

    try
    {
        juce::AudioBuffer<float> decoded (channels, (int) frames);

        if (!reader->read (decoded.getArrayOfWritePointers(), channels, 0, (int) frames) ||
            !wavAudioReadsWereComplete (*reader))
            return undecodable;

        // Tested before resampling, where one NaN would spread to every output frame whose filter
        // covers it.
        if (!allFinite (decoded))
            return failure (DecodeResult::otherFailure, "Media contains non-finite samples.");

        auto made = std::make_shared<DecodedAsset>();
        made->sha256 = asset.sha256;
        made->channels = channels;
        made->sampleRate = projectSampleRate;
        made->frames = projectFrames;

        if (asset.sampleRate == projectSampleRate)
        {
            made->audio = std::move (decoded);
        }
        else
        {
            made->audio.setSize (channels, (int) projectFrames);
            for (int c = 0; c < channels; ++c)
                resampleChannel (decoded.getReadPointer (c), frames, asset.sampleRate, made->audio.getWritePointer (c),
                                 projectFrames, projectSampleRate);
        }

        // Taken after the conversion, so entry n starts at project frame 256 * n, whatever the
        // file's own rate.
        made->peaks = peaksPer256Frames (made->audio, projectFrames);

        DecodeResult result;
        result.status = DecodeResult::success;
        result.asset = std::move (made);
        return result;
    }
    catch (const std::bad_alloc&)
    {
        // Covers the decode buffer, the converted audio and the peaks alike.
        return undecodable;
    }
}
} // namespace tonekiln::lab
