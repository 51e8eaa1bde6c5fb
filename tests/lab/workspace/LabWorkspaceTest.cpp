// The LAB workspace as the Workbench uses it: the edit history and its texts, saving and reopening,
// adding sounds, LAB generation texts and the bounce to the Library.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/ProjectStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
// Runs the message loop on the test's own thread for the given time. Results posted from the job
// pool and other deferred calls are delivered only while this loop runs, so a plain sleep would
// never let them arrive.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Checks the condition before the first pump, so one that already holds returns at once, and
// otherwise runs the loop in slices of 10 ms until it holds or the time is up.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        pump (10);
    // Asked once more after the loop, so a condition that came true during the last slice still
    // counts as success.
    return condition();
}

// Writes a 16-bit stereo file and creates its parent folder first. The ASSERT inside returns from
// this helper only; the calling test goes on and would fail later at its own checks.
void writeWav (const juce::File& file, double seconds, int rate = 44100)
{
    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // Once made, the writer owns the stream and deletes it, so the unique_ptr has to let go here
    // or the stream would be deleted twice. Coming after the ASSERT, this leaves the stream with
    // its first owner when no writer could be made.
    stream.release();
    juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
    // The channels differ on purpose of content: a sine of peak 0.3 on the left and a constant 0.2
    // on the right. At the default rate 0.5 s gives 22050 frames.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * (float) std::sin (i * 0.05)), buffer.setSample (1, i, 0.2f);
    // The writer is destroyed when the function returns, which completes the WAV header and closes
    // the file, so callers may read it straight away.
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Every workspace made within one test shares the same temporary lab root and device manager. A
// second make() therefore starts from whatever the first one saved, which the reopening test
// relies on. Each test gets a new fixture object and so a new folder.
class LabWorkspaceTest : public ::testing::Test
{
protected:
    /** A fresh workspace; the deferred restore prompt finds no journal. */
    std::unique_ptr<LabWorkspace> make()
    {
        auto workspace = std::make_unique<LabWorkspace> (devices);
        // Lets the deferred startup work run now, so that it cannot change the status text in the
        // middle of a test.
        pump (50);
        return workspace;
    }

    /** A recorded edit: renames the project. */
    static void edit (LabWorkspace& workspace, const juce::String& title)
    {
        // Writes to the live project through the const accessor. The change becomes a history
        // entry, with a new revision, only through the commitEdit that follows; the view settings
        // test changes the project without it and sees undo drop the change.
        const_cast<Project&> (workspace.getProject()).title = title;
        workspace.commitEdit (true);
    }

    tktest::TempFolder folder;
    // Declared after the folder because its initialiser needs the path. Members are destroyed in
    // reverse, so the variable's scope ends before the folder goes.
    tktest::ScopedEnv labRoot{"TK_LAB_ROOT", folder.child ("lab").getFullPathName()};
    juce::AudioDeviceManager devices;
};
} // namespace

// The starting state is itself the first history entry, at index 0. One entry therefore means that
// there is nothing to undo, and trying it gives a plain status text, not a warning.
TEST_F (LabWorkspaceTest, startsWithAnUntitledProjectAndOneHistoryEntry)
{
    auto workspace = make();
    EXPECT_EQ (workspace->getProject().title, "Untitled");
    EXPECT_EQ (workspace->getProject().projectSampleRate, 44100);
    EXPECT_EQ (workspace->getProjectFolder(), juce::File());
    EXPECT_EQ (workspace->getUndoHistory().size(), 1u);
    EXPECT_EQ (workspace->getUndoIndex(), 0);
    EXPECT_FALSE (workspace->canRedo());
    workspace->undo();
    EXPECT_EQ (workspace->getStatusText(), "Nothing to undo.");
    EXPECT_FALSE (workspace->isStatusWarning());
}

