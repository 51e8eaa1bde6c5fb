// The Library's pieces: the sound tile, the audition player's preparation and the
// waveform thumbnails.
#include "base/AudioOutput.h"
#include "base/HexIds.h"
#include "library/AudioPreview.h"
#include "library/SamplePeak.h"
#include "library/SoundTile.h"
#include "library/WaveformCache.h"
#include "support/PrivateJackServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

using namespace tonekiln;

namespace
{
// Writes a 32-bit WAV, which JUCE stores as floating point, so a NaN reaches the file unchanged.
// Every channel holds the same constant, apart from frame nanAt; the default of -1 matches no
// frame and leaves the signal finite. The ASSERT inside leaves this helper and not the calling
// test, so a failed write shows up there as a second failure.
void writeWav (const juce::File& file, int channels, juce::int64 frames, double rate, float value = 0.5f,
               int nanAt = -1)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream continues at the end of an existing file, so an old one has to go first or
    // the new WAV would be appended to it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it has been created. Releasing it before the check would
    // leak it on failure, and not releasing it at all would delete it twice.
    stream.release();
    juce::AudioBuffer<float> buffer (channels, (int) frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < (int) frames; ++i)
            buffer.setSample (ch, i, i == nanAt ? std::numeric_limits<float>::quiet_NaN() : value);
    // The writer's destructor completes the file when this function returns, so callers can read
    // it straight away.
    writer->writeFromAudioSampleBuffer (buffer, 0, (int) frames);
}

// Lowercase hex digest of the whole file, the form in which WaveformCache takes its ids.
juce::String sha256Of (const juce::File& file)
{
    juce::FileInputStream in (file);
    return juce::SHA256 (in).toHexString();
}
} // namespace

TEST (SoundTile, showsItsSoundOrWaitsForOne)
{
    // The disc does not grow in proportion to the tile: 42 of 100 is 42 percent, 113 of 300 is
    // under 38. With the flag set, 150 gives 108, which is 72 percent.
    EXPECT_EQ (SoundTile::discSize (100, false), 42);
    EXPECT_EQ (SoundTile::discSize (300, false), 113);
    EXPECT_EQ (SoundTile::discSize (150, true), 108);

    SoundTile tile;
    // A tile without a sound still gets a title, but it is disabled and so cannot be chosen.
    tile.setSound (nullptr, nullptr, false, 2, true);
    EXPECT_FALSE (tile.isEnabled());
    EXPECT_EQ (tile.getTitle(), "Pending candidate");

    LibrarySound sound;
    sound.artifactId = juce::String::repeatedString ("a", 64);
    sound.name = "kick_deep_punchy_a1b2c3.wav";
    sound.sampleClass = "kick";
    sound.durationSec = 4.0;
    sound.channels = 2;
    tile.setSound (&sound, nullptr, true, -1, false);
    EXPECT_TRUE (tile.isEnabled());
    // The title leaves out what the tile says elsewhere or nobody reads: the leading class "kick",
    // the trailing "a1b2c3" and the extension. The underscore becomes a space and the first letter
    // a capital. The tooltip keeps the full file name.
    EXPECT_EQ (tile.getTitle(), "Deep punchy");
    EXPECT_EQ (tile.getTooltip(), "kick_deep_punchy_a1b2c3.wav - Select to load its audio preview");
    // The hint in the tooltip depends on the peaks pointer alone: the sound is the same in both
    // calls, and the hint goes once peaks are passed.
    const std::vector<float> peaks (72, 0.5f);
    tile.setSound (&sound, &peaks, true, -1, false);
    EXPECT_EQ (tile.getTooltip(), "kick_deep_punchy_a1b2c3.wav");

    // Seconds are padded to two digits before the point, so 4.0 reads "04.00", while 120.0 simply
    // takes three. The two escaped bytes are the UTF-8 middle dot, which appears together with
    // STEREO and is left out for mono.
    EXPECT_EQ (soundDetailsText (sound), juce::String::fromUTF8 ("04.00 s \xc2\xb7 STEREO"));
    sound.durationSec = 120.0;
    sound.channels = 1;
    EXPECT_EQ (soundDetailsText (sound), "120.00 s");
}

