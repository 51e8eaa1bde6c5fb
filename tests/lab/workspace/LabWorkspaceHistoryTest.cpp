// The LAB edit cycle driven through the workspace: recorded and gesture commits, undo and redo walks
// compared field by field, the revision rule, and when the recovery journal is written.
#include "WorkspaceFixture.h"

#include "lab/model/LabRoot.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
class LabWorkspaceHistory : public WorkspaceTest
{
protected:
    // The id is looked up at the moment of the call, so an index means the position in the chain
    // as it is then, after earlier moves and removals.
    juce::String insertOf (LabWorkspace& workspace, size_t track, size_t index)
    {
        return workspace.getProject().tracks[track].inserts[index].instanceId;
    }
};
} // namespace

TEST_F (LabWorkspaceHistory, aScriptedSequenceUndoesAndRedoesFieldByField)
{
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Hit", "Pad"}, env.root());
    const auto& c = workspace->getChannelCallbacks();
    // The ids are copies and name the same tracks through all edits, undos and redos.
    const auto a = trackId (*workspace, 0), b = trackId (*workspace, 1);

    ChannelEq eq;
    eq.on = true;
    // Band gain is held at 24 dB, so 40 is stored as 24, which is checked once the steps are done.
    eq.bands[1].gainDb = 40.0; // stored clamped

    struct Step
    {
        const char* what;
        // Each action runs only when its turn comes. Insert ids do not exist while the list is
        // being built, so the lambdas look them up inside.
        std::function<void()> run;
        const char* status; // the status line it leaves, or null when it sets none
    };
    // The order matters. After the delay moves to the front, the reverb sits at index 1, so the
    // bypass and the "mix" change hit the reverb, and removing index 0 takes out the delay. The
    // bytes \xc2\xb7 are a middle dot in UTF-8, which is why the comparison goes through fromUTF8.
    const std::vector<Step> steps{
        {"track gain above the top", [&] { c.gainChanged (a, 60.0, true); }, nullptr},
        {"master gain above the top", [&] { c.gainChanged (masterChannelId, 30.0, true); }, nullptr},
        {"pan", [&] { c.panChanged (b, -2.0, true); }, nullptr},
        {"mute", [&] { c.toggleMuteSolo (a, false); }, nullptr},
        {"solo", [&] { c.toggleMuteSolo (b, true); }, nullptr},
        {"add a reverb", [&] { c.addEffect (a, "reverb"); },
         "Added Reverb to TRACK 01 \xc2\xb7 HIT. Ctrl+Z takes it out again."},
        {"add a delay", [&] { c.addEffect (a, "delay"); },
         "Added Delay to TRACK 01 \xc2\xb7 HIT. Ctrl+Z takes it out again."},
        {"move the delay first", [&] { c.moveEffect (insertOf (*workspace, 0, 1), 0); }, nullptr},
        {"bypass the reverb", [&] { c.setEffectBypass (insertOf (*workspace, 0, 1), true); }, nullptr},
        {"a reverb parameter", [&] { c.effectParameterChanged (insertOf (*workspace, 0, 1), "mix", 0.75, true); },
         nullptr},
        {"the channel EQ", [&] { c.channelEqChanged (b, eq, true); }, nullptr},
        {"master effect", [&] { c.addEffect (masterChannelId, "chorus"); },
         "Added Chorus to MASTER. Ctrl+Z takes it out again."},
        {"remove the delay", [&] { c.removeEffect (insertOf (*workspace, 0, 0)); },
         "Removed Delay. Ctrl+Z brings it back with its settings."},
    };

    // Entry 0 is the state before the first step and entry k the state after step k. Thirteen
    // steps thus give fourteen states for the walks below.
    std::vector<Project> expected{workspace->getProject()};
    const auto firstIndex = workspace->getUndoIndex();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto revision = workspace->getProject().revision;
        step.run();
        ASSERT_FALSE (workspace->isStatusWarning()) << workspace->getStatusText();
        if (step.status != nullptr)
        {
            EXPECT_EQ (workspace->getStatusText(), juce::String::fromUTF8 (step.status));
        }
        EXPECT_EQ (workspace->getProject().revision, revision + 1);
        // The new state is not pushed yet, so the size equals the number of steps run so far: 1
        // after the first step.
        EXPECT_EQ (workspace->getUndoIndex(), firstIndex + (int) expected.size());
        // The newest history entry is the state after the edit, not the one before it, so it must
        // equal the live project, revision included.
        EXPECT_TRUE (projectDifferences (workspace->getUndoHistory().back(), workspace->getProject()).isEmpty());
        expected.push_back (workspace->getProject());
    }

    const auto& last = workspace->getProject();
    // Out-of-range values are clamped, not refused: 60 becomes 48 on a track, 30 becomes 12 on the
    // master, and a pan of -2 becomes -1.
    EXPECT_EQ (last.tracks[0].gainDb, 48.0);
    EXPECT_EQ (last.masterGainDb, 12.0);
    EXPECT_EQ (last.tracks[1].pan, -1.0);
    EXPECT_TRUE (last.tracks[0].mute && last.tracks[1].solo);
    EXPECT_EQ (last.tracks[1].channelEq.bands[1].gainDb, 24.0);
    ASSERT_EQ (last.tracks[0].inserts.size(), 1u);
    EXPECT_EQ (last.tracks[0].inserts[0].kind, "reverb");
    EXPECT_TRUE (last.tracks[0].inserts[0].bypass);
    EXPECT_EQ (last.tracks[0].inserts[0].parameterValue ("mix"), 0.75f);

    // Back to the start and forward again: every state returns whole, each under a new revision.
    auto revision = workspace->getProject().revision;
    // The walk starts one state before the last, at index 12, and runs down to 0. The index is
    // signed because it ends at -1, which an unsigned type would wrap to a huge number.
    for (auto i = (int) expected.size() - 2; i >= 0; --i)
    {
        SCOPED_TRACE ("undo to state " + juce::String (i));
        workspace->undo();
        EXPECT_EQ (workspace->getProject().revision, ++revision);
        EXPECT_EQ (workspace->getStatusText(), "Undone  /  revision " + juce::String (revision));
        // The false leaves the revision out of the comparison: the content comes back, but under a
        // new and higher number than the recorded one.
        const auto differences = projectDifferences (workspace->getProject(), expected[(size_t) i], false);
        EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");
    }
    for (size_t i = 1; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("redo to state " + juce::String ((int) i));
        workspace->redo();
        EXPECT_EQ (workspace->getProject().revision, ++revision);
        EXPECT_EQ (workspace->getStatusText(), "Redone  /  revision " + juce::String (revision));
        const auto differences = projectDifferences (workspace->getProject(), expected[i], false);
        EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");
    }
    // A redo at the end of the history is no warning and does not raise the revision; the count of
    // three further down relies on that.
    workspace->redo();
    EXPECT_EQ (workspace->getStatusText(), "Nothing to redo.");
    EXPECT_FALSE (workspace->isStatusWarning());

    // Two undos, then a new edit: the redo entries are gone and the revision keeps rising.
    workspace->undo();
    workspace->undo();
    c.toggleMuteSolo (b, false);
    // Two undos and one edit raise the revision by one each.
    EXPECT_EQ (workspace->getProject().revision, revision + 3);
    EXPECT_FALSE (workspace->canRedo());
    // Two undos from state 13 lead to state 11, which is expected[14 - 3]. The new edit is the
    // last entry, so the one before it must be that state.
    EXPECT_TRUE (projectDifferences (workspace->getUndoHistory()[workspace->getUndoHistory().size() - 2],
                                     expected[expected.size() - 3], false)
                     .isEmpty());
}

