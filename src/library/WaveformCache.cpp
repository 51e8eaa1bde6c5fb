/*
 * Computes waveform thumbnails in the background and keeps them by artifact id. request() queues
 * an id, run() takes it and calls thumbnailOf(), and a callback on the message thread stores the
 * values before it calls onPeaks. Only the queue is shared under queueLock; peaks and pending
 * belong to the message thread.
 */
#include "library/WaveformCache.h"

#include "base/HexIds.h"
#include "base/RuntimeConfig.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"
#include "library/SamplePeak.h"

namespace tonekiln
{
namespace
{
constexpr juce::int64 maximumFileBytes = 268435456;
constexpr int blockFrames = 4096;
} // namespace

WaveformCache::WaveformCache (std::function<void()> callback)
    : juce::Thread ("Waveform thumbnails"), onPeaks (std::move (callback))
{
    // Set before the thread starts, because run() reads it without a lock.
    stateFolder = clientStateDirectory();
    startThread();
}

WaveformCache::~WaveformCache()
{
    // Callbacks already queued see this and leave the destroyed cache alone.
    alive->store (false);
    signalThreadShouldExit();
    notify();
    stopThread (10000);
}

void WaveformCache::request (const juce::String& artifactId)
{
    // An id stays in pending after its work is done, so a failed one is not queued again on every
    // request, only after allowRetry().
    if (!isSha256Hex (artifactId) || peaks.count (artifactId) > 0 || pending.count (artifactId) > 0)
        return;
    pending.insert (artifactId);
    const juce::ScopedLock lock (queueLock);
    queue.push_back (artifactId);
    notify();
}

const std::vector<float>* WaveformCache::peaksFor (const juce::String& artifactId) const
{
    // Map entries do not move when others are added, and none is erased, so the returned pointer
    // holds.
    const auto found = peaks.find (artifactId);
    return found == peaks.end() ? nullptr : &found->second;
}

void WaveformCache::allowRetry (const juce::String& artifactId)
{
    if (peaks.count (artifactId) == 0)
        pending.erase (artifactId);
}

std::vector<float> WaveformCache::thumbnailOf (const juce::File& file, const juce::String& artifactId,
                                               const std::function<bool()>& shouldStop)
{
    // The id is the SHA-256 of the file's content, so a changed or incomplete file yields nothing.
    // The cheap tests come first to spare hashing an oversized file.
    if (!file.existsAsFile() || file.getSize() > maximumFileBytes || sha256OfFile (file) != artifactId)
        return {};

    const auto reader = openWavFile (file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || !(reader->sampleRate > 0.0) || reader->numChannels < 1 ||
        reader->numChannels > 2 || (double) reader->lengthInSamples / reader->sampleRate > 120.0 ||
        file.getSize() > maximumFileBytes)
        return {};

    const auto frames = reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (2, blockFrames);
    std::vector<float> values ((size_t) valuesPerSound, 0.0f);
    for (int bin = 0; bin < valuesPerSound; ++bin)
    {
        // Asked once per bin, so shutting down need not wait for a whole file.
        if (shouldStop && shouldStop())
            return {};
        // With 1000 frames, bin 0 covers 0 to 12 and bin 1 covers 13 to 26, without gap or
        // overlap.
        auto position = (juce::int64) bin * frames / valuesPerSound;
        const auto end = (juce::int64) (bin + 1) * frames / valuesPerSound;
        float largest = 0.0f;
        while (position < end)
        {
            const auto count = (int) juce::jmin ((juce::int64) blockFrames, end - position);
            if (!reader->read (&buffer, 0, count, position, true, true) || !wavAudioReadsWereComplete (*reader))
                break;
            for (int ch = 0; ch < channels; ++ch)
                largest = juce::jmax (largest, samplePeak (buffer.getReadPointer (ch), (size_t) count).peak);
            position += count;
        }
        values[(size_t) bin] = juce::jmin (largest, 1.0f);
    }
    return values;
}

void WaveformCache::run()
{
    while (!threadShouldExit())
    {
        juce::String id;
        {
            // Held only while an id is taken, so request() does not wait for hashing or decoding.
            const juce::ScopedLock lock (queueLock);
            if (!queue.empty())
            {
                id = queue.front();
                queue.pop_front();
            }
        }
        if (id.isEmpty())
        {
            wait (100);
            continue;
        }

        if (stateFolder == juce::File())
            continue;
        auto values = thumbnailOf (stateFolder.getChildFile ("cache").getChildFile (id + ".wav"), id,
                                   [this] { return threadShouldExit(); });
        // Empty means failed or stopped: nothing is stored, onPeaks is not called and the id stays
        // pending.
        if (values.empty())
            continue;

        juce::MessageManager::callAsync (
            [this, flag = alive, id, values = std::move (values)]() mutable
            {
                if (!flag->load())
                    return;
                peaks[id] = std::move (values);
                if (onPeaks)
                    onPeaks();
            });
    }
}
} // namespace tonekiln