TEST (SamplePeak, largestFiniteMagnitudeAndWhetherAnythingElseWasThere)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> samples;
        float peak;
        bool nonFinite;
    };
    // The peak is a magnitude, so -0.75 beats 0.5 and gives 0.75. The 1.0e-42 row uses denormal
    // floats, which would come out as 0 if they were flushed. NaN and infinity raise the flag but
    // stay out of the peak: an infinity that counted would win over 0.125, and a lone NaN leaves
    // the peak at 0.
    const Case cases[] = {
        {{}, 0.0f, false},
        {{0.25f, -0.75f, 0.5f}, 0.75f, false},
        {{1.0e-42f, -2.0e-42f}, 2.0e-42f, false},
        {{3.5f, -0.0f}, 3.5f, false},
        {{0.25f, nan, -0.5f}, 0.5f, true},
        {{-inf, 0.125f}, 0.125f, true},
        {{nan}, 0.0f, true},
    };
    for (const auto& c : cases)
    {
        const auto result = samplePeak (c.samples.data(), c.samples.size());
        // Compared exactly, since the peak is one of the input samples with its sign removed and
        // involves no rounding.
        EXPECT_EQ (result.peak, c.peak) << c.samples.size();
        EXPECT_EQ (result.nonFinite, c.nonFinite) << c.samples.size();
    }
}

TEST (AudioPreview, preparationRefusesWhatItCannotPlay)
{
    tktest::TempFolder folder;
    const juce::String refused = "Choose a mono/stereo WAV up to 120 seconds (maximum 256 MiB).";
    struct Case
    {
        const char* name;
        int channels;
        juce::int64 frames;
        double rate;
        juce::String error;
    };
    // Pairs of rows sit on either side of a limit: 960000 frames at 8000 Hz are exactly 120 s and
    // pass, one frame more is refused, and 192000 Hz passes where 192001 does not. The extension
    // is matched without regard to case. The .aiff row holds valid WAV data, so it is the name
    // that gets it refused.
    const Case cases[] = {
        {"Take.WAV", 2, 4410, 44100, ""},
        {"long.wav", 1, 120 * 8000, 8000, ""},
        {"longer.wav", 1, 120 * 8000 + 1, 8000, refused},
        {"fast.wav", 1, 1920, 192000, ""},
        {"faster.wav", 1, 1920, 192001, refused},
        {"three.wav", 3, 100, 44100, refused},
        {"sound.aiff", 1, 100, 44100, refused},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.child (c.name);
        writeWav (file, c.channels, c.frames, c.rate);
        std::unique_ptr<juce::AudioFormatReader> reader;
        // The reader is an output: it is filled for a playable file and stays null after a
        // refusal. The view carries the file name in both cases, so an error can be shown next to
        // it.
        const auto view = AudioPreview::prepare (file, reader);
        EXPECT_EQ (view.error, c.error) << c.name;
        EXPECT_EQ (reader != nullptr, c.error.isEmpty()) << c.name;
        EXPECT_EQ (view.name, juce::String (c.name));
        if (c.error.isEmpty())
        {
            // The number of peaks does not depend on the length: the 1920 frames of fast.wav fill
            // 256 bins just as the 960000 of long.wav do.
            EXPECT_EQ (view.peaks.size(), 256u) << c.name;
            EXPECT_NEAR (view.durationSec, (double) c.frames / c.rate, 1e-9) << c.name;
        }
        else
            EXPECT_TRUE (view.peaks.empty()) << c.name;
    }

    // This file passes the format checks and fails on its content. Unlike the refusals above it
    // therefore keeps its peaks, though no reader is handed out. With 1000 frames over 256 bins,
    // just under 4 each, the NaN at frame 10 lies beyond bin 0.
    const auto nan = folder.child ("nan.wav");
    writeWav (nan, 1, 1000, 44100, 0.25f, 10);
    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto view = AudioPreview::prepare (nan, reader);
    EXPECT_EQ (view.error, "WAV has non-finite samples.");
    EXPECT_EQ (reader, nullptr);
    ASSERT_EQ (view.peaks.size(), 256u);
    EXPECT_FLOAT_EQ (view.peaks[0], 0.25f) << "peaks are completed from the finite samples";

    // Cutting the file in half leaves the header in place, still announcing 44100 stereo frames.
    // Channels, rate and length look acceptable, and the error comes from reading samples that are
    // not there.
    const auto truncated = folder.child ("truncated.wav");
    writeWav (truncated, 2, 44100, 44100);
    {
        juce::MemoryBlock bytes;
        truncated.loadFileAsData (bytes);
        truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }
    EXPECT_EQ (AudioPreview::prepare (truncated, reader).error, "WAV could not be decoded.");
}