TEST_F (LabWorkspaceHistory, aGestureIsOneUndoStepAndRefusalsRecordNothing)
{
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Hit"}, env.root());
    const auto& c = workspace->getChannelCallbacks();
    const auto a = trackId (*workspace, 0);
    const auto entries = workspace->getUndoHistory().size();
    const auto revision = workspace->getProject().revision;

    // A fader drag: every step is heard and shown, only the release is recorded.
    for (int i = 1; i <= 30; ++i)
    {
        // The false marks an intermediate value: the project takes it at once, while the history
        // and the revision stay as they are.
        c.gainChanged (a, -0.5 * i, false);
        EXPECT_EQ (workspace->getProject().tracks[0].gainDb, -0.5 * i);
    }
    EXPECT_EQ (workspace->getUndoHistory().size(), entries);
    EXPECT_EQ (workspace->getProject().revision, revision);
    // The release repeats the last drag value, -0.5 * 30 = -15, and must still be recorded.
    // Skipping it because the live value is unchanged would lose the whole gesture from the
    // history.
    c.gainChanged (a, -15.0, true);
    EXPECT_EQ (workspace->getUndoHistory().size(), entries + 1);
    EXPECT_EQ (workspace->getProject().revision, revision + 1);

    // An EQ drag on a running EQ node stages the values into it; switching the EQ on mid-drag
    // rebuilds the mix (the node appears) but still records nothing.
    ChannelEq eq;
    eq.on = true;
    c.channelEqChanged (a, eq, false);
    // The EQ node is filed under "eq:" and the channel id, while an effect, as further down, is
    // found under its plain instance id.
    ASSERT_NE (workspace->getEffectNodes().find ("eq:" + a), nullptr);
    for (int i = 1; i <= 10; ++i)
    {
        eq.bands[0].gainDb = i;
        c.channelEqChanged (a, eq, false);
        EXPECT_EQ (workspace->getProject().tracks[0].channelEq.bands[0].gainDb, (double) i);
    }
    EXPECT_EQ (workspace->getUndoHistory().size(), entries + 1);
    c.channelEqChanged (a, eq, true);
    EXPECT_EQ (workspace->getUndoHistory().size(), entries + 2);

    // An effect parameter drag goes to the running node; the final report records it.
    c.addEffect (a, "delay");
    const auto delay = workspace->getProject().tracks[0].inserts[0].instanceId;
    ASSERT_NE (workspace->getEffectNodes().find (delay), nullptr);
    for (int i = 1; i <= 10; ++i)
        c.effectParameterChanged (delay, "feedback", 0.05 * i, false);
    EXPECT_EQ (workspace->getUndoHistory().size(), entries + 3);
    EXPECT_FLOAT_EQ (workspace->getProject().tracks[0].inserts[0].parameterValue ("feedback"), 0.5f);
    c.effectParameterChanged (delay, "feedback", 0.5, true);
    EXPECT_EQ (workspace->getUndoHistory().size(), entries + 4);
    // The drag had already moved the live value to 0.5, but undo restores the recorded entry,
    // where the feedback still has the 0.35 it had before the gesture.
    workspace->undo();
    EXPECT_FLOAT_EQ (workspace->getProject().tracks[0].inserts[0].parameterValue ("feedback"), 0.35f)
        << "undo returns to the state before the gesture";

    // Refusals and vanished channels change nothing.
    const auto before = workspace->getProject();
    const auto index = workspace->getUndoIndex();
    c.effectParameterChanged (delay, "no such key", 1.0, true);
    EXPECT_EQ (workspace->getStatusText(), "Unknown effect parameter.");
    EXPECT_TRUE (workspace->isStatusWarning());
    // A well-formed id that belongs to no insert, so the lookup is what refuses it.
    c.moveEffect ("00000000-0000-4000-8000-000000000000", 0);
    EXPECT_EQ (workspace->getStatusText(), "That effect no longer exists.");
    // The slots are filled directly in the project, past the history, so neither the revision nor
    // the undo index moves. They must be cleared again before the comparison with the earlier
    // copy.
    for (int i = 0; i < 8; ++i)
        live (*workspace).masterInserts.push_back (workspace->getProject().tracks[0].inserts[0]);
    c.addEffect (masterChannelId, "reverb");
    EXPECT_EQ (workspace->getStatusText(), "A channel holds at most 8 effects.");
    live (*workspace).masterInserts.clear();
    // A channel that no longer exists is passed over. The comparison after these calls includes
    // the revision, so even an empty commit would show.
    c.gainChanged ("gone", 3.0, true);
    c.panChanged ("gone", 0.5, true);
    c.toggleMuteSolo ("gone", true);
    c.channelEqChanged ("gone", eq, true);
    c.removeEffect ("gone");
    EXPECT_TRUE (projectDifferences (workspace->getProject(), before).isEmpty());
    EXPECT_EQ (workspace->getUndoIndex(), index);
}

