/*
 * Takes single-track stems from command to file. StemCommands answers at once with a status text
 * and puts a StemJob in the pool; the job renders a StemPlan into the cache, copies it to the
 * target if one is set, and posts its outcome to the message thread. Until that outcome arrives
 * the commands count the stem as running, so a repeated request is absorbed. Cancelling goes
 * through a flag carried with the job's identity, or through stopping the pool.
 */
#include "lab/engine/StemCommands.h"
#include "MixTestProject.h"
#include "support/TestFiles.h"

#include "lab/effects/EffectCatalogue.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace tonekiln::lab;
using namespace tktest;

struct StemCommandsTest : ::testing::Test
{
    TempFolder temp;
    juce::File cache = temp.child ("Drag Out/.stem-cache");
    MixTestProject p;
    // One thread, so jobs run one after another. The pool is declared before commands, which
    // refers to it and is destroyed first.
    juce::ThreadPool pool{1};
    StemCommands commands{pool, [] (const StemJobOutcome&) {}};

    StemCommandsTest()
    {
        p.project.title = "Song";
        p.addTrack().name = "Drums";
        p.addTrack().name = "Empty";
        p.addClip (0, p.addMedia ({sineSamples (4800, 220.0, 48000.0)}), 0, 4800);
    }

    // Jobs are stopped here, while the members they may refer to still exist.
    ~StemCommandsTest() override { pool.removeAllJobs (true, 10000); }

    void waitForJobs()
    {
        // Gives up after about 5 seconds. An empty pool means the job has run, not that its
        // completion was delivered, since the message loop does not turn here.
        for (int i = 0; i < 1000 && pool.getNumJobs() > 0; ++i)
            juce::Thread::sleep (5);
    }
};

TEST_F (StemCommandsTest, JobRendersCopiesAndNeverReplacesAFile)
{
    auto plan = std::make_shared<StemPlan> (prepareStemPlan (p.project, "track-0", p.media, cache));
    StemJobOutcome identity;
    identity.cancel = std::make_shared<std::atomic<bool>> (false);
    identity.target = temp.child ("export/drums.wav");
    temp.child ("export").createDirectory();
    const auto done = StemJob (plan, identity, {}).run();
    ASSERT_TRUE (done.result.ok) << done.result.message;
    EXPECT_TRUE (identity.target.existsAsFile());
    EXPECT_EQ (identity.target.getSize(), done.result.file.getSize());

    const auto refused = StemJob (plan, identity, {}).run();
    EXPECT_FALSE (refused.result.ok);
    EXPECT_EQ (refused.result.message,
               "The stem was rendered, but copying it to " + identity.target.getFullPathName() + " failed.");

    identity.cancel->store (true);
    // A flag set beforehand gives a failure with an empty message, so there is nothing to report
    // to the user who cancelled.
    const auto cancelled = StemJob (plan, identity, {}).run();
    EXPECT_FALSE (cancelled.result.ok);
    EXPECT_TRUE (cancelled.result.message.isEmpty());
}