// The starting entry and 201 edits make 202 copies. The limit of 200 drops the two oldest,
// "Untitled" and "t1", so "t2" is at the front and the current index is 199.
TEST_F (LabWorkspaceTest, historyKeepsTwoHundredCopiesAndRevisionsNeverRepeat)
{
    auto workspace = make();
    for (int i = 1; i <= 201; ++i)
        edit (*workspace, "t" + juce::String (i));
    EXPECT_EQ (workspace->getUndoHistory().size(), 200u);
    EXPECT_EQ (workspace->getUndoIndex(), 199);
    EXPECT_EQ (workspace->getUndoHistory().front().title, "t2");
    // 199 steps lead from index 199 down to 0; the next undo finds no older entry and leaves the
    // project alone.
    for (int i = 0; i < 199; ++i)
        workspace->undo();
    EXPECT_EQ (workspace->getProject().title, "t2");
    workspace->undo();
    EXPECT_EQ (workspace->getStatusText(), "Nothing to undo.");

    auto fresh = make();
    edit (*fresh, "a"); // revision 1
    edit (*fresh, "b"); // revision 2
    fresh->undo();
    EXPECT_EQ (fresh->getProject().title, "a");
    // Undo brings back the contents of "a" but not its revision 1: it takes the next unused
    // number, so one revision never stands for two different states.
    EXPECT_EQ (fresh->getProject().revision, 3);
    EXPECT_EQ (fresh->getStatusText(), "Undone  /  revision 3");
    fresh->redo();
    EXPECT_EQ (fresh->getProject().title, "b");
    EXPECT_EQ (fresh->getStatusText(), "Redone  /  revision 4");
    // This undo takes revision 5, so the edit to "c" gets 6. The edit also drops "b", which leaves
    // nothing to redo.
    fresh->undo();
    edit (*fresh, "c");
    EXPECT_EQ (fresh->getProject().revision, 6);
    EXPECT_FALSE (fresh->canRedo()) << "a new edit cuts the redo entries";
    fresh->redo();
    EXPECT_EQ (fresh->getStatusText(), "Nothing to redo.");
}

TEST_F (LabWorkspaceTest, undoLeavesTheFourViewSettingsAsTheyAre)
{
    auto workspace = make();
    edit (*workspace, "before");
    // These changes go straight into the live project with no commitEdit, so no history entry
    // holds them. What is still there after the undo can only have been carried over from the live
    // state.
    auto& live = const_cast<Project&> (workspace->getProject());
    live.uiState.extras.set ("rulerMode", "bars");
    live.uiState.extras.set ("mixDensity", "wide");
    live.uiState.selectedClipIds = {"x"};
    workspace->undo();
    EXPECT_EQ (workspace->getProject().uiState.extras["rulerMode"].toString(), "bars");
    EXPECT_FALSE (workspace->getProject().uiState.extras.contains ("mixDensity")) << "other keys come back";
    EXPECT_TRUE (workspace->getProject().uiState.selectedClipIds.isEmpty());
}

