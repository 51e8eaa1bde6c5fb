// LAB projects on the test display: a project of a Library sound, a LAB result and a dropped file that
// reopens equal after a quit, media altered or missing on disk, folders and roots that cannot serve, the
// PROJECT menu, renaming, the discard and restore prompts and the open chooser.
#include "WorkspaceFixture.h"

#include "base/Sha256OfFile.h"
#include "lab/model/LabRoot.h"
#include "lab/model/ProjectStore.h"

#include <unistd.h>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Looks over the desktop while messages are pumped, until an alert with exactly this title shows
// or the time runs out. Returns null on a timeout, so the same call also serves to prove that a
// prompt does not appear. The window is not owned by the caller and may be gone once messages run
// again.
juce::AlertWindow* shownAlert (const juce::String& title, int timeoutMs = 5000)
{
    juce::AlertWindow* found = nullptr;
    pumpUntil (
        [&]
        {
            found =
                findShowingOnDesktop<juce::AlertWindow> ([&] (juce::AlertWindow& w) { return w.getName() == title; });
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

/** Presses a button of the alert window with that title; false when no such window or button shows. */
bool answerAlert (const juce::String& title, const juce::String& button)
{
    auto* alert = shownAlert (title);
    auto* pressed = alert != nullptr ? findButton (*alert, button) : nullptr;
    if (pressed == nullptr)
        return false;
    // triggerClick only posts the click. Messages have to be flushed before returning, or the
    // caller would check the workspace before the answer has taken effect.
    pressed->triggerClick();
    return flushMessages();
}

/** Types into the name dialog's field and confirms it. */
bool renameThrough (const juce::String& title, const juce::String& typed)
{
    auto* alert = shownAlert (title);
    if (alert == nullptr)
        return false;
    auto* field = alert->getTextEditor ("name");
    if (field == nullptr)
        return false;
    // setText replaces whatever name the dialog offered, so the typed text is all that gets
    // confirmed. Spaces are passed on as they are, which lets a test check the trimming.
    field->setText (typed);
    return answerAlert (title, "Rename");
}

// Lists direct subfolders only, by name. An import works in such a folder, and an empty list after
// a save shows that none was left behind.
juce::StringArray stageFolders (const juce::File& labRoot)
{
    juce::StringArray names;
    for (const auto& entry : labRoot.findChildFiles (juce::File::findDirectories, false, ".tk-stage-*"))
        names.add (entry.getFileName());
    return names;
}

// Each test plays one or more program sessions: start() opens a LAB window and resetting the
// window quits it. Files on disk carry the state from one session to the next.
class LabProjects : public WorkspaceTest
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no window is opened without a
    // display. An unset DISPLAY gives an empty string and fails in the same way as an empty one.
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
    }

    // The window has to go before the base class cleans up, because closing a LAB with unsaved
    // edits still writes its recovery journal.
    void TearDown() override
    {
        window.reset();
        WorkspaceTest::TearDown();
    }

    /** Starts the LAB (again) in a window: the last project reopens as at a program start. */
    LabWorkspace& start()
    {
        // The old window is closed first on purpose. Assignment alone would build the new
        // workspace while the old one still lived, and the old one's teardown journal would then
        // come too late for the new session to find it.
        window.reset();
        window = std::make_unique<ViewWindow> (std::make_unique<LabWorkspace> (devices), 1440, 800);
        return lab();
    }

    // Needs an open window. References from here or from start() dangle as soon as the window is
    // reset or start() is called again.
    LabWorkspace& lab() { return window->as<LabWorkspace>(); }

    /** A saved project holding one sound, made in a window that is then closed. */
    juce::File savedProjectWithOneSound()
    {
        auto& ws = start();
        addTracks (ws, {"Hit"}, env.root());
        ws.saveProject();
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and so cannot be
        // used in a function that returns a file.
        EXPECT_FALSE (ws.isStatusWarning()) << ws.getStatusText();
        // Copied out while the workspace still exists; the next line destroys it and with it
        // everything ws refers to.
        const auto folder = ws.getProjectFolder();
        window.reset();
        return folder;
    }

    // The running session; null before the first start() and between a quit and the next start.
    std::unique_ptr<ViewWindow> window;
};
} // namespace

