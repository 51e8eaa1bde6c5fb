/*
 * Checks bouncing chosen clips to a new WAV file, from the project copy to the finished render.
 * copyProjectForRender cuts the project down to the chosen clips and their span,
 * prepareBounceInPlace turns that copy into a request with a snapshot and a free file name, or
 * refuses with a warning, and runBounceInPlace renders the request. The tests share a fixture with
 * a small project and a temporary folder, and the last one stops a render from another thread.
 */
#include "lab/engine/BounceInPlace.h"
#include "MixTestProject.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace tonekiln::lab;
using namespace tktest;

// Clips run from 1000 to 5000 on track 0, and from 3000 to 9000 and 12000 to 14000 on track 1. The
// mute, solo, master gain and revision are there to be cleared, kept or put into the file name.
struct BounceInPlace : ::testing::Test
{
    TempFolder temp;
    MixTestProject p;
    juce::String first, second, third;

    BounceInPlace()
    {
        p.addTrack (-2.0, 0.5).mute = true;
        p.addTrack().solo = true;
        const auto tone = p.addMedia ({sineSamples (20000, 440.0, 48000.0)});
        first = p.addClip (0, tone, 1000, 4000).clipId;
        second = p.addClip (1, tone, 3000, 6000).clipId;
        third = p.addClip (1, tone, 12000, 2000).clipId;
        p.project.masterGainDb = -6.0;
        p.project.revision = 12;
    }
};

TEST_F (BounceInPlace, CopyKeepsTheChosenClipsAndTheirSpan)
{
    // The unknown id is ignored. The span runs from the earliest start, 1000, to the latest end,
    // 9000. Mute and solo are dropped so that chosen clips sound whatever the mixer says, while
    // the track gain stays.
    const auto copy = copyProjectForRender (p.project, {first, second, "nope"}, false);
    ASSERT_EQ (copy.tracks.size(), 2u);
    EXPECT_EQ (copy.tracks[0].clips.size(), 1u);
    EXPECT_EQ (copy.tracks[1].clips.size(), 1u);
    EXPECT_FALSE (copy.tracks[0].mute);
    EXPECT_FALSE (copy.tracks[1].solo);
    EXPECT_EQ (copy.tracks[0].gainDb, -2.0);
    ASSERT_TRUE (copy.renderRange.has_value());
    EXPECT_EQ (copy.renderRange->startFrame, 1000);
    EXPECT_EQ (copy.renderRange->endFrame, 9000);
    EXPECT_EQ (copy.masterGainDb, 0.0);

    const auto withMaster = copyProjectForRender (p.project, {third}, true);
    ASSERT_EQ (withMaster.tracks.size(), 1u);
    EXPECT_EQ (withMaster.masterGainDb, -6.0);
    EXPECT_EQ (withMaster.renderRange->startFrame, 12000);

    // With nothing chosen there is no span, and preparing is refused without a warning text.
    const auto none = copyProjectForRender (p.project, {"nope"}, false);
    EXPECT_TRUE (none.tracks.empty());
    EXPECT_FALSE (none.renderRange.has_value());
    EXPECT_FALSE (prepareBounceInPlace (p.project, none, "Selection bounce", {}, temp.path(), p.media).ready);
    EXPECT_TRUE (
        prepareBounceInPlace (p.project, none, "Selection bounce", {}, temp.path(), p.media).warning.isEmpty());
}