// handleKey returns whether the workspace took the key. Ctrl+Z undoes, and Ctrl+Shift+Z and Ctrl+Y
// both redo; Shift+Space is taken, while Alt+Space is reported as not handled.
TEST_F (LabWorkspaceTest, keysForTheHistoryAndTheTransport)
{
    auto workspace = make();
    edit (*workspace, "a");
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    EXPECT_TRUE (workspace->handleKey (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_EQ (workspace->getProject().title, "Untitled");
    EXPECT_TRUE (workspace->handleKey (juce::KeyPress ('Z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (workspace->getProject().title, "a");
    workspace->undo();
    EXPECT_TRUE (workspace->handleKey (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_EQ (workspace->getProject().title, "a");
    EXPECT_TRUE (
        workspace->handleKey (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (workspace->handleKey (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0)));
}

TEST_F (LabWorkspaceTest, savingWritesTheProjectAndTheLabStateThatTheNextStartReopens)
{
    juce::String savedFolder;
    {
        // The inner scope destroys this workspace before the state file is read and a second one
        // starts, so the reopened project can only come from disk.
        auto workspace = make();
        edit (*workspace, "Door slam");
        workspace->saveProject();
        ASSERT_FALSE (workspace->isStatusWarning()) << workspace->getStatusText();
        savedFolder = workspace->getProjectFolder().getFullPathName();
        EXPECT_EQ (workspace->getStatusText(),
                   "Saved " + workspace->getProjectFolder().getFileName() + "  /  revision 1");
        EXPECT_FALSE (workspace->isProjectDirty());
        workspace->saveProject();
        EXPECT_TRUE (workspace->getStatusText().endsWith ("  /  revision 1")) << "saving never raises the revision";
    }
    // Compares the whole text: CRLF line ends, two spaces of indent, the schema before the
    // project, and no line end after the closing brace.
    const auto state = folder.child ("lab/lab-state.json").loadFileAsString();
    EXPECT_EQ (state,
               "{\r\n  \"schema\": \"tonekiln.lab_state.v1\",\r\n  \"lastProject\": \"" + savedFolder + "\"\r\n}");

    auto reopened = make();
    EXPECT_EQ (reopened->getProject().title, "Door slam");
    EXPECT_EQ (reopened->getProjectFolder().getFullPathName(), savedFolder);
    EXPECT_TRUE (reopened->getStatusText().startsWith ("Opened ")) << reopened->getStatusText();

    // With this state file the next start falls back to an untitled project and an empty status
    // text, with no message about the path it did not open.
    tktest::writeText (folder.child ("lab/lab-state.json"), R"({"schema":"other","lastProject":"relative/x.tkiln"})");
    auto untitled = make();
    EXPECT_EQ (untitled->getProject().title, "Untitled") << "a relative path is not reopened";
    EXPECT_EQ (untitled->getStatusText(), "");
}

// addSourcesByKey returns before the files are read, with only the "Adding" text set. The tracks
// and the final text come later through the message loop, hence pumpUntil before each check.
TEST_F (LabWorkspaceTest, droppedFilesBecomeTracksOnTheJobPool)
{
    auto workspace = make();
    const auto wav = folder.child ("in/Hit.wav");
    writeWav (wav, 0.5);
    workspace->addSourcesByKey ({wav.getFullPathName()}, {}, 0);
    EXPECT_EQ (workspace->getStatusText(), "Adding 1 sound...");
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks.size() == 1; })) << workspace->getStatusText();
    EXPECT_EQ (workspace->getStatusText(), "Added Hit.wav. The source was not changed.");
    // The project was never saved by hand, yet adding a sound gives it a folder below the lab
    // root.
    EXPECT_TRUE (workspace->getProjectFolder().isAChildOf (folder.child ("lab")));
    // The whole add is one history entry, so a single undo would take it back.
    EXPECT_EQ (workspace->getUndoIndex(), 1);

    // The second key names an artifact that is in no source list; it is passed over and the file
    // beside it is still added. The repeated file makes a second track but shares the first one's
    // asset, so there are two tracks and one asset.
    workspace->addSourcesByKey ({wav.getFullPathName(), "artifact:" + juce::String::repeatedString ("a", 64)}, {}, 0);
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks.size() == 2; }));
    EXPECT_EQ (workspace->getStatusText(),
               "Added Hit.wav (same audio already in the project; stored once). The source was not changed.");
    EXPECT_EQ (workspace->getProject().assets.size(), 1u);

    // The extension alone gets this file as far as the job; reading it then fails, which sets a
    // warning that starts with the file name and adds no track.
    const auto bad = folder.child ("in/bad.wav");
    tktest::writeText (bad, "not a wav");
    workspace->addSourcesByKey ({bad.getFullPathName()}, {}, 0);
    ASSERT_TRUE (pumpUntil ([&] { return workspace->isStatusWarning(); }));
    EXPECT_TRUE (workspace->getStatusText().startsWith ("bad.wav: ")) << workspace->getStatusText();
    EXPECT_EQ (workspace->getProject().tracks.size(), 2u);
}

TEST_F (LabWorkspaceTest, librarySoundsAreRetrievedFirstWhenTheyAreNotLocal)
{
    auto workspace = make();
    LibrarySound sound;
    sound.artifactId = juce::String::repeatedString ("b", 64);
    sound.name = "kick_far_0a1b2c.wav";
    sound.sampleClass = "kick";
    sound.durationSec = 0.5;
    workspace->setSources (makeSourceItems ({sound}, SourceItem::librarySound), {});
    ASSERT_EQ (workspace->getLibrarySources().size(), 1u);
    // The label is what remains of the file name without the class "kick", the trailing "0a1b2c"
    // and the extension.
    EXPECT_EQ (workspace->getLibrarySources()[0].label, "Far");
    EXPECT_EQ (workspace->getLibrarySources()[0].file, juce::File()) << "not local yet";

    const auto key = "artifact:" + sound.artifactId;
    // With no retrieveSound callback set on the host there is no way to fetch the audio, so the
    // add ends in a warning.
    workspace->addSourcesByKey ({key}, {}, 0);
    EXPECT_EQ (workspace->getStatusText(), "Connect the engine to add Library sounds.");
    EXPECT_TRUE (workspace->isStatusWarning());

    juce::StringArray asked;
    // The host receives the bare artifact id, without the "artifact:" prefix that the source key
    // carries.
    workspace->host.retrieveSound = [&] (const juce::String& id) { asked.add (id); };
    workspace->addSourcesByKey ({key}, {}, 0);
    EXPECT_EQ (asked, juce::StringArray (sound.artifactId));
    EXPECT_EQ (workspace->getStatusText(), "Retrieving Far...");

    sound.file = folder.child ("cache/far.wav");
    writeWav (sound.file, 0.25);
    sound.audioReady = true;
    // The same sound now has a file and is marked ready. Handing in the new list is enough to
    // finish the add that was waiting; the key is not added a second time.
    workspace->setSources (makeSourceItems ({sound}, SourceItem::librarySound), {});
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks.size() == 1; })) << workspace->getStatusText();
    EXPECT_EQ (workspace->getStatusText(), "Added Far. The source was not changed.");
}

