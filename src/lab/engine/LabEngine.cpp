/*
 * Connects the shared audio device to the mix clock and watches for the device going away. Each
 * device block passes from the player to Output, which fills it straight from the clock when the
 * rates agree and through the resampler otherwise, then records how long that took. Device changes
 * arrive in changeListenerCallback, which pauses the clock on a loss; ensureOutput clears that
 * state by reopening the device.
 */
#include "LabEngine.h"

#include "base/AudioOutput.h"

namespace tonekiln::lab
{
LabEngine::Output::Output (MixClock& c) : clock (c), resampler (&c, false, 2) {}

void LabEngine::Output::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    deviceRate.store (sampleRate);
    blockSize.store (samplesPerBlockExpected);
    // Sized for mix rates up to 96 kHz so that a later ratio change needs no new buffers.
    resampler.setResamplingRatio (std::max (1.0, 96000.0 / sampleRate));
    resampler.prepareToPlay (samplesPerBlockExpected, sampleRate);
    // The working ratio is input frames per output frame: a 44100 Hz mix on a 48000 Hz device
    // gives 0.91875. The mix rate is remembered so that the callback sets a new ratio only when
    // that rate changes.
    const auto mixRate = clock.getMixRate();
    resampler.setResamplingRatio ((double) mixRate / sampleRate);
    appliedMixRate.store (mixRate);
    // At least one frame, since resampleInto takes its piece length from this buffer and would
    // loop forever on 0.
    stereo.setSize (2, std::max (samplesPerBlockExpected, 1));
}

void LabEngine::Output::releaseResources()
{
    resampler.releaseResources();
}

void LabEngine::Output::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto started = juce::Time::getHighResolutionTicks();
    const auto rate = deviceRate.load();
    const auto mixRate = clock.getMixRate();

    // Before the first prepare the rate is 0; the clock then fills the block directly, as there is
    // no rate to divide by.
    if (rate <= 0.0 || rate == (double) mixRate)
    {
        clock.getNextAudioBlock (info);
    }
    else
    {
        if (appliedMixRate.load() != mixRate)
        {
            resampler.setResamplingRatio ((double) mixRate / rate);
            appliedMixRate.store (mixRate);
        }
        resampleInto (info);
    }

    const auto elapsed = juce::Time::getHighResolutionTicks() - started;
    callbackMs.record (juce::Time::highResolutionTicksToSeconds (elapsed) * 1000.0);
}

void LabEngine::Output::resampleInto (const juce::AudioSourceChannelInfo& info)
{
    auto& out = *info.buffer;
    const int pieceLength = stereo.getNumSamples();
    const bool oneChannel = out.getNumChannels() < 2;

    for (int done = 0; done < info.numSamples;)
    {
        // A block may be longer than the prepared size: 1200 frames with 512 prepared go as 512,
        // 512 and 176.
        const int piece = std::min (info.numSamples - done, pieceLength);
        const int at = info.startSample + done;
        if (oneChannel)
        {
            // The resampler is built for two channels, so both are made in stereo and then added
            // at full level, without halving.
            resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&stereo, 0, piece));
            out.copyFrom (0, at, stereo, 0, 0, piece);
            out.addFrom (0, at, stereo, 1, 0, piece);
        }
        else
        {
            resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, at, piece));
        }
        done += piece;
    }

    for (int channel = 2; channel < out.getNumChannels(); ++channel)
        out.clear (channel, info.startSample, info.numSamples);
}

CallbackStats LabEngine::Output::timingStats() const
{
    auto stats = callbackMs.stats();
    stats.blockSize = blockSize.load();
    stats.deviceRate = deviceRate.load();
    return stats;
}

LabEngine::LabEngine (juce::AudioDeviceManager& manager) : deviceManager (manager), output (clock), player (output)
{
    deviceManager.addAudioCallback (&player);
    // Read before listening starts, so that the first change message is compared with the real
    // starting state.
    outputRan = audioOutputRuns (deviceManager);
    deviceManager.addChangeListener (this);
}

LabEngine::~LabEngine()
{
    // Listening ends first so that no device change is handled during teardown. The player is then
    // detached, after which the device no longer pulls from the clock, and only then are retired
    // snapshots collected.
    deviceManager.removeChangeListener (this);
    deviceManager.removeAudioCallback (&player);
    clock.collectRetired();
}

void LabEngine::publish (std::shared_ptr<const MixSnapshot> snapshot)
{
    clock.publish (std::move (snapshot));
}

void LabEngine::setMonitorVolume (float volume)
{
    player.setGain (volume);
}

void LabEngine::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto runs = audioOutputRuns (deviceManager);
    // Only a change from running to not running counts as a loss, and outputLost keeps further
    // messages from reporting it again. A manager whose output never ran reports nothing.
    if (outputRan && !runs && !outputLost)
    {
        outputLost = true;
        clock.pause();
        if (onOutputLost)
            onOutputLost (audioOutputLostText);
    }
    outputRan = runs;
    if (runs)
        outputLost = false;
}

bool LabEngine::ensureOutput (juce::String& problem)
{
    problem.clear();
    // Without a recorded loss the device is left alone.
    if (!outputLost)
        return true;
    if (!reopenAudioOutput (deviceManager))
    {
        problem = audioOutputMissingText;
        return false;
    }
    // Set here, without waiting for the manager's change message, so that a later stop is seen as
    // a new loss.
    outputLost = false;
    outputRan = true;
    return true;
}

juce::String LabEngine::describeOutput() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return "No audio output device: LAB edits, saves and bounces, but cannot monitor.";
    return device->getName() + " / " + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz / " +
           juce::String (device->getCurrentBufferSizeSamples()) + " frames";
}
} // namespace tonekiln::lab
