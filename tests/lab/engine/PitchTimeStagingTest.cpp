/*
 * Exercises pitch/time renders on real WAV files in a temporary project, from source file to cache
 * file or staging folder. The fixture writes a stereo source and records its hash, because a
 * render refuses a source whose content no longer matches its asset. Tests then call
 * renderPitchTime directly, or run it as a job that renders into a stage folder and decodes the
 * result. Throughout, a failed or cancelled render must leave no partial file and must not touch
 * an existing one.
 */
#include "lab/engine/PitchTimeStaging.h"
#include "PitchTimeSignals.h"
#include "base/Sha256OfFile.h"
#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/engine/PitchTimeJob.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace
{
using namespace tonekiln::lab;
using tonekiln::sha256OfFile;
using namespace tktest;

// Gives an empty vector when the file is not a readable WAV. The channel must exist in the file,
// as it is not checked.
std::vector<float> readChannel (const juce::File& file, int channel, double* rate = nullptr)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, which is why it is released here.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    if (rate != nullptr)
        *rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return {buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples()};
}

void writeWav (const juce::File& file, double rate, const std::vector<std::vector<float>>& channels)
{
    file.getParentDirectory().createDirectory();
    // A JUCE output stream appends to an existing file, so without this a rewritten WAV would
    // follow the old bytes.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the file when it is destroyed, so the file may be
    // hashed only after this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) channels.size(), 32, {}, 0));
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}

juce::StringArray partialsIn (const juce::File& folder)
{
    juce::StringArray names;
    // The search goes into subfolders, so a leftover in the cache folder is found too.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.partial"))
        names.add (f.getFileName());
    return names;
}

struct PitchTimeStaging : ::testing::Test
{
    TempFolder temp;
    // Uses temp, so it must stay declared after it.
    juce::File project = temp.child ("Song.tkiln");
    Asset asset;
    PitchTimeSettings settings;

    PitchTimeStaging()
    {
        std::vector<float> ramp (24000);
        // The ramp climbs from -0.5 to just under 0.5. Unlike a sine, it looks clearly different
        // when played backwards, which the reverse test relies on.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = (float) i / 24000.0f - 0.5f;
        writeWav (project.getChildFile ("assets/a.wav"), 48000.0, {sine (24000, 440.0, 48000.0), ramp});
        asset.path = "assets/a.wav";
        asset.sha256 = sha256OfFile (project.getChildFile (asset.path));
        asset.sampleRate = 48000;
        asset.channels = 2;
        asset.frames = 24000;
        settings.pitchSemitones = 2.0;
    }

    // An empty stage means the project's own cache. The project rate equals the source rate, so
    // the default request needs no resampling.
    PitchTimeRender render (const PitchTimeSettings& s, const juce::File& stage = {}, juce::int64 in = 0,
                            juce::int64 out = 24000, const std::atomic<bool>* cancel = nullptr)
    {
        return renderPitchTime (project, asset, in, out, 48000, s, cancel, stage);
    }
};

TEST_F (PitchTimeStaging, RendersIntoTheCacheThenReusesItWithoutTheSource)
{
    const auto first = render (settings);
    ASSERT_TRUE (first.ok) << first.message;
    EXPECT_FALSE (first.cached);
    EXPECT_EQ (first.route, "stretch");
    EXPECT_EQ (first.file, pitchTimeCacheFile (project, first.cacheKey));
    EXPECT_EQ (first.processedSha256, sha256OfFile (first.file));
    EXPECT_EQ (first.frames, 24000);
    EXPECT_EQ (first.channels, 2);
    EXPECT_GT (first.peak, 0.4f);
    EXPECT_TRUE (partialsIn (project).isEmpty());

    // With the source gone, a second success can only come from the cached file.
    project.getChildFile (asset.path).deleteFile();
    const auto second = render (settings);
    ASSERT_TRUE (second.ok) << second.message;
    EXPECT_TRUE (second.cached);
    EXPECT_EQ (second.route, "cached");
    EXPECT_EQ (second.processedSha256, first.processedSha256);
    EXPECT_FLOAT_EQ (second.peak, first.peak);

    // A clip that knows another hash for its render does not trust the file under the key.
    auto known = settings;
    known.processedSha256 = juce::String::repeatedString ("0", 64);
    EXPECT_EQ (render (known).message, "The source media is missing or changed on disk; nothing was rendered.");
}