TEST_F (LabWorkspaceHistory, undoKeepsTheFourViewSettingsAndRedoComesBackTwoAbove)
{
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Hit"}, env.root());
    const auto a = trackId (*workspace, 0);
    // The selection is made before the first pan and cleared before the second, so the two
    // recorded states differ in selection as well as in pan.
    workspace->selectClip (workspace->getProject().tracks[0].clips[0].clipId);
    workspace->getChannelCallbacks().panChanged (a, 0.25, true);
    workspace->selectClip ({});
    workspace->getChannelCallbacks().panChanged (a, 0.5, true);

    // These keys are set after the last commit, so no recorded state holds them. Whatever survives
    // the undo was carried over from the live project. The reference is used only up to that undo.
    auto& view = live (*workspace).uiState;
    view.extras.set ("loopEnabled", true);
    view.extras.set ("rulerMode", "bars");
    view.extras.set ("gridResolution", "1/16");
    view.extras.set ("lowerPanel", "hidden");
    // This key is not among the four carried over and shows that undo does not simply keep all
    // view settings.
    view.extras.set ("mixDensity", "wide");
    const auto highest = workspace->getProject().revision;

    workspace->undo();
    const auto& restored = workspace->getProject().uiState;
    EXPECT_TRUE ((bool) restored.extras["loopEnabled"]);
    EXPECT_EQ (restored.extras["rulerMode"].toString(), "bars");
    EXPECT_EQ (restored.extras["gridResolution"].toString(), "1/16");
    EXPECT_EQ (restored.extras["lowerPanel"].toString(), "hidden");
    EXPECT_FALSE (restored.extras.contains ("mixDensity")) << "the mixer density comes back with the entry";
    EXPECT_EQ (restored.selectedClipIds.size(), 1) << "so does the selection";
    EXPECT_EQ (workspace->getProject().tracks[0].pan, 0.25);

    workspace->redo();
    // The undo takes one new revision and the redo another, so the redone state does not get its
    // old number back.
    EXPECT_EQ (workspace->getProject().revision, highest + 2);
    EXPECT_EQ (workspace->getProject().tracks[0].pan, 0.5);
    EXPECT_TRUE (workspace->getProject().uiState.selectedClipIds.isEmpty());

    // Removing a view key and undoing leaves it removed.
    live (*workspace).uiState.extras.remove ("rulerMode");
    workspace->undo();
    EXPECT_FALSE (workspace->getProject().uiState.extras.contains ("rulerMode"));
}