TEST_F (StemCommandsTest, CommandsRefuseOrAbsorbAndReportTheirStatus)
{
    const auto existing = temp.child ("taken.wav");
    writeText (existing, "x");
    // taken.aiff itself is free; the refusal shows that the check is made on the name with .wav,
    // the format stems are written in.
    EXPECT_EQ (commands.exportStem (p.project, "track-0", p.media, cache, temp.child ("taken.aiff"), {}).text,
               "Choose a new file name; existing files are never replaced.");

    const auto first = commands.startStemRender (p.project, "track-0", p.media, cache, {}, {});
    EXPECT_EQ (first.text, "Rendering the Drums stem in the background (Esc cancels)...");
    EXPECT_FALSE (first.warning);
    EXPECT_TRUE (commands.startStemRender (p.project, "track-0", p.media, cache, {}, {}).text.isEmpty());
    // The first job has to finish so that the drag further down finds its stem in the cache.
    waitForJobs();

    EXPECT_EQ (commands.startStemRender (p.project, "track-0", p.media, juce::File(), {}, {}).text,
               "The Drag Out folder could not be created.");

    StemStatus status;
    EXPECT_FALSE (commands.prepareDragStemOut (p.project, "track-1", p.media, cache, {}, status));
    EXPECT_EQ (status.text, "That track has no clips: there is no stem to drag out.");

    const auto drop = commands.stemForDragOut (p.project, "track-0", p.media, cache, {},
                                               [this] (const juce::File& wav, const juce::String& name, juce::String&)
                                               {
                                                   const auto copy = temp.child (name + ".wav");
                                                   return wav.copyFileTo (copy) ? copy : juce::File();
                                               });
    EXPECT_FALSE (drop.failed);
    EXPECT_EQ (drop.file.getFileName(), "Song - Drums stem.wav");

    const auto gone = commands.stemForDragOut (p.project, "gone", p.media, cache, {}, {});
    EXPECT_TRUE (gone.failed);
    EXPECT_EQ (gone.message, "That track no longer exists.");
    // The first job is done, but its completion was never delivered, so it still counts as
    // running.
    EXPECT_TRUE (commands.cancelRunning());
}
TEST_F (StemCommandsTest, CancelForgetsTheJobAtOnceSoTheStemCanBeAskedForAgain)
{
    // The pool's one thread is held, so the stem job waits in the queue; its completion would be posted to the
    // message thread, which this test never runs.
    juce::WaitableEvent release;
    // The cast picks an overload: a lambda that returns a status would also fit the one taking a
    // void function, and the call would be ambiguous.
    pool.addJob (std::function<juce::ThreadPoolJob::JobStatus()> (
        [&release]
        {
            release.wait (10000);
            return juce::ThreadPoolJob::jobHasFinished;
        }));
    EXPECT_FALSE (commands.startStemRender (p.project, "track-0", p.media, cache, {}, {}).text.isEmpty());
    ASSERT_TRUE (commands.isRunning());
    EXPECT_TRUE (commands.cancelRunning());
    EXPECT_FALSE (commands.isRunning());
    EXPECT_FALSE (commands.cancelRunning());
    EXPECT_EQ (commands.startStemRender (p.project, "track-0", p.media, cache, {}, {}).text,
               "Rendering the Drums stem in the background (Esc cancels)...");
    EXPECT_TRUE (commands.isRunning());
    release.signal();
    // The first pool job uses release by reference, so it must be over before release leaves
    // scope.
    waitForJobs();
}

TEST_F (StemCommandsTest, StoppingThePoolMidRenderLeavesNoPartialStem)
{
    // Two minutes through a reverb: far longer than the pool's teardown waits.
    auto& slow = p.project.tracks[0];
    slow.clips.clear();
    p.addClip (0, p.addMedia ({sineSamples (48000 * 120, 220.0, 48000.0)}), 0, 48000 * 120);
    EffectInstance reverb;
    reverb.instanceId = newUuidString();
    reverb.kind = "reverb";
    reverb.parameters = findEffectSpec ("reverb")->defaultValues();
    slow.inserts = {reverb};

    auto plan = std::make_shared<StemPlan> (prepareStemPlan (p.project, "track-0", p.media, cache));
    std::optional<StemJobOutcome> finished;
    StemJobOutcome identity;
    identity.cancel = std::make_shared<std::atomic<bool>> (false);
    {
        juce::ThreadPool jobs (1);
        // The pool owns this job and deletes it, so the completion that arrives later cannot rely
        // on it.
        jobs.addJob (new StemJob (plan, identity, [&] (const StemJobOutcome& o) { finished = o; }), true);
        // A .part file in the cache shows that writing has begun; stopped earlier, the job would
        // leave nothing to clean up.
        for (int i = 0; i < 2000 && cache.findChildFiles (juce::File::findFiles, false, "*.part").isEmpty(); ++i)
            juce::Thread::sleep (2);
        ASSERT_FALSE (cache.findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());
        EXPECT_TRUE (jobs.removeAllJobs (true, 5000));
    }
    for (int i = 0; i < 2000 && !finished; ++i) // the completion comes through the message loop
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_TRUE (finished.has_value());
    EXPECT_EQ (finished->result.message, "Bounce cancelled. Nothing was written.");
    EXPECT_TRUE (cache.findChildFiles (juce::File::findFiles, false).isEmpty());
}
} // namespace