TEST_F (LabWorkspaceTest, generationTextsFollowTheEngineStatus)
{
    auto workspace = make();
    LabGenerationRequest request;
    request.variants = 1;
    // Without a startGeneration callback the request is refused: the call returns false and the
    // status text says why.
    EXPECT_FALSE (workspace->startGeneration (request));
    EXPECT_EQ (workspace->getStatusText(), "Generation needs the sound engine session.");

    int started = 0;
    workspace->host.startGeneration = [&] (const LabGenerationRequest&) { ++started; };
    ASSERT_TRUE (workspace->startGeneration (request));
    EXPECT_EQ (started, 1);
    EXPECT_EQ (workspace->getStatusText(), "Generating 1 candidate for this project...");

    LabEngineStatus running;
    running.busy = running.busyWithLabJob = true;
    running.jobId = "job-1";
    running.jobState = "running";
    workspace->setEngineStatus (running);
    // The result is delivered while the job still counts as running, ahead of the succeeded
    // status, so it can be counted as the one new sound in the final text.
    LibrarySound result;
    result.artifactId = juce::String::repeatedString ("c", 64);
    result.name = "result";
    workspace->setSources ({}, makeSourceItems ({result}, SourceItem::generationResult));
    // Keeps the job id and the LAB job flag of the running status; only busy and the state change,
    // which marks the end of that same job.
    auto done = running;
    done.busy = false;
    done.jobState = "succeeded";
    workspace->setEngineStatus (done);
    EXPECT_EQ (workspace->getStatusText(),
               "1 new sound ready below: audition, ADD AS TRACK or drag onto a track. Nothing is kept.");
}

// The checks run in a fixed order: the file, the host callback, the provenance record, then its
// sources. Each step below supplies just what the last refusal asked for and so reaches the next
// one.
TEST_F (LabWorkspaceTest, bounceToTheLibraryChecksTheRenderAndItsProvenance)
{
    auto workspace = make();
    const auto render = folder.child ("renders/mix.wav");
    workspace->bounceRenderToLibrary (render);
    EXPECT_EQ (workspace->getStatusText(), "The render file is no longer there: " + render.getFullPathName());

    writeWav (render, 0.2);
    workspace->bounceRenderToLibrary (render);
    EXPECT_EQ (workspace->getStatusText(), "Bounce to Library needs the sound engine session.");

    juce::String sentName, sentKey;
    juce::File sentFile;
    workspace->host.bounceToLibrary =
        [&] (const juce::File& f, const juce::String& name, const juce::var&, const juce::String& key)
    {
        sentFile = f;
        sentName = name;
        sentKey = key;
    };
    // The record's name is the render's full file name, extension included, followed by
    // ".provenance.json". It does not exist yet, which gives the first refusal below.
    const auto record = render.getSiblingFile ("mix.wav.provenance.json");
    workspace->bounceRenderToLibrary (render);
    EXPECT_EQ (workspace->getStatusText(),
               "This render has no LAB provenance, so it cannot be bounced to the Library.");
    tktest::writeText (record, R"({"lineage":{"kind":"lab_bounce","sources":[]}})");
    workspace->bounceRenderToLibrary (render);
    EXPECT_EQ (workspace->getStatusText(), "This render has no audible sources to record.");

    tktest::writeText (record, R"({"project":{"title":"My set!","revision":7},"output":{"sampleRate":44100},
                                 "lineage":{"kind":"lab_bounce","sources":[{"clipId":"x"}]}})");
    workspace->bounceRenderToLibrary (render);
    EXPECT_EQ (sentFile, render) << "a 44.1 kHz render goes as it is";
    // The name is built from the record, not from mix.wav: the space in "My set!" becomes an
    // underscore, the exclamation mark goes, and revision 7 is added as "_r7".
    EXPECT_EQ (sentName, "My_set_r7");
    // 23 characters are 4 for "lab-", 12 in the middle and 7 for "-bounce".
    EXPECT_TRUE (sentKey.startsWith ("lab-") && sentKey.endsWith ("-bounce") && sentKey.length() == 23) << sentKey;
    EXPECT_EQ (workspace->getStatusText(), "Sending My_set_r7 to the Library...");

    // An answer is matched by its key. This one has the right shape but belongs to no pending
    // request, so the text stays; the matching answer then ends the request, and a later one with
    // the same key finds nothing waiting.
    workspace->onLibraryBounceResult ("lab-000000000000-bounce", true, "other", {});
    EXPECT_EQ (workspace->getStatusText(), "Sending My_set_r7 to the Library...") << "another request is ignored";
    workspace->onLibraryBounceResult (sentKey, true, "My_set_r7", {});
    EXPECT_EQ (workspace->getStatusText(), "In the Library as My_set_r7: PLAY, KILN and the Library can use it now.");
    workspace->onLibraryBounceResult (sentKey, false, {}, "late");
    EXPECT_FALSE (workspace->isStatusWarning()) << "answered once";
}
