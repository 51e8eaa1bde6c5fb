/*
 * Feeds a source of constant ones through the player's device callback, so each output sample
 * equals the gain applied at that frame.
 */
#include <gtest/gtest.h>

#include "lab/engine/LabEnginePlayer.h"

using namespace tonekiln::lab;

namespace
{
struct OnesSource : juce::AudioSource
{
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (info.buffer->getWritePointer (ch, info.startSample), 1.0f,
                                               info.numSamples);
    }
};
} // namespace

TEST (LabEnginePlayer, MonitorVolumeIsClampedAndRamped)
{
    OnesSource source;
    LabEnginePlayer player (source);
    std::vector<float> left (64), right (64);
    float* outputs[] = {left.data(), right.data()};
    const juce::AudioIODeviceCallbackContext context{};

    const auto block = [&] { player.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 64, context); };

    block();
    EXPECT_EQ (left[63], 1.0f);
    player.setGain (0.5f);
    block();
    EXPECT_NEAR (left[0], 1.0f, 0.01f);
    EXPECT_NEAR (right[63], 0.5f, 0.01f);
    // The block before spreads the change over its 64 frames; this one must sit at exactly 0.5,
    // which shows the ramp has ended.
    block();
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (right[63], 0.5f);

    // getGain reports the clamped target at once, before a callback has run.
    player.setGain (3.0f);
    EXPECT_EQ (player.getGain(), 1.0f);
    player.setGain (-1.0f);
    EXPECT_EQ (player.getGain(), 0.0f);
    // The first block ramps from 0.5 down to 0, the second is silent.
    block();
    block();
    EXPECT_EQ (left[10], 0.0f);
}
