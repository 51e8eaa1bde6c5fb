// Unsaved LAB edits survive the program's end: a process killed after an edit, and a workspace closed
// before the journal fell due, both leave a journal that the next start offers to restore.
#include "WorkspaceFixture.h"

#include "lab/model/LabRoot.h"
#include "lab/model/ProjectFile.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** Where the killed child tells the parent what it had: its project, and that it is ready to die. */
juce::File childExpectedFile()
{
    return labRootFolder().getSiblingFile ("child-project.json");
}

juce::File childReadyFile()
{
    return labRootFolder().getSiblingFile ("child-ready");
}

class LabWorkspaceRecovery : public WorkspaceTest
{
public:
    /** The edits both tests make on the reopened project. */
    static void edit (LabWorkspace& workspace)
    {
        const auto& c = workspace.getChannelCallbacks();
        live (workspace).title = "Edited";
        c.gainChanged (masterChannelId, -6.0, true);
        c.addEffect (trackId (workspace, 0), "reverb");
        c.toggleMuteSolo (trackId (workspace, 0), true);
    }

protected:
    /** A saved project with a track, named by the LAB state so that the next start reopens it. */
    void saveAProject()
    {
        auto workspace = makeWorkspace();
        addTracks (*workspace, {"Hit"}, env.root());
        workspace->saveProject();
        ASSERT_FALSE (workspace->isStatusWarning()) << workspace->getStatusText();
    }

    /** The start after the crash: the prompt is offered, and Restore brings the journal's project back. */
    void restoreAtTheNextStart (const Project& expected)
    {
        auto workspace = std::make_unique<LabWorkspace> (devices);
        juce::Button* restore = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (restore = findButtonOnDesktop ("Restore")) != nullptr; }, 10000))
            << "no restore prompt";
        restore->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return workspace->isProjectDirty(); }, 10000));
        const auto differences = projectDifferences (workspace->getProject(), expected);
        EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");
        EXPECT_EQ (workspace->getJournalDueMs(), 0.0);
        EXPECT_EQ (workspace->getUndoHistory().size(), 1u);
    }
};
} // namespace

// The body of the child process that the next test kills; it runs only as that child, in the world
// (the LAB root) of the test that starts it.
TEST (LabWorkspaceRecoveryChild, DISABLED_editsAndWaitsToBeKilled)
{
    juce::AudioDeviceManager devices;
    LabWorkspace workspace (devices);
    ASSERT_TRUE (flushMessages());
    ASSERT_EQ (workspace.getProject().tracks.size(), 1u) << "the saved project is reopened";
    LabWorkspaceRecovery::edit (workspace);
    const auto journal = labRootFolder().getChildFile ("recovery/" + workspace.getProject().projectId + ".json");
    ASSERT_TRUE (pumpUntil ([&] { return journal.existsAsFile(); }, 10000));
    ASSERT_TRUE (childExpectedFile().replaceWithText (projectToJsonText (workspace.getProject())));
    ASSERT_TRUE (childReadyFile().create().wasOk());
    pump (60000);
    FAIL() << "the parent did not kill this process";
}

TEST_F (LabWorkspaceRecovery, aProcessKilledAfterAnEditOffersItsChangesAtTheNextStart)
{
    saveAProject();
    juce::ChildProcess child;
    ASSERT_TRUE (startChildTest (child, "LabWorkspaceRecoveryChild.DISABLED_editsAndWaitsToBeKilled"));
    const auto until = juce::Time::getMillisecondCounter() + 30000;
    while (!childReadyFile().existsAsFile() && child.isRunning() && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (20);
    ASSERT_TRUE (childReadyFile().existsAsFile()) << "the child did not get to its edit";
    ASSERT_TRUE (child.kill());
    child.waitForProcessToFinish (10000);

    juce::var document;
    ASSERT_TRUE (parseProjectJson (childExpectedFile().loadFileAsString(), document).wasOk());
    Project expected;
    juce::String error;
    ASSERT_TRUE (projectFromJson (document, expected, error)) << error;
    EXPECT_EQ (expected.title, "Edited");
    restoreAtTheNextStart (expected);
}

TEST_F (LabWorkspaceRecovery, closingBeforeTheJournalFellDueStillWritesIt)
{
    saveAProject();
    Project expected;
    {
        auto workspace = makeWorkspace();
        edit (*workspace);
        EXPECT_GT (workspace->getJournalDueMs(), 0.0) << "a journal is due";
        EXPECT_FALSE (labRootFolder().getChildFile ("recovery/" + workspace->getProject().projectId + ".json").exists())
            << "and not written yet";
        expected = asReadBack (workspace->getProject());
    }
    restoreAtTheNextStart (expected);
}

TEST_F (LabWorkspaceRecovery, discardAtTheNextStartKeepsTheSavedProject)
{
    saveAProject();
    {
        auto workspace = makeWorkspace();
        edit (*workspace);
    }
    auto workspace = std::make_unique<LabWorkspace> (devices);
    juce::Button* discard = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (discard = findButtonOnDesktop ("Discard")) != nullptr; }, 10000));
    discard->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getStatusText().startsWith ("Unsaved changes discarded"); }));
    EXPECT_EQ (workspace->getProject().title, "Untitled") << "the saved title";
    EXPECT_TRUE (listRecoveryJournals (labRootFolder()).empty());
}