// Each sound takes its own way in: a key that first needs a fetch, a source handed over directly,
// and a file drop. The project is then edited, saved and compared with what a second session reads
// back.
TEST_F (LabProjects, threeKindsOfSoundEditedSavedAndReopenedAfterAQuit)
{
    auto& ws = start();

    // The Library sound is not local yet: the host fetches it and a later session snapshot lists its file.
    const auto libraryWav = env.root().getChildFile ("engine/door.wav");
    writeSineWav (libraryWav, 2, 1.0);
    SourceItem library;
    library.kind = SourceItem::librarySound;
    library.id = sha256OfFile (libraryWav);
    library.label = "Door knock";
    library.durationSec = 1.0;
    const auto resultWav = env.root().getChildFile ("engine/pad.wav");
    // Mono and at 48000 Hz, while the project counts 44100 frames to the second, so the three
    // sounds do not share one format.
    writeSineWav (resultWav, 1, 0.5, 48000.0);
    SourceItem result;
    result.kind = SourceItem::generationResult;
    result.id = sha256OfFile (resultWav);
    result.label = "Gen pad";
    result.file = resultWav;
    result.durationSec = 0.5;

    juce::StringArray retrieved;
    // Stands in for the host's fetch and only notes the id. The file arrives through the second
    // setSources call below, as a later snapshot would bring it.
    ws.host.retrieveSound = [&retrieved] (const juce::String& id) { retrieved.add (id); };
    ws.setSources ({library}, {result});
    // The length is known before there is a file, from the stated duration: 1.0 s at 44100 frames
    // per second gives 44100.
    EXPECT_EQ (ws.sourceLengthForKey ("artifact:" + library.id), 44100);

    ws.addSourcesByKey ({"artifact:" + library.id}, {}, 0);
    // Comparing the whole list also catches a second request for the same sound.
    EXPECT_EQ (retrieved, juce::StringArray{library.id});
    EXPECT_EQ (ws.getStatusText(), "Retrieving Door knock...");
    library.file = libraryWav;
    // The same id now comes with a file, and that completes the waiting add. No second call to
    // addSourcesByKey is made, so the track can only come from the request made above.
    ws.setSources ({library}, {result});
    ASSERT_TRUE (pumpUntil ([&] { return ws.getProject().tracks.size() == 1; })) << ws.getStatusText();
    EXPECT_EQ (ws.getStatusText(), "Added Door knock. The source was not changed.");

    // Frame 44100 is one second in, which the status text shows as 0:01.000.
    ws.addSource (result, {}, 44100);
    ASSERT_TRUE (pumpUntil ([&] { return ws.getProject().tracks.size() == 2; })) << ws.getStatusText();
    EXPECT_EQ (ws.getStatusText(),
               "Added the generated sound Gen pad as a track at 0:01.000. It was not kept to the Library.");

    const auto dropped = env.root().getChildFile ("in/kick_layer-2.WAV");
    writeSineWav (dropped, 2, 0.25);
    // The contents are kept from before the import, to show after the save that the import left
    // the user's own file alone.
    const auto droppedBytes = dropped.loadFileAsString();
    EXPECT_FALSE (dropFiles (ws, {dropped.getFullPathName(), "/tmp/x.mp3"}, {4, 4})) << "one mp3 refuses the drop";
    // 22050 frames are half a second. The position is set just before the accepted drop, so the
    // clip's start can be told from the frames 0 and 44100 used for the other two.
    ws.getEngine().getClock().seek (22050);
    EXPECT_TRUE (dropFiles (ws, {dropped.getFullPathName()}, {4, 4}));
    ASSERT_TRUE (pumpUntil ([&] { return ws.getProject().tracks.size() == 3; })) << ws.getStatusText();
    // A reference into the track list, good only until the next edit may move the tracks, so the
    // edits below look their tracks up afresh. The name comes from the file name: the extension
    // goes, and the underscore and the hyphen become spaces.
    const auto& kick = ws.getProject().tracks[2];
    EXPECT_EQ (kick.name, "kick layer 2");
    EXPECT_EQ (kick.clips[0].timelineStartFrame, 22050) << "a drop on the workspace lands at the playhead";
    EXPECT_EQ (ws.getProject().uiState.selectedClipIds, juce::StringArray{kick.clips[0].clipId});

    // Edits through the commands, one of them through the pan dialog.
    ws.trimClip (ws.getProject().tracks[0].clips[0].clipId, false, 30000);
    ws.setLoopRange ({0, 30000}, true, "Loop range");
    ws.typePan (trackId (ws, 1));
    auto* pan = shownAlert ("Pan");
    ASSERT_NE (pan, nullptr);
    // An untouched track shows C for centre. L 25 then means 25 hundredths to the left, stored as
    // -0.25.
    EXPECT_EQ (pan->getTextEditorContents ("pan"), "C");
    pan->getTextEditor ("pan")->setText ("L 25");
    ASSERT_TRUE (answerAlert ("Pan", "Set"));
    EXPECT_DOUBLE_EQ (ws.getProject().tracks[1].pan, -0.25);

    ws.saveProject();
    ASSERT_FALSE (ws.isStatusWarning()) << ws.getStatusText();
    EXPECT_EQ (ws.getStatusText(), "Saved " + ws.getProjectFolder().getFileName() + "  /  revision " +
                                       juce::String (ws.getProject().revision));
    // A copy in the form the project has once read back from disk, taken before the quit because
    // the live project goes with the window.
    const auto saved = asReadBack (ws.getProject());
    const auto folder = ws.getProjectFolder();
    ASSERT_EQ (saved.assets.size(), 3u);
    EXPECT_TRUE (stageFolders (env.labRoot()).isEmpty()) << "every import stage is gone";
    EXPECT_EQ (dropped.loadFileAsString(), droppedBytes) << "the dropped file is not changed";

    window.reset(); // quit
    auto& again = start();
    // Opening shows the project before its media have been checked, so the test waits for the
    // closing words of the status and not just for the tracks.
    ASSERT_TRUE (pumpUntil ([&] { return again.getStatusText().endsWith ("all media verified"); }))
        << again.getStatusText();
    EXPECT_EQ (again.getStatusText(), "Opened " + folder.getFileName() + "  /  revision " +
                                          juce::String (saved.revision) + "  /  all media verified");
    EXPECT_EQ (again.getProjectFolder(), folder);
    // Returns the names of the differing parts instead of a yes or no, so that a failure says what
    // was lost on the way to disk and back.
    const auto differences = projectDifferences (again.getProject(), saved);
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");
    EXPECT_EQ (again.getDecodedMedia().size(), 3u);
    // Status 0 is what a file has whose check succeeded; there is one entry for each media hash.
    for (const auto& [sha, status] : again.getMediaStatus())
        EXPECT_EQ (status, 0) << sha;
    EXPECT_FALSE (again.isProjectDirty());
    // The single entry is the opened state itself. Edits of the session before the quit cannot be
    // undone after it.
    EXPECT_EQ (again.getUndoHistory().size(), 1u);
}