TEST (AudioPreview, peaksSpreadEvenlyOverNinetySecondsAt192kHz)
{
    tktest::TempFolder folder;
    const auto file = folder.child ("long.wav");
    // 17280000 frames, which 256 divides exactly into bins of 67500 frames.
    constexpr int frames = 90 * 192000;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 192000, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        // One second at a time keeps the test from holding the whole recording in memory. The
        // total is a multiple of the block, so the last block is a full one.
        juce::AudioBuffer<float> block (1, 192000);
        for (int start = 0; start < frames; start += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (0, i, 0.9f * (float) (start + i) / (float) frames); // a ramp over the file
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }
    std::unique_ptr<juce::AudioFormatReader> reader;
    const auto view = AudioPreview::prepare (file, reader);
    ASSERT_TRUE (view.error.isEmpty()) << view.error;
    EXPECT_DOUBLE_EQ (view.durationSec, 90.0);
    ASSERT_EQ (view.peaks.size(), 256u);
    // On a rising ramp the peak of a bin is its last sample, close to 0.9 x (bin + 1) / 256: about
    // 0.0035 for bin 0 and 0.9 for bin 255. Neighbouring bins differ by 0.0035, so a tolerance of
    // 0.001 catches a shift by a single bin yet leaves room for 16-bit rounding.
    for (int bin = 0; bin < 256; ++bin)
        EXPECT_NEAR (view.peaks[(size_t) bin], 0.9f * (float) (bin + 1) / 256.0f, 1.0e-3f) << "bin " << bin;
}

TEST (AudioPreview, loadsPlaysSeeksAndReportsOnTheMessageThread)
{
    tktest::TempFolder folder;
    const auto first = folder.child ("first.wav"), second = folder.child ("second.wav");
    writeWav (first, 1, 44100, 44100);
    writeWav (second, 2, 22050, 44100);
    // Declared before the player, whose callback refers to it, so that it is destroyed after the
    // player.
    std::vector<AudioView> views;
    AudioPreview preview ([&] (AudioView v) { views.push_back (std::move (v)); }, false);
    preview.play();
    EXPECT_FALSE (preview.isPlaying()) << "nothing installed plays nothing";

    // Both loads are issued before the message loop runs, so no result can be delivered in
    // between.
    preview.load (first, false);
    preview.load (second, false);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (views.empty() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The wait above ends at the first view. This extra time lets a late result of the replaced
    // load arrive, without which the count of one would prove little.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    ASSERT_EQ (views.size(), 1u) << "a quick second load replaces the first";
    EXPECT_EQ (views[0].file, second);
    // 22050 frames at 44100 Hz, the length of the second file; the first would give 1.0. Seeking
    // is clamped to this range at both ends.
    EXPECT_NEAR (preview.lengthSec(), 0.5, 1e-6);
    preview.seek (-3.0);
    EXPECT_DOUBLE_EQ (preview.positionSec(), 0.0);
    preview.seek (9.0);
    EXPECT_NEAR (preview.positionSec(), 0.5, 1e-3);
}

namespace
{
/** Runs the message loop until the condition holds or the time runs out. */
bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 5000)
{
    // Views and device changes reach the tests through the message loop, so waiting means
    // dispatching. The condition is evaluated repeatedly and should have no side effects.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Asked once more after the loop, so a condition that became true during the last dispatch
    // still counts.
    return condition();
}

} // namespace

TEST (AudioPreview, aLostDeviceStopsThePlayerAndADeviceThatCameBackPlaysAgain)
{
    tktest::TempFolder folder;
    const auto first = folder.child ("first.wav"), second = folder.child ("second.wav");
    // Four seconds long, so that playback is still well short of the end when the server stops.
    // Reaching the end could also leave the player not playing and hide what is tested.
    writeWav (first, 2, 4 * 44100, 44100);
    writeWav (second, 1, 44100, 44100);
    std::vector<AudioView> views;

    // The server has to run before the player is built, because the player opens its device in the
    // constructor. Being declared first, it also outlives the player.
    tktest::PrivateJackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << "no JACK dummy server of this test's own could start";
    AudioPreview preview ([&] (AudioView v) { views.push_back (std::move (v)); }, true);
    ASSERT_NE (preview.getDeviceManager().getCurrentAudioDevice(), nullptr);
    preview.load (first, true);
    ASSERT_TRUE (pumpUntil ([&] { return preview.positionSec() > 0.1; })) << "plays on the device";

    // The device goes away: the player stops where it was and says why.
    jack.stop();
    ASSERT_TRUE (pumpUntil ([&] { return !preview.isPlaying(); })) << "a player left playing is silent";
    EXPECT_EQ (preview.getOutputProblem(), juce::String (audioOutputLostText));
    const auto heldAt = preview.positionSec();
    EXPECT_GT (heldAt, 0.1);

    // Loading goes on; playing without a device does not pretend to play.
    preview.load (second, true);
    // One view comes from each load, so the second load is finished when there are two. It
    // succeeds without a device because decoding does not need one.
    ASSERT_TRUE (pumpUntil ([&] { return views.size() == 2; }));
    EXPECT_TRUE (views[1].error.isEmpty());
    EXPECT_NEAR (preview.lengthSec(), 1.0, 1e-6);
    EXPECT_FALSE (preview.isPlaying());
    // The text has moved on from lost to missing: the autoplay of the second load asked for a
    // device and found none.
    EXPECT_EQ (preview.getOutputProblem(), juce::String (audioOutputMissingText));
    preview.play();
    EXPECT_FALSE (preview.isPlaying());

    // Back again: the next play opens it and is heard.
    ASSERT_TRUE (jack.start());
    preview.play();
    EXPECT_TRUE (preview.isPlaying());
    EXPECT_TRUE (preview.getOutputProblem().isEmpty());
    // isPlaying alone would not show that sound flows; the position advances when the device asks
    // for samples.
    EXPECT_TRUE (pumpUntil ([&] { return preview.positionSec() > 0.2; })) << "the device pulls the audio again";
}

