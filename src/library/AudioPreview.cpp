/*
 * Checks one WAV at a time in the background and plays the accepted one. load() stores a numbered
 * request under requestLock, run() takes it and calls prepare(), and a callback on the message
 * thread installs the reader and reports the view, unless a newer request has come since. The
 * device's change messages keep outputRan and outputProblem current, and play() reads
 * outputProblem to decide whether the device must be opened again first.
 */
#include "library/AudioPreview.h"

#include "base/AudioOutput.h"
#include "base/WavFileReader.h"
#include "library/SamplePeak.h"

namespace tonekiln
{
namespace
{
// 256 * 1024 * 1024 bytes, the limit that refusedText names; change the two together.
constexpr juce::int64 maximumFileBytes = 268435456;
constexpr int previewPeaks = 256;
constexpr int blockFrames = 65536;
constexpr const char* refusedText = "Choose a mono/stereo WAV up to 120 seconds (maximum 256 MiB).";

// callAsync takes a std::function, which needs a copyable callable, so the move-only reader
// travels inside this shared struct.
struct Prepared
{
    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace

AudioPreview::AudioPreview (std::function<void (AudioView)> viewCallback, bool openDevice)
    : juce::Thread ("WAV preparation"), onView (std::move (viewCallback))
{
    readAhead.startThread();
    if (openDevice)
        deviceManager.initialise (0, 2, nullptr, true);
    player.setSource (&transport);
    deviceManager.addAudioCallback (&player);
    // Remembers whether an output ran at the start, so a machine that had none is not reported as
    // having lost it.
    outputRan = audioOutputRuns (deviceManager);
    deviceManager.addChangeListener (this);
    startThread();
}

AudioPreview::~AudioPreview()
{
    // Cleared first: callbacks still queued on the message thread hold their own share of this
    // flag and return before they touch the destroyed player.
    alive->store (false);
    signalThreadShouldExit();
    notify();
    stopThread (10000);
    deviceManager.removeChangeListener (this);
    // Taken apart from the device inwards: once the callback is gone nothing pulls audio, and the
    // transport must let go of readerSource before it is destroyed, because it holds only a plain
    // pointer.
    deviceManager.removeAudioCallback (&player);
    player.setSource (nullptr);
    transport.setSource (nullptr);
    readerSource.reset();
    readAhead.stopThread (5000);
    deviceManager.closeAudioDevice();
}

void AudioPreview::load (const juce::File& wav, bool autoPlay)
{
    transport.stop();
    const juce::ScopedLock lock (requestLock);
    requestedFile = wav;
    requestedAutoPlay = autoPlay;
    // Makes results still on their way stale: if files 1 and 2 are requested in quick succession,
    // the result numbered 1 is dropped when it arrives.
    ++requestNumber;
    notify();
}

void AudioPreview::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The device manager says so whenever a device stops, also when it goes away underneath us.
    const auto runs = audioOutputRuns (deviceManager);
    // Acts only on the change from running to stopped, so repeated messages without a device do
    // not stop or report again.
    if (outputRan && !runs)
    {
        stopWithoutDevice();
        outputProblem = audioOutputLostText;
    }
    outputRan = runs;
    if (runs)
        outputProblem.clear();
}

void AudioPreview::stopWithoutDevice()
{
    // The transport's own stop waits up to a second for a callback that no longer comes; installing
    // the file again stops it at once, at the same position.
    if (!transport.isPlaying() || readerSource == nullptr)
        return;
    // Read before the source is removed, since a transport without a source reports position zero.
    const auto position = transport.getCurrentPosition();
    const auto rate = readerSource->getAudioFormatReader()->sampleRate;
    transport.setSource (nullptr);
    transport.setSource (readerSource.get(), 32768, &readAhead, rate, 2);
    transport.setPosition (position);
}

void AudioPreview::play()
{
    if (transport.getTotalLength() <= 0)
        return;
    // Set only after an output was lost, so without a device from the start this branch is skipped
    // and the transport starts silently.
    if (outputProblem.isNotEmpty())
    {
        if (!reopenAudioOutput (deviceManager))
        {
            outputProblem = audioOutputMissingText;
            return;
        }
        // Set here as well as in the change callback, so that a new loss is noticed even before
        // the device's own message arrives.
        outputRan = true;
        outputProblem.clear();
    }
    // At the end of the file, playing starts over; otherwise it resumes where it stopped.
    if (transport.getCurrentPosition() >= transport.getLengthInSeconds())
        transport.setPosition (0.0);
    transport.start();
}

void AudioPreview::stop()
{
    transport.stop();
}

void AudioPreview::stopAndRewind()
{
    transport.stop();
    transport.setPosition (0.0);
}

void AudioPreview::seek (double seconds)
{
    transport.setPosition (juce::jlimit (0.0, juce::jmax (0.0, transport.getLengthInSeconds()), seconds));
}

AudioView AudioPreview::prepare (const juce::File& wav, std::unique_ptr<juce::AudioFormatReader>& accepted)
{
    AudioView view;
    view.name = wav.getFileName();
    view.file = wav;
    // Cleared up front, so a refused file leaves the caller with a null reader.
    accepted.reset();

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (wav.hasFileExtension ("wav") && wav.getSize() <= maximumFileBytes)
        reader = openWavFile (wav);
    // Writing the rate test as !(rate > 0) also refuses NaN. At 48000 Hz, 5760000 frames are
    // exactly 120 seconds and pass; one frame more is refused.
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2 || !(reader->sampleRate > 0.0) ||
        reader->sampleRate > 192000.0 || reader->lengthInSamples <= 0 ||
        (double) reader->lengthInSamples / reader->sampleRate > 120.0)
    {
        view.error = refusedText;
        return view;
    }