// Each case saves a good project, damages its one media file while no session is running, then
// starts the LAB again and also opens the folder through the verifying call.
TEST_F (LabProjects, mediaAlteredOrMissingOnDiskIsNamedAndLeftAsItIs)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& media)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"altered",
         [] (const juce::File& media)
         {
             juce::MemoryBlock bytes;
             media.loadFileAsData (bytes);
             // Flips bits in the last byte only. Size and header stay as they were, so the damage
             // shows in the hash alone, and XOR with a value other than zero is certain to change
             // the byte: 0x00 becomes 0x55.
             static_cast<char*> (bytes.getData())[bytes.getSize() - 1] ^= 0x55;
             media.replaceWithData (bytes.getData(), bytes.getSize());
         },
         "Media changed on disk (hash mismatch): Hit.wav"},
        {"missing", [] (const juce::File& media) { media.deleteFile(); }, "Missing media: Hit.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = savedProjectWithOneSound();
        Project saved;
        juce::String error;
        // The project file is read directly, without a workspace, to learn where its only asset
        // lies within the folder.
        ASSERT_TRUE (loadProjectFolder (folder, saved, error)) << error;
        const auto media = folder.getChildFile (saved.assets[0].path);
        c.damage (media);
        // Read after the damage, so the comparison below shows that opening neither repairs nor
        // replaces the file.
        const auto damagedBytes = media.loadFileAsString();

        auto& ws = start();
        // Waits for an entry whatever its result, since the words about verified media never come
        // for a damaged file.
        ASSERT_TRUE (pumpUntil ([&] { return ws.getMediaStatus().size() == 1; }));
        EXPECT_EQ (ws.getStatusText(),
                   juce::String (c.message) + ". Its clips keep their place and are not played or bounced.");
        EXPECT_TRUE (ws.isStatusWarning());
        EXPECT_TRUE (ws.getDecodedMedia().empty());
        EXPECT_EQ (ws.getProject().tracks.size(), 1u) << "the clip keeps its place";
        EXPECT_EQ (media.existsAsFile(), juce::String (c.name) == "altered");
        EXPECT_EQ (media.loadFileAsString(), damagedBytes) << "the file is left as it is";

        // True means that the open and the check ran to their end, not that the media were good. A
        // caller has to look at the warning to learn that.
        EXPECT_TRUE (ws.openProjectAndVerifyMedia (folder)) << "the verified open still counts as done";
        EXPECT_TRUE (ws.isStatusWarning());
        EXPECT_TRUE (ws.getStatusText().startsWith (c.message)) << ws.getStatusText();
        window.reset();
        // Without this the next case's first start would reopen this project and add a second
        // sound to it, and the checks for one track and one media entry would fail.
        folder.deleteRecursively();
    }
}