TEST_F (PitchTimeStaging, ReversedRenderIsItsForwardTwinBackwards)
{
    const auto forward = render (settings);
    auto reversedSettings = settings;
    reversedSettings.reverse = true;
    const auto reversed = render (reversedSettings);
    ASSERT_TRUE (forward.ok && reversed.ok) << reversed.message;
    // The signature ignores reversal, so without the suffix both directions would claim the same
    // file.
    EXPECT_EQ (reversed.cacheKey, forward.cacheKey + "-rev");
    EXPECT_EQ (reversed.file.getFileName(), forward.cacheKey + "-rev.wav");

    auto a = readChannel (forward.file, 1);
    const auto b = readChannel (reversed.file, 1);
    // The samples must match exactly, so the reversed render has to hold the same processed audio
    // as the forward one.
    std::reverse (a.begin(), a.end());
    EXPECT_EQ (a, b);
}

TEST_F (PitchTimeStaging, FailuresSayWhyAndLeaveNothing)
{
    // The range is half open: 100 to 100 is empty, 24001 is one past the end and -1 lies before
    // the start.
    EXPECT_EQ (render (settings, {}, 100, 100).message, "The clip's source range could not be read.");
    EXPECT_EQ (render (settings, {}, 0, 24001).message, "The clip's source range could not be read.");
    EXPECT_EQ (render (settings, {}, -1, 100).message, "The clip's source range could not be read.");

    auto outOfRange = settings;
    outOfRange.pitchSemitones = 30.0;
    // The message joins the name of the processor's code and its detail.
    EXPECT_EQ (render (outOfRange).message, "SETTING_OUT_OF_RANGE: pitch out of range");

    std::atomic<bool> cancel{true};
    const auto cancelled = render (settings, {}, 0, 24000, &cancel);
    EXPECT_EQ (cancelled.message, "CANCELLED: cancelled");
    EXPECT_FALSE (cancelled.file.exists());
    EXPECT_TRUE (partialsIn (project).isEmpty());

    // Path, rate and length stay the same, but the content is new, so only the hash gives the
    // change away.
    writeWav (project.getChildFile (asset.path), 48000.0, {std::vector<float> (24000, 0.1f)});
    EXPECT_EQ (render (settings).message, "The source media is missing or changed on disk; nothing was rendered.");
}

TEST_F (PitchTimeStaging, AFileOfAnotherShapeUnderTheKeyIsNeverReplaced)
{
    const auto key = render (settings).cacheKey;
    const auto cacheFile = pitchTimeCacheFile (project, key);
    // Ten mono frames stand where 24000 stereo frames belong, so the file can be neither reused
    // nor taken for a finished render.
    writeWav (cacheFile, 48000.0, {std::vector<float> (10, 0.0f)});
    const auto wrongSha = sha256OfFile (cacheFile);

    const auto stored = render (settings);
    EXPECT_FALSE (stored.ok);
    EXPECT_EQ (stored.message, "The pitch/time render could not be stored.");
    EXPECT_EQ (sha256OfFile (cacheFile), wrongSha);
    EXPECT_TRUE (partialsIn (project).isEmpty());

    const auto stage = temp.child ("stage");
    // A stage has its own cache path, so the same request succeeds there while the odd file in the
    // project stays as it was.
    const auto staged = render (settings, stage);
    ASSERT_TRUE (staged.ok) << staged.message;
    EXPECT_FALSE (staged.cached);
    EXPECT_EQ (staged.file, pitchTimeCacheFile (stage, key));
    EXPECT_EQ (sha256OfFile (cacheFile), wrongSha);
}