TEST_F (LabWorkspaceHistory, theJournalFollowsTheLastCommitByOneAndAHalfSeconds)
{
    // Declared before the workspace, because the clock set below holds a reference to it and must
    // not outlive it.
    double now = 1000.0; // the history's clock, moved by the test
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Hit"}, env.root()); // the project now has a folder
    const auto journal = labRootFolder().getChildFile ("recovery/" + workspace->getProject().projectId + ".json");
    // The journal of the import has to be written and deleted first, or it could be mistaken for
    // the one from the edits. This wait also needs the real clock, so the test's clock is set only
    // afterwards.
    ASSERT_TRUE (pumpUntil ([&] { return journal.existsAsFile(); }, 5000)) << "the import was a recorded commit";
    ASSERT_TRUE (journal.deleteFile());
    workspace->getEditHistory().setClock ([&now] { return now; });
    const auto a = trackId (*workspace, 0);

    // A burst of edits: the journal falls due 1.5 s after the last one; the timer writes it then.
    for (int i = 0; i < 10; ++i)
    {
        // The edits are 100 ms apart, well within the 1500 ms, so each one pushes the due time
        // back. The last is made at 2000 and leaves it at 3500.
        now += 100.0;
        workspace->getChannelCallbacks().panChanged (a, 0.1 * i, true);
        EXPECT_EQ (workspace->getJournalDueMs(), now + 1500.0);
    }
    EXPECT_FALSE (journal.existsAsFile());
    // The clock jumps to the due time, but the file appears only when the timer fires, hence the
    // pumping.
    now = workspace->getJournalDueMs();
    ASSERT_TRUE (pumpUntil ([&] { return journal.existsAsFile(); }, 3000));
    // A due time of 0 means that no journal is pending.
    EXPECT_EQ (workspace->getJournalDueMs(), 0.0);
    auto restored = listRecoveryJournals (labRootFolder());
    // Ten edits leave a single journal, and it holds the last state of the burst, with the pan at
    // 0.9.
    ASSERT_EQ (restored.size(), 1u);
    const auto differences = projectDifferences (restored[0].project, asReadBack (workspace->getProject()));
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");

    // A save clears the due time; a project without a folder never gets a journal.
    workspace->getChannelCallbacks().panChanged (a, -0.5, true);
    // Saving does two things here: it cancels the journal the edit had made due and removes the
    // file left from the burst.
    workspace->saveProject();
    EXPECT_EQ (workspace->getJournalDueMs(), 0.0);
    EXPECT_FALSE (journal.existsAsFile());
    workspace->newProject ("Loose");
    // The commit sets a due time even without a project folder. The missing folder matters only
    // when the time comes: it is cleared and nothing is written.
    workspace->getChannelCallbacks().gainChanged (masterChannelId, -3.0, true);
    EXPECT_GT (workspace->getJournalDueMs(), 0.0);
    now += 1500.0;
    EXPECT_TRUE (pumpUntil ([&] { return workspace->getJournalDueMs() == 0.0; }, 3000));
    // The new project has an id of its own, so the whole recovery folder is checked and not just
    // the earlier file name.
    EXPECT_TRUE (labRootFolder().getChildFile ("recovery").findChildFiles (juce::File::findFiles, false).isEmpty());
}
