#pragma once

// The LAB transport: position, play state, loop and seek as atomics that the message thread stores
// and the audio thread reads; it plays the snapshot its SnapshotExchange hands over, crossfading a
// swap, and feeds the meters. Real-time: getNextAudioBlock() never allocates, locks or frees.

#include <array>
#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "MeterStore.h"
#include "SnapshotExchange.h"

namespace tonekiln::lab
{
class MixClock : public juce::AudioSource
{
public:
    /** Longest blend between an outgoing and an incoming snapshot that are not both effects builds. */
    static constexpr int crossfadeFrames = 512;

    MixClock() = default;

    //==============================================================================
    // Message thread

    /** Makes the snapshot the next one the audio thread plays; an untaken older one is freed here.
        A null snapshot only frees retired holders. */
    void publish (std::shared_ptr<const MixSnapshot> snapshot);

    /** Returns whether it was playing. Rewinds to the loop start (or 0) when past the end. */
    bool play();
    bool pause();
    void stop();
    void seek (juce::int64 frame);
    void setLoop (juce::int64 start, juce::int64 end, bool enabled);

    /** Frees the holders the audio thread has retired. */
    void collectRetired();

    juce::int64 getPosition() const noexcept { return position.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    bool isLooping() const noexcept { return loopEnabled.load(); }
    juce::int64 getLengthFrames() const noexcept { return lengthFrames.load(); }
    int getMixRate() const noexcept { return mixRate.load(); }
    MeterStore& getMeters() noexcept { return meters; }

    //==============================================================================
    // Audio thread

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

private:
    void seekTo (juce::int64 frame);

    SnapshotExchange snapshots;
    std::atomic<juce::int64> position{0};
    std::atomic<juce::int64> seekRequest{-1};
    std::atomic<juce::int64> lengthFrames{0};
    std::atomic<bool> playing{false};
    std::atomic<int> mixRate{44100};
    std::atomic<juce::int64> loopStart{0};
    std::atomic<juce::int64> loopEnd{0};
    std::atomic<bool> loopEnabled{false};
    std::atomic<bool> resetRequested{false};
    MeterStore meters;
    std::array<float, crossfadeFrames> fadeLeft{};
    std::array<float, crossfadeFrames> fadeRight{};
};
} // namespace tonekiln::lab