TEST_F (PitchTimeStaging, JobStagesDecodesAndReportsAStageFailure)
{
    PitchTimeJobInput input;
    input.projectFolder = project;
    input.projectRate = 48000;
    input.asset = asset;
    input.sourceOut = 24000;
    input.settings = settings;
    input.cancel = std::make_shared<std::atomic<bool>> (false);

    auto outcome = runPitchTimeJob (input);
    ASSERT_TRUE (outcome.render->ok) << outcome.render->message;
    // The job leaves its result in the stage folder and not in the project's cache.
    EXPECT_TRUE (outcome.render->file.isAChildOf (outcome.stage->path()));
    EXPECT_EQ (outcome.completedSettings.processedSha256, outcome.render->processedSha256);
    EXPECT_EQ (outcome.completedSettings.processedFrames, 24000);
    ASSERT_EQ (outcome.decoded->status, DecodeResult::success) << outcome.decoded->message;
    EXPECT_EQ (outcome.decoded->asset->frames, 24000);
    // The path is copied first because clearing the outcome lets go of the stage, which deletes
    // its folder.
    const auto stageFolder = outcome.stage->path();
    outcome = {};
    EXPECT_FALSE (stageFolder.exists());

    const auto asAsset = pitchTimeAsset (PitchTimeSettings{}, 48000);
    EXPECT_EQ (asAsset.kind, "render");
    EXPECT_EQ (asAsset.sourceName, "pitch/time render");

    // A plain file where a parent folder is needed makes it impossible to create anything below
    // it.
    writeText (temp.child ("blocker"), "x");
    input.projectFolder = temp.child ("blocker").getChildFile ("Song.tkiln");
    EXPECT_EQ (runPitchTimeJob (input).render->message, "Could not stage pitch/time.");
}
TEST_F (PitchTimeStaging, StoppingThePoolMidRenderLeavesNothing)
{
    // Two minutes of stereo keep the render busy well beyond the short wait below.
    std::vector<float> tone = sine (48000 * 120, 220.0, 48000.0);
    writeWav (project.getChildFile ("assets/long.wav"), 48000.0, {tone, tone});
    PitchTimeJobInput input;
    input.projectFolder = project;
    input.projectRate = 48000;
    input.asset = asset;
    input.asset.path = "assets/long.wav";
    input.asset.sha256 = sha256OfFile (project.getChildFile (input.asset.path));
    input.asset.frames = 48000 * 120;
    input.sourceOut = input.asset.frames;
    input.settings = settings;
    input.cancel = std::make_shared<std::atomic<bool>> (false);

    // Declared outside the pool's scope because the completion writes to it after the pool is
    // gone.
    std::optional<PitchTimeJobOutcome> finished;
    {
        juce::ThreadPool pool (1);
        auto* job = new PitchTimeJob (input, [&] (const PitchTimeJobOutcome& o) { finished = o; });
        // Passing true hands the job to the pool, which deletes it when it is done.
        pool.addJob (job, true);
        // A job still waiting in the queue would be removed without ever starting, so the test
        // waits until it runs.
        while (!pool.isJobRunning (job))
            juce::Thread::sleep (1);
        juce::Thread::sleep (300);
        // The test never sets input.cancel; the pool's interrupt is the only stop signal. The
        // result is true only if the job ends within five seconds.
        EXPECT_TRUE (pool.removeAllJobs (true, 5000));
    }
    // Waits at most about 20 seconds, 2000 turns of 10 ms.
    for (int i = 0; i < 2000 && !finished; ++i) // the completion comes through the message loop
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_TRUE (finished.has_value());
    EXPECT_FALSE (finished->render->ok);
    EXPECT_EQ (finished->render->message, "CANCELLED: cancelled");
    const auto stage = finished->stage->path();
    finished.reset();
    EXPECT_FALSE (stage.exists());
    EXPECT_TRUE (partialsIn (project).isEmpty());
    EXPECT_FALSE (project.getChildFile ("cache").exists());
}
} // namespace