TEST_F (BounceInPlace, BounceRendersTheSpanOfMutedClipsIntoAFreeName)
{
    const auto copy = copyProjectForRender (p.project, {first, second}, false);
    // JUCE counts months from 0, so this is 2 January 2026. A fixed time makes the file name
    // predictable.
    const auto now = juce::Time (2026, 0, 2, 3, 4, 5);
    auto plan = prepareBounceInPlace (p.project, copy, "Bass: bounce", {"track-0"}, temp.path(), p.media, now);
    ASSERT_TRUE (plan.ready);
    EXPECT_TRUE (plan.request.snapshot->includeTail);
    EXPECT_EQ (plan.request.startFrame, 1000);
    EXPECT_EQ (plan.request.target.getFileName(),
               juce::File::createLegalFileName ("Bass: bounce") + "_r12_20260102-030405.wav");
    EXPECT_EQ (bounceInPlaceStatus ("Bass bounce"), "Bouncing bass bounce in place...");

    const auto result = runBounceInPlace (plan.request, nullptr);
    ASSERT_TRUE (result.ok) << result.message;
    // 9000 - 1000 frames: the length is that of the span.
    EXPECT_EQ (result.frames, 8000);
    EXPECT_GT (result.peak, 0.3f);

    // Same label, revision and time, but the first bounce has now written its file, so the name
    // gets a number.
    const auto again = prepareBounceInPlace (p.project, copy, "Bass: bounce", {}, temp.path(), p.media, now);
    EXPECT_EQ (again.request.target.getFileName(), plan.request.target.getFileNameWithoutExtension() + "_2.wav");

    // Pans follow the rule of the live mix: an EQ on its master makes that an effects build.
    EXPECT_FALSE (plan.request.snapshot->usesEffectNodes);
    // The EQ goes on the project and not on the copy, which shows that the live project decides
    // the build.
    auto withEq = p.project;
    withEq.masterEq.on = true;
    EXPECT_TRUE (
        prepareBounceInPlace (withEq, copy, "x", {}, temp.path(), p.media, now).request.snapshot->usesEffectNodes);

    // A hash that matches no media in the pool.
    auto missing = copy;
    missing.tracks[0].clips[0].assetSha256 = juce::String::repeatedString ("f", 64);
    const auto refused = prepareBounceInPlace (p.project, missing, "x", {}, temp.path(), p.media, now);
    EXPECT_FALSE (refused.ready);
    EXPECT_EQ (refused.warning, "Some selected clips have missing media. Locate or remove them first.");
}
TEST_F (BounceInPlace, ALabelOfLongCharactersStillLeavesRoomForTheTemporaries)
{
    // Sixty bells of four bytes each: the name is cut so that the record's temporary
    // ("<name>.provenance.json.<12 hex>.tmp") fits the 255-byte limit.
    const auto label = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x94\x94")), 60);
    const auto copy = copyProjectForRender (p.project, {first}, false);
    const auto now = juce::Time (2026, 0, 2, 3, 4, 5);
    const auto plan = prepareBounceInPlace (p.project, copy, label, {}, temp.path(), p.media, now);
    ASSERT_TRUE (plan.ready);
    // Uncut, 240 bytes of label and 24 of suffix would make 264. The temporary adds 33 bytes (17 +
    // 12 + 4), and with 6 more in reserve the name itself may take 216.
    const auto name = plan.request.target.getFileName();
    EXPECT_TRUE (name.endsWith ("_r12_20260102-030405.wav"));
    EXPECT_LE (name.getNumBytesAsUTF8() + 33 + 6, 255u);

    const auto result = runBounceInPlace (plan.request, nullptr);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (result.provenance.existsAsFile());
}

TEST_F (BounceInPlace, StoppingThePoolMidRenderLeavesNoPartialFile)
{
    // A job as the workspace queues it, its bounce stopped by the pool's shouldExit.
    struct Job : juce::ThreadPoolJob
    {
        explicit Job (BounceInPlaceRequest r) : juce::ThreadPoolJob ("bounce in place"), request (std::move (r)) {}
        JobStatus runJob() override
        {
            BounceControl control;
            control.shouldStop = [this] { return shouldExit(); };
            control.progress = &progress;
            result = runBounceInPlace (request, control);
            return jobHasFinished;
        }
        BounceInPlaceRequest request;
        std::atomic<double> progress{0.0};
        BounceResult result;
    };

    // Two minutes of sine keep the render busy long enough to be stopped part way. The new clip is
    // added last on track 1, hence back() below.
    p.addClip (1, p.addMedia ({sineSamples (48000 * 120, 220.0, 48000.0)}), 0, 48000 * 120);
    const auto copy = copyProjectForRender (p.project, {p.project.tracks[1].clips.back().clipId}, false);
    auto plan = prepareBounceInPlace (p.project, copy, "Long bounce", {}, temp.path(), p.media);
    ASSERT_TRUE (plan.ready);

    // The job lives outside the pool's scope, and addJob gets false so that the pool does not
    // delete it. Its result is read only after the pool and its thread are gone.
    Job job (plan.request);
    {
        juce::ThreadPool pool (1);
        pool.addJob (&job, false);
        // Waits until the render reports progress; stopping earlier could remove the job before it
        // ran.
        while (job.progress.load() == 0.0)
            juce::Thread::sleep (1);
        // Passing true signals the running job, whose shouldStop then sees shouldExit; it has 5 s
        // to return.
        EXPECT_TRUE (pool.removeAllJobs (true, 5000));
    }
    EXPECT_EQ (job.result.message, "Bounce cancelled. Nothing was written.");
    EXPECT_TRUE (temp.child ("renders").findChildFiles (juce::File::findFiles, false).isEmpty());
}
} // namespace