// First a project with an unsaved edit is offered folders that cannot be opened, then a new
// project has to find a place under LAB roots that cannot hold one. No attempt may change the
// project at hand or the files it met.
TEST_F (LabProjects, foldersAndRootsThatCannotServeKeepTheProjectAndTheFiles)
{
    const auto folder = savedProjectWithOneSound();
    auto& ws = start();
    ASSERT_TRUE (pumpUntil ([&] { return ws.getStatusText().endsWith ("all media verified"); }));
    // The edit makes the project dirty and puts the undo index at 1, so a refused open that reset
    // either would be noticed.
    live (ws).title = "Edited";
    ws.commitEdit (true);
    const auto before = ws.getProject();

    const auto notAProject = env.root().getChildFile ("Holiday photos");
    notAProject.createDirectory();
    const auto newer = env.root().getChildFile ("Newer.tkiln");
    newer.createDirectory();
    auto document = juce::JSON::parse (folder.getChildFile ("project.json").loadFileAsString());
    ASSERT_NE (document.getDynamicObject(), nullptr);
    // Everything else is copied from a valid project, so the version is the only ground for
    // refusing this folder.
    document.getDynamicObject()->setProperty ("minimumReaderVersion", 9);
    const auto newerText = juce::JSON::toString (document);
    newer.getChildFile ("project.json").replaceWithText (newerText);

    struct Case
    {
        juce::File folder;
        const char* startOfMessage;
    };
    for (const auto& c :
         {Case{notAProject, "No project.json in Holiday photos."}, Case{newer, "This project needs a newer Tone Kiln"}})
    {
        SCOPED_TRACE (c.folder.getFileName());
        // The refusal has to come before anything is replaced: the checks below find the project,
        // its unsaved mark, its undo position and its folder as they were.
        EXPECT_FALSE (ws.openProject (c.folder, true));
        EXPECT_TRUE (ws.isStatusWarning());
        EXPECT_TRUE (ws.getStatusText().startsWith (c.startOfMessage)) << ws.getStatusText();
        EXPECT_TRUE (projectDifferences (ws.getProject(), before).isEmpty());
        EXPECT_TRUE (ws.isProjectDirty());
        EXPECT_EQ (ws.getUndoIndex(), 1);
        EXPECT_EQ (ws.getProjectFolder(), folder);
    }
    EXPECT_EQ (newer.getChildFile ("project.json").loadFileAsString(), newerText) << "the newer file is unchanged";
    EXPECT_EQ (notAProject.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A LAB root in which no project folder can be made: read-only, or (for a test run as root, whom
    // permissions do not stop) under a plain file.
    auto blocked = env.root().getChildFile ("blocked/LAB");
    if (::geteuid() == 0)
    {
        writeText (env.root().getChildFile ("blocked"), "a file");
    }
    else
    {
        blocked.createDirectory();
        blocked.setReadOnly (true);
    }
    // Set while the session is running. The messages below name the new path, so the root is
    // looked up when a folder is needed and not remembered from the start.
    env.set ("TK_LAB_ROOT", blocked.getFullPathName());
    // The project so far has a folder and would simply be saved there. A new one has none, which
    // forces the save to create one in the blocked root. Called directly, this does not ask about
    // the unsaved edit; the menu entry does.
    ws.newProject ("Untitled");
    ws.saveProject();
    EXPECT_EQ (ws.getStatusText(), "Could not create a LAB project folder in " + blocked.getFullPathName());
    EXPECT_TRUE (ws.isStatusWarning());
    const auto wav = env.root().getChildFile ("in/Late.wav");
    writeSineWav (wav, 2, 0.2);
    // A full path serves as the key of a file. The folder is tried before any work is queued,
    // hence the message is there at once and the job pool stays empty.
    ws.addSourcesByKey ({wav.getFullPathName()}, {}, 0);
    EXPECT_EQ (ws.getStatusText(), "Could not create a LAB project folder in " + blocked.getFullPathName());
    EXPECT_EQ (ws.getJobPool().getNumJobs(), 0) << "nothing was queued";
    EXPECT_EQ (ws.getProjectFolder(), juce::File());

    env.set ("TK_LAB_ROOT", "relative/LAB");
    ws.saveProject();
    EXPECT_EQ (ws.getStatusText(), "TK_LAB_ROOT must be an absolute path.");
    // Gives write permission back, so that no read-only folder is left in the test's tree.
    blocked.setReadOnly (false);
}

TEST_F (LabProjects, theProjectMenuFollowsTheFolderAndRenameKeepsIt)
{
    auto& ws = start();
    // Opens the menu below a small made-up button area. It is handed to the helpers as a function
    // because each reading or choice needs the menu opened anew.
    const auto menu = [&ws] { ws.showProjectMenu (ws.getScreenBounds().withSize (120, 30)); };
    const auto output = "AUDIO: " + ws.getEngine().describeOutput();
    // The expected entries from top to bottom. Only the header varies: a fixed text without a
    // folder, the folder's name with one.
    const auto items = [&output] (const juce::String& header)
    {
        return juce::StringArray{header,
                                 "New project",
                                 "Open project...",
                                 "Save project",
                                 "Rename project...",
                                 "Reveal project folder",
                                 "Fit project in view",
                                 output};
    };
    // The mark [off] stands for an entry that cannot be chosen. The header and the audio line are
    // always for reading only, while revealing needs a folder and is enabled after the first save.
    EXPECT_EQ (readMenu (menu, items ("UNSAVED PROJECT")),
               (juce::StringArray{"UNSAVED PROJECT [off]", "New project", "Open project...", "Save project",
                                  "Rename project...", "Reveal project folder [off]", "Fit project in view",
                                  output + " [off]"}));

    // Rename before there is a folder: the folder is named after the title when it is made.
    ASSERT_TRUE (chooseFromMenu (menu, "Rename project..."));
    // The spaces around the name are trimmed before it becomes the title, and the change counts as
    // one undo step.
    ASSERT_TRUE (renameThrough ("Rename project", "  Night Drive  "));
    EXPECT_EQ (ws.getProject().title, "Night Drive");
    EXPECT_EQ (ws.getUndoIndex(), 1);
    EXPECT_EQ (ws.getStatusText(), "") << "renaming says nothing";

    ASSERT_TRUE (chooseFromMenu (menu, "Save project"));
    const auto folder = ws.getProjectFolder();
    ASSERT_TRUE (folder.isDirectory()) << ws.getStatusText();
    // Only the beginning is compared, as the folder's name goes on after the title.
    EXPECT_TRUE (folder.getFileName().startsWith ("Night Drive"));
    EXPECT_EQ (
        readMenu (menu, items (folder.getFileName())),
        (juce::StringArray{folder.getFileName() + " [off]", "New project", "Open project...", "Save project",
                           "Rename project...", "Reveal project folder", "Fit project in view", output + " [off]"}));

    // What is typed, the title expected afterwards, and how many undo steps the rename adds.
    struct Case
    {
        juce::String typed, title;
        int steps;
    };
    const auto long200 = juce::String::repeatedString ("n", 200);
    // The cases build on each other. A blank name changes nothing and adds no step, 200 letters
    // are cut to 160, and Day Drive comes last so that the undo at the end has the cut title to
    // return to.
    for (const auto& c : {Case{"   ", "Night Drive", 0}, Case{long200, long200.substring (0, 160), 1},
                          Case{"Day Drive", "Day Drive", 1}})
    {
        const auto index = ws.getUndoIndex();
        ASSERT_TRUE (chooseFromMenu (menu, "Rename project..."));
        ASSERT_TRUE (renameThrough ("Rename project", c.typed));
        EXPECT_EQ (ws.getProject().title, c.title);
        EXPECT_EQ (ws.getUndoIndex(), index + c.steps);
    }

    ws.saveProject();
    EXPECT_EQ (ws.getProjectFolder(), folder) << "renaming never renames the folder";
    EXPECT_TRUE (folder.getChildFile ("project.json").existsAsFile());
    // Counts the project folders as well, since a save under the new title might have made a
    // second one beside the first.
    EXPECT_EQ (env.labRoot().findChildFiles (juce::File::findDirectories, false, "*.tkiln").size(), 1);
    ws.undo();
    EXPECT_EQ (ws.getProject().title, long200.substring (0, 160)) << "a rename is one undo step";
}

// Goes through the prompt twice, with Cancel and with Discard, and then asks for a new project
// once more when there is nothing to lose.
TEST_F (LabProjects, newAsksBeforeDiscardingEditsAndDiscardDeletesTheJournal)
{
    const auto folder = savedProjectWithOneSound();
    auto& ws = start();
    ASSERT_TRUE (pumpUntil ([&] { return ws.getStatusText().endsWith ("all media verified"); }));
    live (ws).title = "Edited";
    ws.commitEdit (true);
    // The journal is named after the project's id. The path is worked out now because a new
    // project brings another id.
    const auto journal = labRootFolder().getChildFile ("recovery/" + ws.getProject().projectId + ".json");
    // The journal is not written within the edit itself but some time later, so the test has to
    // wait for it before it can show what Discard removes.
    ASSERT_TRUE (pumpUntil ([&] { return journal.existsAsFile(); }, 5000));
    const auto menu = [&ws] { ws.showProjectMenu (ws.getScreenBounds().withSize (120, 30)); };

    ASSERT_TRUE (chooseFromMenu (menu, "New project"));
    ASSERT_TRUE (answerAlert ("Discard unsaved LAB edits?", "Cancel"));
    EXPECT_EQ (ws.getProject().title, "Edited");
    EXPECT_TRUE (journal.existsAsFile());

    ASSERT_TRUE (chooseFromMenu (menu, "New project"));
    ASSERT_TRUE (answerAlert ("Discard unsaved LAB edits?", "Discard"));
    EXPECT_EQ (ws.getProject().title, "Untitled");
    // An empty File means that the project has no folder yet.
    EXPECT_EQ (ws.getProjectFolder(), juce::File());
    EXPECT_FALSE (ws.isProjectDirty());
    EXPECT_FALSE (journal.existsAsFile()) << "Discard deletes the journal";
    EXPECT_EQ (ws.getStatusText(),
               "New project. It is created in " + env.labRoot().getFullPathName() + " when you add a sound or save.");
    EXPECT_TRUE (env.labRoot().getChildFile ("lab-state.json").loadFileAsString().contains (folder.getFileName()))
        << "the state file names the last project with a folder";

    ASSERT_TRUE (chooseFromMenu (menu, "New project"));
    // Proving that nothing appears costs the whole timeout each time, hence 300 ms in place of the
    // usual 5000.
    EXPECT_EQ (shownAlert ("Discard unsaved LAB edits?", 300), nullptr) << "a clean project is replaced at once";
}

// Three sessions: one leaves an unsaved edit, one dismisses the prompt with Escape, and the last
// still gets the prompt and restores the edit.
TEST_F (LabProjects, escapeOnTheRestorePromptKeepsTheJournalForTheNextStart)
{
    savedProjectWithOneSound();
    {
        // The block keeps this reference from being used after the window is closed at its end.
        auto& ws = start();
        ASSERT_TRUE (pumpUntil ([&] { return ws.getStatusText().endsWith ("all media verified"); }));
        live (ws).title = "Unsaved";
        ws.commitEdit (true);
        window.reset(); // the journal is written at teardown
    }
    ASSERT_EQ (listRecoveryJournals (labRootFolder()).size(), 1u);

    auto& ws = start();
    auto* prompt = shownAlert ("Restore unsaved LAB changes?");
    ASSERT_NE (prompt, nullptr);
    pressKey (*prompt, juce::KeyPress (juce::KeyPress::escapeKey));
    // The inner timeout of 0 makes each look a brief one and leaves the waiting to the outer 3000
    // ms. With the default, a look that finds no prompt would itself last 5 seconds.
    ASSERT_TRUE (pumpUntil ([&] { return shownAlert ("Restore unsaved LAB changes?", 0) == nullptr; }, 3000));
    EXPECT_EQ (listRecoveryJournals (labRootFolder()).size(), 1u) << "only Discard deletes it";
    EXPECT_FALSE (ws.getStatusText().startsWith ("Unsaved changes discarded"));

    // Closes the window that ws refers to, so from here on the workspace is reached through lab().
    start();
    ASSERT_TRUE (answerAlert ("Restore unsaved LAB changes?", "Restore"));
    EXPECT_EQ (lab().getProject().title, "Unsaved");
    EXPECT_TRUE (lab().isProjectDirty());
    EXPECT_EQ (lab().getJournalDueMs(), 0.0) << "the restored journal stays until a save or a Discard";
}

TEST_F (LabProjects, theOpenChooserTakesAProjectFolderOrItsProjectFile)
{
    const auto folder = savedProjectWithOneSound();
    for (const bool chooseTheFile : {true, false})
    {
        SCOPED_TRACE (chooseTheFile ? "project.json" : "the folder");
        auto& ws = start();
        // start() has already reopened the saved project. Moving to one without a folder first
        // means that the folder can only come back through the chooser.
        ws.newProject ("Other");
        ws.chooseProjectToOpen();
        ASSERT_TRUE (answerFileDialog (chooseTheFile ? folder.getChildFile ("project.json") : folder))
            << "the chooser is JUCE's own browser, which can choose folders";
        ASSERT_TRUE (pumpUntil ([&] { return ws.getProjectFolder() == folder; }, 5000)) << ws.getStatusText();
        EXPECT_EQ (ws.getProject().tracks.size(), 1u);
    }
}

TEST_F (LabProjects, theFilesChooserAddsTheChosenWavAtThePlayheadAndHidesTheAddSoundPanel)
{
    // The path is fed into JUCE's own file browser, and this chooser uses the system's dialog
    // wherever there is one.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a system file dialog cannot be driven here";
    const auto wav = env.root().getChildFile ("in/Chosen.wav");
    writeSineWav (wav, 2, 0.5);
    auto& ws = start();
    // A quarter of a second at 44100 Hz, so a clip placed at the very start would not pass.
    ws.getEngine().getClock().seek (11025);
    ws.showAddSound();
    ASSERT_TRUE (ws.isAddSoundVisible());
    click (*findButton (ws.getSourcePanel(), "FILES"));
    ASSERT_TRUE (answerFileDialog (wav));
    // The sound is imported in the background after the dialog closes, so the panel and the clip
    // are checked only once the track is there.
    ASSERT_TRUE (pumpUntil ([&] { return ws.getProject().tracks.size() == 1; }, 5000)) << ws.getStatusText();
    EXPECT_FALSE (ws.isAddSoundVisible()) << "the panel makes way for the new clip";
    EXPECT_EQ (ws.getProject().tracks[0].name, "Chosen");
    EXPECT_EQ (ws.getProject().tracks[0].clips[0].timelineStartFrame, 11025);
}