TEST (AudioPreview, withoutADeviceNothingPlaysAndNothingIsReported)
{
    tktest::TempFolder folder;
    const auto file = folder.child ("take.wav");
    writeWav (file, 2, 44100, 44100);
    std::vector<AudioView> views;
    // Set before the player is built, as the device is looked up during construction.
    tktest::ScopedEnv env ("JACK_DEFAULT_SERVER", "korvel-no-such-server");
    AudioPreview preview ([&] (AudioView v) { views.push_back (std::move (v)); }, true);
    if (preview.getDeviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "this machine has a sound card";
    preview.load (file, true);
    ASSERT_TRUE (pumpUntil ([&] { return views.size() == 1; }));
    EXPECT_TRUE (views[0].error.isEmpty());
    // Where no device was ever opened the player counts as playing, unlike after a loss, where it
    // reports that it stopped. The position tells the two apart from real playback: it stays at 0
    // for the whole 200 ms.
    EXPECT_TRUE (preview.isPlaying());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_DOUBLE_EQ (preview.positionSec(), 0.0) << "silent: nothing pulls the audio";
}

TEST (WaveformCache, thumbnailsOfVerifiedCacheFilesOnly)
{
    tktest::TempFolder folder;
    tktest::ScopedEnv state ("TK_CLIENT_STATE_DIR", folder.child ("state").getFullPathName());

    const auto staged = folder.child ("tiny.wav");
    // The file is written under a plain name first, since its final name is its own hash and that
    // is known once the bytes are.
    writeWav (staged, 1, 71, 44100, 0.5f, 3);
    const auto id = sha256Of (staged);
    const auto cached = folder.child ("state/cache/" + id + ".wav");
    cached.getParentDirectory().createDirectory();
    ASSERT_TRUE (staged.copyFileTo (cached));

    const auto values = WaveformCache::thumbnailOf (cached, id, {});
    ASSERT_EQ (values.size(), 72u) << "71 frames still give 72 values";
    // 72 bins share 71 frames, so one bin gets none, and the bin of frame 3 has no finite sample.
    // Both read 0 while the other 70 hold 0.5. The last value below shows that the empty bin is
    // not at the end.
    EXPECT_EQ (std::count (values.begin(), values.end(), 0.0f), 2)
        << "one bin without frames, one holding only the NaN";
    EXPECT_FLOAT_EQ (values[71], 0.5f);
    EXPECT_TRUE (WaveformCache::thumbnailOf (cached, juce::String::repeatedString ("0", 64), {}).empty())
        << "a file whose hash is not its name";

    const auto three = folder.child ("three.wav");
    // The correct hash is passed for this file, so the empty result is due to its three channels.
    writeWav (three, 3, 100, 44100);
    EXPECT_TRUE (WaveformCache::thumbnailOf (three, sha256Of (three), {}).empty());

    int arrived = 0;
    WaveformCache cache ([&] { ++arrived; });
    // One id is a character short and the other is in upper case; neither is accepted as a hash.
    // The valid id is then requested twice, the second time while the first may still be in
    // progress.
    cache.request (id.substring (1));
    cache.request (id.toUpperCase());
    cache.request (id);
    cache.request (id);
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (cache.peaksFor (id) == nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Gives a second notification time to arrive before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_NE (cache.peaksFor (id), nullptr);
    EXPECT_EQ (arrived, 1) << "one request queued once; malformed ids ignored";
    // Allowing a retry does not discard stored peaks, so the request that follows finds them and
    // starts no new work.
    cache.allowRetry (id);
    cache.request (id);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (arrived, 1) << "stored values are never asked for again";
}
