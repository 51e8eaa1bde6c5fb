// Background LAB jobs and the project they were started for: a result that comes back after the
// project was replaced changes nothing. Each job is held behind a gate on the one pool thread until
// the test has replaced the project, so no timing decides the outcome.
#include "WorkspaceFixture.h"

#include "lab/model/LabRoot.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** A job at the head of the workspace's pool that holds every job queued after it until opened. */
class PoolGate
{
public:
    explicit PoolGate (juce::ThreadPool& pool)
    {
        pool.addJob (
            [this]
            {
                while (!open.wait (20))
                    if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob(); job != nullptr && job->shouldExit())
                        return;
            });
    }

    void release() { open.signal(); }

private:
    juce::WaitableEvent open{true};
};

class LabWorkspaceJobs : public WorkspaceTest
{
protected:
    /** A saved project with one track whose media is on disk; the LAB state no longer names it. */
    juce::File savedProjectWithMedia()
    {
        auto workspace = makeWorkspace();
        addTracks (*workspace, {"Hit"}, env.root());
        workspace->saveProject();
        EXPECT_FALSE (workspace->isStatusWarning()) << workspace->getStatusText();
        const auto folder = workspace->getProjectFolder();
        workspace.reset();
        labRootFolder().getChildFile ("lab-state.json").deleteFile();
        return folder;
    }

    /** Lets the gated jobs run, then delivers everything they posted. */
    static void finishJobs (LabWorkspace& workspace, PoolGate& gate)
    {
        gate.release();
        workspace.waitForJobs (20000);
        ASSERT_EQ (workspace.getJobPool().getNumJobs(), 0);
        ASSERT_TRUE (flushMessages());
    }
};
} // namespace

TEST_F (LabWorkspaceJobs, decodesFinishingAfterTheProjectWasReplacedChangeNothing)
{
    const auto folder = savedProjectWithMedia();
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE (replace ? "replaced while decoding" : "kept while decoding");
        labRootFolder().getChildFile ("lab-state.json").deleteFile();
        auto workspace = makeWorkspace();
        ASSERT_EQ (workspace->getProject().title, "Untitled");
        PoolGate gate (workspace->getJobPool());
        ASSERT_TRUE (workspace->openProject (folder, true));
        ASSERT_EQ (workspace->getJobPool().getNumJobs(), 2) << "the gate and one decode";
        if (replace)
            workspace->newProject ("Other");
        const auto before = workspace->getProject();
        const auto status = workspace->getStatusText();

        finishJobs (*workspace, gate);
        if (replace)
        {
            EXPECT_TRUE (workspace->getDecodedMedia().empty());
            EXPECT_TRUE (workspace->getMediaStatus().empty());
            EXPECT_TRUE (projectDifferences (workspace->getProject(), before).isEmpty());
            EXPECT_EQ (workspace->getStatusText(), status);
        }
        else
        {
            EXPECT_EQ (workspace->getDecodedMedia().size(), 1u);
            EXPECT_TRUE (workspace->getStatusText().endsWith ("all media verified")) << workspace->getStatusText();
        }
    }
}

TEST_F (LabWorkspaceJobs, importsFinishingAfterTheProjectWasReplacedChangeNothing)
{
    const auto wav = env.root().getChildFile ("in/Late.wav");
    writeSineWav (wav, 2, 0.5);
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE (replace ? "replaced while importing" : "kept while importing");
        auto workspace = makeWorkspace();
        PoolGate gate (workspace->getJobPool());
        workspace->addSourcesByKey ({wav.getFullPathName()}, {}, 0);
        ASSERT_EQ (workspace->getStatusText(), "Adding 1 sound...");
        if (replace)
            workspace->newProject ("Other");
        const auto before = workspace->getProject();

        finishJobs (*workspace, gate);
        if (replace)
        {
            EXPECT_TRUE (projectDifferences (workspace->getProject(), before).isEmpty());
            EXPECT_TRUE (workspace->getDecodedMedia().empty());
            EXPECT_EQ (workspace->getUndoHistory().size(), 1u);
            EXPECT_FALSE (workspace->isProjectDirty());
        }
        else
        {
            ASSERT_EQ (workspace->getProject().tracks.size(), 1u);
            EXPECT_EQ (workspace->getProject().tracks[0].name, "Late");
        }
    }
}

TEST_F (LabWorkspaceJobs, teardownStopsWaitingJobsAndDropsTheirResults)
{
    const auto wav = env.root().getChildFile ("in/Late.wav");
    writeSineWav (wav, 2, 0.5);
    auto workspace = makeWorkspace();
    PoolGate gate (workspace->getJobPool());
    workspace->addSourcesByKey ({wav.getFullPathName()}, {}, 0);
    workspace.reset(); // the gate sees the stop; the queued import never runs
    EXPECT_TRUE (flushMessages());
}
