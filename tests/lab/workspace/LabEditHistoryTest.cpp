// The edit history without a window: the revision rule, the redo cut, the entry limit, the view
// settings an undo keeps, and the journal's due time on a clock the test moves by hand.
#include "lab/workspace/history/LabEditHistory.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
struct ManualClock
{
    double now = 1000.0;
    LabEditHistory::Clock clock()
    {
        return [this] { return now; };
    }
};

Project titled (const juce::String& title, juce::int64 revision)
{
    auto project = tktest::makeProject();
    project.title = title;
    project.revision = revision;
    return project;
}
} // namespace

TEST (LabEditHistory, RevisionsRiseAboveEverySeenAndANewEditCutsTheRedoEntries)
{
    ManualClock time;
    LabEditHistory history (time.clock());
    EXPECT_EQ (history.index(), -1);
    EXPECT_FALSE (history.canUndo() || history.canRedo());

    auto project = titled ("opened", 5);
    history.reset (project);
    EXPECT_EQ (history.index(), 0);
    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.journalDueMs(), 0.0) << "opening schedules no journal";

    project.title = "a";
    history.record (project);
    EXPECT_EQ (project.revision, 6);
    project.title = "b";
    history.record (project);
    EXPECT_EQ (project.revision, 7);

    ASSERT_TRUE (history.undo (project));
    EXPECT_EQ (project.title, "a");
    EXPECT_EQ (project.revision, 8) << "a restored entry takes the next revision, not its own";
    ASSERT_TRUE (history.undo (project));
    EXPECT_EQ (project.title, "opened");
    EXPECT_EQ (project.revision, 9);
    EXPECT_FALSE (history.undo (project));
    EXPECT_EQ (project.revision, 9) << "nothing to undo changes nothing";

    ASSERT_TRUE (history.redo (project));
    EXPECT_EQ (project.title, "a");
    EXPECT_EQ (project.revision, 10);
    EXPECT_TRUE (history.canRedo());

    project.title = "c";
    history.record (project);
    EXPECT_EQ (project.revision, 11);
    EXPECT_FALSE (history.canRedo()) << "the redo entry of \"b\" is gone";
    ASSERT_EQ (history.entries().size(), 3u);
    EXPECT_EQ (history.entries().back().title, "c");
    EXPECT_FALSE (history.redo (project));

    // A project brought in with a higher revision than any seen keeps rising from its own.
    project.revision = 40;
    history.record (project);
    EXPECT_EQ (project.revision, 41);

    // A record before any reset starts the history with that project.
    LabEditHistory fresh (time.clock());
    auto loose = titled ("loose", 2);
    fresh.record (loose);
    EXPECT_EQ (loose.revision, 3);
    EXPECT_EQ (fresh.index(), 0);
    EXPECT_EQ (fresh.entries().size(), 1u);
}

TEST (LabEditHistory, TheOldestEntryGoesBeyondTheLimitAndUndoKeepsTheFourViewSettings)
{
    ManualClock time;
    LabEditHistory history (time.clock());
    auto project = titled ("opened", 0);
    history.reset (project);
    for (size_t i = 1; i <= LabEditHistory::entryLimit; ++i)
    {
        project.title = "t" + juce::String ((int) i);
        history.record (project);
    }
    EXPECT_EQ (history.entries().size(), LabEditHistory::entryLimit);
    EXPECT_EQ (history.index(), (int) LabEditHistory::entryLimit - 1);
    EXPECT_EQ (history.entries().front().title, "t1") << "the opened state is out of reach";

    project.uiState.extras.set ("loopEnabled", true);
    project.uiState.extras.set ("rulerMode", "bars");
    project.uiState.extras.set ("gridResolution", "1/16");
    project.uiState.extras.set ("mixDensity", "wide");
    ASSERT_TRUE (history.undo (project));
    EXPECT_EQ (project.title, "t199");
    EXPECT_TRUE ((bool) project.uiState.extras["loopEnabled"]);
    EXPECT_EQ (project.uiState.extras["rulerMode"].toString(), "bars");
    EXPECT_EQ (project.uiState.extras["gridResolution"].toString(), "1/16");
    EXPECT_FALSE (project.uiState.extras.contains ("lowerPanel"));
    EXPECT_FALSE (project.uiState.extras.contains ("mixDensity")) << "other settings come with the entry";

    project.uiState.extras.remove ("rulerMode");
    ASSERT_TRUE (history.redo (project));
    EXPECT_FALSE (project.uiState.extras.contains ("rulerMode")) << "a removed view key stays removed";
}

TEST (LabEditHistory, TheJournalFallsDueOneAndAHalfSecondsAfterTheLastChange)
{
    ManualClock time;
    LabEditHistory history (time.clock());
    auto project = titled ("opened", 1);
    history.reset (project);

    // A burst: every change moves the due time on, so only the last one counts.
    for (int i = 0; i < 10; ++i)
    {
        time.now += 100.0;
        history.record (project);
        EXPECT_EQ (history.journalDueMs(), time.now + 1500.0);
        EXPECT_FALSE (history.takeDueJournal());
    }
    const auto due = history.journalDueMs();
    time.now = due - 1.0;
    EXPECT_FALSE (history.takeDueJournal()) << "not a millisecond early";
    time.now = due;
    EXPECT_TRUE (history.takeDueJournal());
    EXPECT_EQ (history.journalDueMs(), 0.0);
    time.now += 10000.0;
    EXPECT_FALSE (history.takeDueJournal()) << "once per schedule";

    // An undo schedules one too; a save or a restored journal cancels it.
    ASSERT_TRUE (history.undo (project));
    EXPECT_EQ (history.journalDueMs(), time.now + 1500.0);
    history.cancelJournal();
    time.now += 5000.0;
    EXPECT_FALSE (history.takeDueJournal());

    // Two changes within the same second are one journal, due after the second.
    history.record (project);
    time.now += 30.0;
    history.record (project);
    time.now += 1470.0;
    EXPECT_FALSE (history.takeDueJournal());
    time.now += 30.0;
    EXPECT_TRUE (history.takeDueJournal());
}
