#pragma once

// The audition player and owner of the program's only audio device: one WAV at a time, checked and
// decoded on the "WAV preparation" thread, then streamed through a transport with the "Audio read
// ahead" thread. Outcomes arrive on the message thread as AudioViews. When the device goes away the
// player stops and says so; the next play opens the device again.

#include "library/AudioView.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace tonekiln
{
class AudioPreview : private juce::Thread, private juce::ChangeListener
{
public:
    /** Opens the default output (no inputs, two outputs) when openDevice is set, and registers the player. */
    AudioPreview (std::function<void (AudioView)> onView, bool openDevice);
    ~AudioPreview() override;

    /** Stops and hands the file to the preparation thread; returns at once. */
    void load (const juce::File& wav, bool autoPlay);
    /** Starts the installed file; after its device went away, opens the device again first and
        stays stopped when that fails. */
    void play();
    void stop();
    void stopAndRewind();
    void seek (double seconds);

    bool isPlaying() const { return transport.isPlaying(); }
    double positionSec() const { return transport.getCurrentPosition(); }
    double lengthSec() const { return transport.getLengthInSeconds(); }
    void setGain (float gain) { transport.setGain (juce::jlimit (0.0f, 1.0f, gain)); }

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    /** Why nothing can be heard: the device went away or could not be opened again; empty while the
        output runs or was never there (then playback stays silent, unreported). */
    const juce::String& getOutputProblem() const noexcept { return outputProblem; }

    /** The preparation of one file, on any thread: the view and, when accepted, its reader. */
    static AudioView prepare (const juce::File& wav, std::unique_ptr<juce::AudioFormatReader>& reader);

private:
    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void stopWithoutDevice();

    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer player;
    juce::AudioTransportSource transport;
    juce::TimeSliceThread readAhead{"Audio read ahead"};
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::function<void (AudioView)> onView;
    bool outputRan = false; // an output has run since it was last lost
    juce::String outputProblem;

    juce::CriticalSection requestLock;
    juce::File requestedFile;
    bool requestedAutoPlay = false;
    std::atomic<juce::int64> requestNumber{0};
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};
} // namespace tonekiln
