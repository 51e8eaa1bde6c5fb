/*
 * Takes renders from a frozen request to a finished file and a status line. prepareRender picks
 * the scope, freezes the project with its snapshot and chooses the target; RenderJob bounces to
 * that target, copies it to an export target if one is set, asks for peaks and hands a
 * RenderOutcome to its completion. The completion of a pooled job arrives through the message
 * loop, so the test has to pump that loop on its own thread.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BounceWriterFixture.h"
#include "base/AtomicFile.h"
#include "base/Sha256OfFile.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderJob.h"
#include "lab/engine/RenderProvenance.h"
#include "support/TestFiles.h"

using namespace tonekiln::lab;
using tonekiln::sha256OfFile;

namespace
{
// Months count from zero here, so the 0 is January. The stamp is fixed so that two calls ask for
// the same name, and in local time because formatted() prints local time.
const juce::Time stamp (2026, 0, 2, 3, 4, 5, 0, true);

// Half a second by default at the 48000 Hz the renders use. The fixture's project stands at
// revision 7, hence the r7 in the expected names and texts.
tktest::MixFixture oneTone (juce::int64 frames = 24000)
{
    tktest::MixFixture fx;
    auto& track = fx.addTrack ("T");
    fx.addClip (track, fx.addSine (frames, 330.0), 0);
    return fx;
}

} // namespace

TEST (RenderJob, FileNamesFollowTitleRevisionScopeAndTime)
{
    tktest::TempFolder dir;
    auto fx = oneTone();
    fx.project.title = "Beat: one/two";

    const auto whole = renderTargetFor (dir.path(), fx.project, RenderScope::wholeProject, stamp);
    EXPECT_EQ (whole.getParentDirectory(), dir.child ("renders"));
    EXPECT_EQ (whole.getFileName(), "Beat onetwo_r7_" + stamp.formatted ("%Y%m%d-%H%M%S") + ".wav");
    tktest::writeText (whole, "taken");
    EXPECT_EQ (renderTargetFor (dir.path(), fx.project, RenderScope::wholeProject, stamp).getFileName(),
               whole.getFileNameWithoutExtension() + "_2.wav");

    EXPECT_TRUE (
        renderTargetFor (dir.path(), fx.project, RenderScope::loop, stamp).getFileName().contains ("_r7_loop_"));
    EXPECT_TRUE (renderTargetFor (dir.path(), fx.project, RenderScope::selection, stamp)
                     .getFileName()
                     .contains ("_r7_selection_"));

    // A title of dots would make a hidden file.
    for (const auto* dots : {".", "..", ".hidden"})
    {
        fx.project.title = dots;
        EXPECT_FALSE (
            renderTargetFor (dir.path(), fx.project, RenderScope::wholeProject, stamp).getFileName().startsWith ("."))
            << dots;
    }
    fx.project.title = "..";
    EXPECT_TRUE (renderTargetFor (dir.path(), fx.project, RenderScope::wholeProject, stamp)
                     .getFileName()
                     .startsWith ("Untitled_r7_"));

    fx.project.title = juce::String::repeatedString ("a", 80);
    EXPECT_TRUE (renderTargetFor (dir.path(), fx.project, RenderScope::loop, stamp)
                     .getFileName()
                     .startsWith (juce::String::repeatedString ("a", 60) + "_r7"));

    // Sixty four-byte characters still give a name the file system takes.
    fx.project.title = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5")), 60);
    // Cutting by characters is not enough: 60 times 4 is 240 bytes, and
    // _r1234567890123_selection_, the 15-character time and .wav add 45, which makes 285.
    fx.project.revision = 1234567890123;
    const auto wide = renderTargetFor (dir.path(), fx.project, RenderScope::selection, stamp);
    // The limit of 255 bytes must also hold for the temporary name of the record beside the
    // render. That suffix takes 33 bytes, so 222 are left for the WAV name and 177 of them for the
    // title, at most 44 of these characters.
    EXPECT_LE (wide.getFileName().getNumBytesAsUTF8() + std::strlen (".provenance.json.0123456789ab.tmp"), 255u);
    EXPECT_TRUE (bounceProject (fx.project, *fx.snapshot(), wide, nullptr).ok);
    EXPECT_TRUE (
        wide.getFileName().endsWith ("_r1234567890123_selection_" + stamp.formatted ("%Y%m%d-%H%M%S") + ".wav"));
}

TEST (RenderJob, PrepareChoosesScopeTailAndStatus)
{
    tktest::TempFolder dir;
    auto fx = oneTone();

    const auto whole = prepareRender (fx.project, false, fx.decodedMedia, dir.path(), stamp);
    EXPECT_EQ (whole.scope, RenderScope::wholeProject);
    EXPECT_FALSE (whole.snapshot->includeTail);
    EXPECT_EQ (whole.startStatus, "Rendering revision 7 offline...");

    fx.project.renderRange = RenderRange{0, 1000};
    const auto loop = prepareRender (fx.project, false, fx.decodedMedia, dir.path(), stamp);
    EXPECT_EQ (loop.scope, RenderScope::loop);
    EXPECT_EQ (loop.startStatus, "Rendering revision 7 (loop range) offline...");

    // The range is the same as for the loop; the flag alone turns it into a selection, whose
    // snapshot also includes the tail.
    const auto selection = prepareRender (fx.project, true, fx.decodedMedia, dir.path(), stamp);
    EXPECT_EQ (selection.scope, RenderScope::selection);
    EXPECT_TRUE (selection.snapshot->includeTail);
    EXPECT_EQ (selection.startStatus, "Rendering revision 7 (selection) offline...");
    EXPECT_EQ (*selection.frozen, fx.project);
}

TEST (RenderJob, PoolJobReportsProgressResultAndPeaksOnTheMessageThread)
{
    tktest::TempFolder dir;
    auto fx = oneTone (48000 * 3);
    auto request = prepareRender (fx.project, false, fx.decodedMedia, dir.path(), stamp);
    const auto exportTarget = dir.child ("out/exported.wav");
    exportTarget.getParentDirectory().createDirectory();

    std::optional<RenderOutcome> outcome;
    bool onMessageThread = false;
    int binsAsked = 0;
    // The pool is told not to own the job, because the test still reads its progress after the
    // run. The test must then delete it, and only once it is out of the pool.
    auto* job = new RenderJob (
        request, exportTarget,
        [&] (const juce::File&, int bins)
        {
            binsAsked = bins;
            return std::vector<float> ((size_t) bins, 0.5f);
        },
        [&] (const RenderOutcome& o)
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            outcome = o;
        });

    {
        juce::ThreadPool pool (1);
        pool.addJob (job, false);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        // This thread is the message thread, so sleeping would block the very call it waits for.
        // The 20 second deadline ends the wait if the completion does not come.
        while (!outcome && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_DOUBLE_EQ (job->getProgress(), 1.0);
        pool.removeAllJobs (true, 5000);
        delete job;
    }

    ASSERT_TRUE (outcome.has_value());
    EXPECT_TRUE (onMessageThread);
    const auto& result = outcome->result;
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.file, request.target);
    EXPECT_EQ (result.frames, 48000 * 3);
    EXPECT_EQ (binsAsked, 40);
    EXPECT_EQ (outcome->peaks.size(), 40u);
    EXPECT_EQ (outcome->exportTarget, exportTarget);
    EXPECT_EQ (sha256OfFile (exportTarget), result.sha256);

    const auto status = renderFinishedStatus (result, exportTarget);
    EXPECT_FALSE (status.warning);
    // 144000 frames at 48000 Hz give 0:03.000. With an export target the text opens with Exported
    // and that file's name, not the render's.
    EXPECT_EQ (status.text, "Exported exported.wav  /  0:03.000  /  peak " + juce::String (peakDbfs (result.peak), 1) +
                                " dBFS  /  r7");
}

TEST (RenderJob, ExportFailuresKeepTheRenderAndNeverReplace)
{
    tktest::TempFolder dir;
    auto fx = oneTone();

    // Two ways for the copy to fail: the target's folder does not exist, or the target already
    // holds someone's file.
    for (const bool appearsMeanwhile : {false, true})
    {
        const auto exportTarget = appearsMeanwhile ? dir.child ("taken.wav") : dir.child ("no/such/folder/x.wav");
        if (appearsMeanwhile)
            tktest::writeText (exportTarget, "theirs");

        RenderJob job (prepareRender (fx.project, false, fx.decodedMedia, dir.path(), juce::Time::getCurrentTime()),
                       exportTarget, {}, {});
        const auto outcome = job.render();
        EXPECT_FALSE (outcome.result.ok);
        EXPECT_EQ (outcome.result.message,
                   "Rendered inside the project, but copying to " + exportTarget.getFullPathName() + " failed.");
        // ok is false because the export failed, yet the finished render stays in the project and
        // file still points to it, so the work is not lost.
        EXPECT_TRUE (outcome.result.file.existsAsFile());
        EXPECT_TRUE (outcome.peaks.empty());
        if (appearsMeanwhile)
        {
            EXPECT_EQ (exportTarget.loadFileAsString(), "theirs");
        }
        EXPECT_EQ (renderFinishedStatus (outcome.result, exportTarget).text, outcome.result.message);
        EXPECT_TRUE (renderFinishedStatus (outcome.result, exportTarget).warning);
    }
}

TEST (RenderJob, AnExportSweepsOnlyItsOwnStaleTemporariesFromTheChosenFolder)
{
    tktest::TempFolder dir;
    const auto source = dir.child ("render.wav");
    tktest::writeText (source, "rendered audio");
    const auto chosen = dir.child ("Exports");
    ASSERT_TRUE (chosen.createDirectory());
    // Twelve hex digits between the target name and .part mark a temporary as the exporter's own;
    // this one has no owner left and must go.
    tktest::writeText (chosen.getChildFile ("e1.wav.0123456789ab.part"), "left by a killed export");
    tktest::writeText (chosen.getChildFile ("e2.wav.part"), "perhaps another program's");
    // A temporary whose TempSibling is still alive belongs to an export in progress, so the sweep
    // must pass over it.
    const tonekiln::TempSibling live (chosen.getChildFile ("e3.wav"), ".part");
    ASSERT_TRUE (live.isValid());

    ASSERT_TRUE (copyFileNoReplace (source, chosen.getChildFile ("e4.wav")));

    juce::StringArray left;
    for (const auto& file : chosen.findChildFiles (juce::File::findFiles, false))
        left.add (file.getFileName());
    left.sort (false);
    juce::StringArray expected{"e2.wav.part", live.file().getFileName(), "e4.wav"};
    expected.sort (false);
    EXPECT_EQ (left, expected);
}

TEST (RenderJob, StoppingThePoolCancelsTheRender)
{
    tktest::TempFolder dir;
    auto fx = oneTone (48000 * 120);
    fx.project.masterInserts.push_back (tktest::MixFixture::effect ("reverb"));
    auto request = prepareRender (fx.project, false, fx.decodedMedia, dir.path(), stamp);

    std::optional<RenderOutcome> outcome;
    auto* job = new RenderJob (request, {}, {}, [&] (const RenderOutcome& o) { outcome = o; });
    {
        juce::ThreadPool pool (1);
        pool.addJob (job, false);
        // Progress above zero shows that the bounce has begun; stopping sooner would test a job
        // still in the queue.
        while (job->getProgress() == 0.0)
            juce::Thread::sleep (1);
        EXPECT_TRUE (pool.removeAllJobs (true, 10000));
        // The job is gone before the message loop runs, so the completion must not depend on it.
        delete job;
    }
    for (int i = 0; i < 2000 && !outcome; ++i) // the completion comes through the message loop
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->result.message, "Bounce cancelled. Nothing was written.");
    EXPECT_TRUE (dir.child ("renders").findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST (RenderJob, StatusTextsAndLabels)
{
    BounceResult loud;
    loud.ok = true;
    loud.file = juce::File ("/tmp/Song_r3_x.wav");
    // 61 seconds and 24 frames: 24 / 48000 is half a millisecond, which rounds up, so the text
    // says 1:01.001.
    loud.frames = 48000 * 61 + 24;
    loud.sampleRate = 48000;
    // 20 * log10 (1.5) is about 3.52, shown as 3.5 dBFS. Above full scale the render still
    // succeeds, but its status warns.
    loud.peak = 1.5f;
    loud.overFullScale = true;
    loud.revision = 3;
    const auto status = renderFinishedStatus (loud, {});
    EXPECT_TRUE (status.warning);
    EXPECT_EQ (status.text,
               "Rendered Song_r3_x.wav  /  1:01.001  /  peak 3.5 dBFS  /  ABOVE FULL SCALE: kept in 32-bit "
               "float, lower gain before integer export  /  r3");

    // Silence has no finite level, so the scale stops at -120; 1e-9 would be -180 and is held at
    // the same floor.
    EXPECT_DOUBLE_EQ (peakDbfs (0.0f), -120.0);
    EXPECT_DOUBLE_EQ (peakDbfs (1e-9f), -120.0);
    EXPECT_NEAR (peakDbfs (0.5f), -6.0206, 1e-4);

    EXPECT_EQ (renderScopeLabel (false, "0:01.000", "0:02.000"), "RENDERS WHOLE\nPROJECT");
    EXPECT_EQ (renderScopeLabel (true, "0:01.000", "0:02.000"),
               "RENDERS LOOP\n0:01.000" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + "0:02.000");
    EXPECT_EQ (renderCardLabel ("Song", 3), "Song  /  render r3");
}
