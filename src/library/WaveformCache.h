#pragma once

// Waveform thumbnails of engine sounds: 72 peak values per sound, computed on the "Waveform
// thumbnails" thread from the verified audio in the client state folder's "cache", kept for the run.

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace tonekiln
{
class WaveformCache : private juce::Thread
{
public:
    static constexpr int valuesPerSound = 72;

    /** onPeaks runs on the message thread after each stored result. */
    explicit WaveformCache (std::function<void()> onPeaks);
    ~WaveformCache() override;

    /** Message thread: queues a well-formed id that is neither stored nor already asked for. */
    void request (const juce::String& artifactId);

    /** The stored values, or null; valid while the cache lives. */
    const std::vector<float>* peaksFor (const juce::String& artifactId) const;

    /** Lets a failed id be asked for again; stored ids are left alone. */
    void allowRetry (const juce::String& artifactId);

    /** The 72 values of a verified cache file, or none when it fails a check or shouldStop said so;
        any thread. */
    static std::vector<float> thumbnailOf (const juce::File& file, const juce::String& artifactId,
                                           const std::function<bool()>& shouldStop);

private:
    void run() override;

    juce::File stateFolder;
    juce::CriticalSection queueLock;
    std::deque<juce::String> queue;
    std::map<juce::String, std::vector<float>> peaks;
    std::set<juce::String> pending;
    std::function<void()> onPeaks;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace tonekiln