    // Every sample is decoded once, a block at a time, for the check and the peaks; playback streams
    // the file again later.
    const auto frames = reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    juce::AudioBuffer<float> block (channels, blockFrames);
    std::vector<float> peaks ((size_t) previewPeaks, 0.0f);
    bool nonFinite = false;
    for (int bin = 0; bin < previewPeaks; ++bin)
    {
        // The 64-bit product cannot overflow here, and each bin starts where the last one ended.
        // With 1000 frames, bin 0 covers 0 to 2 and bin 1 covers 3 to 6; below 256 frames some
        // bins are empty and stay 0.
        const auto end = (juce::int64) (bin + 1) * frames / previewPeaks;
        float largest = 0.0f;
        for (auto position = (juce::int64) bin * frames / previewPeaks; position < end;)
        {
            // A bin can exceed one block: 120 seconds at 192000 Hz give 90000 frames per bin, read
            // as 65536 and then 24464.
            const auto count = (int) juce::jmin ((juce::int64) blockFrames, end - position);
            // The framework pads a data chunk shorter than declared with silence: such a file is damaged.
            if (!reader->read (&block, 0, count, position, true, channels > 1) || !wavAudioReadsWereComplete (*reader))
            {
                view.error = "WAV could not be decoded.";
                return view;
            }
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto peak = samplePeak (block.getReadPointer (ch), (size_t) count);
                nonFinite = nonFinite || peak.nonFinite;
                largest = juce::jmax (largest, peak.peak);
            }
            position += count;
        }
        peaks[(size_t) bin] = juce::jmin (largest, 1.0f);
    }

    view.durationSec = (double) frames / reader->sampleRate;
    view.peaks = std::move (peaks);
    // The duration and peaks stay in the view, but the reader is not handed over, so the file is
    // shown without being playable.
    if (nonFinite)
        view.error = "WAV has non-finite samples.";

    if (view.error.isEmpty())
        accepted = std::move (reader);
    return view;
}

void AudioPreview::run()
{
    while (!threadShouldExit())
    {
        juce::File file;
        bool autoPlay = false;
        juce::int64 number = 0;
        {
            const juce::ScopedLock lock (requestLock);
            // Swapping leaves an empty file behind, so each request is prepared once, and a newer
            // one simply replaces one not yet taken.
            std::swap (file, requestedFile);
            autoPlay = requestedAutoPlay;
            number = requestNumber.load();
        }
        if (file == juce::File())
        {
            wait (100);
            continue;
        }

        auto prepared = std::make_shared<Prepared>();
        auto view = prepare (file, prepared->reader);

        juce::MessageManager::callAsync (
            [this, flag = alive, prepared, view = std::move (view), number, autoPlay]() mutable
            {
                // The flag must be tested first, because requestNumber belongs to an object that
                // may be gone.
                if (!flag->load() || requestNumber.load() != number)
                    return;
                transport.setSource (nullptr);
                readerSource.reset();
                if (prepared->reader != nullptr)
                {
                    const auto rate = prepared->reader->sampleRate;
                    // The source now owns the reader and deletes it with itself.
                    readerSource = std::make_unique<juce::AudioFormatReaderSource> (prepared->reader.release(), true);
                    transport.setSource (readerSource.get(), 32768, &readAhead, rate, 2);
                    if (autoPlay)
                        play();
                }
                // Called after installation, so the receiver can already ask for the new length
                // and position.
                if (onView)
                    onView (std::move (view));
            });
    }
}
} // namespace tonekiln
