// The Workbench as the program runs it: in a window on the test display, with the reference engine
// started through its launcher, driven by real mouse, key and drop events.
#include "WorkbenchFixture.h"

#include "app/StatusLine.h"
#include "app/Workbench.h"
#include "app/WorkbenchMode.h"
#include "base/AudioOutput.h"
#include "base/LaunchDetached.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "support/PrivateJackServer.h"
#include "support/ViewHarness.h"
#include "visual/Appearance.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tonekiln;

using WorkbenchView = WorkbenchFixture;

TEST_F (WorkbenchView, freshStartOpensInPlayWithTheQuickStartAndTheStarterRecipe)
{
    open();
    EXPECT_EQ (wb().getMode(), mode::play);
    ASSERT_TRUE (waitReady());

    // The lookup by title returns a plain component, and the cast gives access to the card's own
    // line and buttons. It gives null both when the card isn't showing and when something else has
    // that title.
    auto* card = dynamic_cast<P0QuickStart*> (tktest::findTitled (wb(), "Make your first sound"));
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->engineLine(), "1   Sound engine ready");
    EXPECT_FALSE (card->reconnectButton.isVisible());
    EXPECT_EQ (prompt().getText(), "A punchy electronic kick with a short deep tail");

    // "Browse sounds & projects" dismisses the card for good and opens the Library.
    tktest::click (card->browseButton);
    EXPECT_EQ (wb().getMode(), mode::library);
    tktest::click (button ("PLAY"));
    tktest::pump (100);
    // Coming back to PLAY is what would show the card again, so its absence here proves that the
    // dismissal lasts beyond the mode switch.
    EXPECT_EQ (tktest::findTitled (wb(), "Make your first sound"), nullptr);
}

TEST_F (WorkbenchView, laterStartOpensInKilnWithTheDraftsOfBothModes)
{
    open();
    ASSERT_TRUE (waitReady());
    replacePrompt ("metal door slam");
    tktest::click (button ("KILN"));
    replacePrompt ("glass shatter, close");
    // Waiting for both texts on disk before the window goes shows that the running program saves
    // them, not just its shutdown. It also shows that the draft of the mode out of sight is kept
    // in the file.
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            const auto saved = env.sessionFile().loadFileAsString();
            return saved.contains ("glass shatter, close") && saved.contains ("metal door slam");
        },
        10000))
        << "the worker writes the session shortly after the last change";
    // open() builds the new Workbench before it replaces the old window. Without this reset two of
    // them would briefly run on the same state folder.
    window.reset();

    open();
    EXPECT_EQ (wb().getMode(), mode::kiln) << "only a fresh start opens in PLAY";
    // Polled because the stored draft may reach the editor after the window is already open.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return prompt().getText() == "glass shatter, close"; }, 10000))
        << prompt().getText();
    tktest::click (button ("PLAY"));
    EXPECT_EQ (prompt().getText(), "metal door slam");
    EXPECT_EQ (tktest::findTitled (wb(), "Make your first sound"), nullptr);
}

TEST_F (WorkbenchView, connectingShowsTheEngineChipTextsUntilReady)
{
    // The launcher waits for the test's word, so that the chip is seen offline before the engine starts.
    const auto go = env.root().getChildFile ("launch");
    const auto heldLauncher = env.root().getChildFile ("held-launcher");
    const auto launcher = tktest::buildDirectory().getChildFile ("refengine/tk-launcher");
    // The script loops until the go file exists, then exec replaces the shell with the real
    // launcher, which so keeps the process id and gets the arguments unchanged.
    tktest::writeText (heldLauncher, "#!/bin/sh\nwhile [ ! -e '" + go.getFullPathName() +
                                         "' ]; do sleep 0.05; done\nexec '" + launcher.getFullPathName() +
                                         "' \"$@\"\n");
    ASSERT_TRUE (heldLauncher.setExecutePermission (true));
    env.set ("TK_LAUNCHER_PATH", heldLauncher.getFullPathName());
    // Keeps the engine loading long enough for the polling below to catch the LOADING text. Like
    // the launcher path, it has to be set before open().
    env.set ("TK_REFENGINE_LOADING_MS", "2500");
    open();
    juce::StringArray seen;
    // findButton returns null for a missing button. The fixture's button() would record a test
    // failure at each poll until the chip appears.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return tktest::findButton (wb(), "ENGINE OFFLINE") != nullptr; }, 10000));
    ASSERT_TRUE (go.create().wasOk());
    EXPECT_TRUE (tktest::pumpUntil (
        [&]
        {
            // A text is added at first sight only, so the list gives the order of first
            // appearance. Any chip text other than the two asked for counts as offline.
            seen.addIfNotAlreadyThere (tktest::findButton (wb(), "ENGINE READY") != nullptr ? "ENGINE READY"
                                       : tktest::findButton (wb(), "LOADING") != nullptr    ? "LOADING"
                                                                                            : "ENGINE OFFLINE");
            // Both are required because the session can be ready a moment before the chip is
            // redrawn; stopping at the first alone could miss the last text.
            return session().ready && seen[seen.size() - 1] == "ENGINE READY";
        },
        30000))
        << session().status << " / " << session().notice;
    EXPECT_EQ (seen.joinIntoString (" > "), "ENGINE OFFLINE > LOADING > ENGINE READY");

    auto* card = dynamic_cast<P0QuickStart*> (tktest::findTitled (wb(), "Make your first sound"));
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->engineLine(), "1   Sound engine ready");
}

TEST_F (WorkbenchView, generateSelectAndKeepInPlay)
{
    open();
    ASSERT_TRUE (waitReady());
    generateAndWait();
    // Waits separately for the results and the selection, since generateAndWait() looks at the
    // job's state and at neither of these.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.results.empty() && s.selectedId.isNotEmpty(); }));
    const auto id = session().results.front().artifactId;
    EXPECT_EQ (session().selectedId, id) << "the first result becomes the selection";
    // The duration stays at 0 until the player has the sound, so a positive value is the sign that
    // loading is done.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getPreviewView().durationSec > 0.0; }, 10000))
        << "the selected result is loaded into the player";
    EXPECT_EQ (tktest::findTitled (wb(), "Make your first sound"), nullptr) << "a result hides the quick start";

    auto* keep = tktest::findButton (wb(), "Keep selected sound");
    ASSERT_NE (keep, nullptr);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return keep->isEnabled(); }, 5000));
    tktest::click (*keep);
    // Asks for the same id at the front of the library as well as the kept flag, so an entry that
    // is merely listed doesn't pass.
    ASSERT_TRUE (
        waitFor ([&] (const SessionView& s)
                 { return !s.library.empty() && s.library.front().artifactId == id && s.library.front().kept; }))
        << session().notice;

    tktest::click (button ("LIBRARY"));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getShownSounds().size() == 1; }, 10000));
    // The predicate passes over tiles whose sound has no id and stops at the first one that shows
    // a sound.
    auto* tile =
        tktest::findShowing<SoundTile> (wb(), [] (SoundTile& t) { return t.getSound().artifactId.isNotEmpty(); });
    ASSERT_NE (tile, nullptr);
    EXPECT_TRUE (tile->isSelected());
}

TEST_F (WorkbenchView, killingTheEngineMidJobIsReportedAndGenerateRecoversAfterReconnect)
{
    // Holds the job in progress for seconds, so that the engine can be killed in the middle of it.
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "4000");
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("GENERATE"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobState == "queued" || s.jobState == "running"; }));
    EXPECT_FALSE (button ("GENERATE").isEnabled());

    // SIGKILL can't be caught, so the engine has no chance to report its end and the program must
    // notice the loss by itself.
    env.stopEngine (SIGKILL);
    // The checks that follow don't wait. They need the session view that drops the connection to
    // carry the new status, the lost job and the notice as well.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.connected; }, 15000));
    EXPECT_EQ (session().status, "Engine disconnected");
    EXPECT_EQ (session().jobState, "lost");
    EXPECT_FALSE (session().jobActive);
    EXPECT_TRUE (session().notice.isNotEmpty()) << "the reason reaches the status line";
    ASSERT_NE (tktest::findButton (wb(), "ENGINE OFFLINE"), nullptr);
    EXPECT_NE (tktest::findButton (wb(), "NEW JOB"), nullptr);
    tktest::saveSnapshot (wb(), "workbench-engine-lost");

    // Set before the click that reconnects, so that the engine started by it works fast and the
    // new job ends well within the time.
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "20");
    tktest::click (button ("ENGINE OFFLINE"));
    ASSERT_TRUE (waitReady());
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("NEW JOB").isEnabled(); }, 5000));
    tktest::click (button ("NEW JOB"));
    // The cast gives the null pointer its type, so that the polling lambda can assign each lookup
    // to it and the found button is at hand afterwards.
    auto* confirm = static_cast<juce::Button*> (nullptr);
    // The question opens in a window of its own, outside the Workbench's component tree, so the
    // search covers the desktop.
    ASSERT_TRUE (
        tktest::pumpUntil ([&] { return (confirm = tktest::findButtonOnDesktop ("Start new job")) != nullptr; }, 5000))
        << "a lost job asks before starting another";
    tktest::click (*confirm);
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobState == "succeeded" && !s.results.empty(); }))
        << session().jobState << " / " << session().notice;
}

TEST_F (WorkbenchView, modeSwitchesKeepEachModesDraft)
{
    open();
    ASSERT_TRUE (waitReady());
    replacePrompt ("rain on a tin roof");
    tktest::click (button ("KILN"));
    EXPECT_EQ (wb().getMode(), mode::kiln);
    replacePrompt ("deep sub drop");
    tktest::click (button ("LAB"));
    EXPECT_EQ (wb().getMode(), mode::lab);
    EXPECT_EQ (tktest::findEditor (wb(), "Sound description"), nullptr) << "LAB hides the prompt";
    tktest::click (button ("PLAY"));
    EXPECT_EQ (prompt().getText(), "rain on a tin roof");
    tktest::click (button ("KILN"));
    EXPECT_EQ (prompt().getText(), "deep sub drop");
    // Clicking the current mode must not load a stored draft over the text on screen.
    tktest::click (button ("KILN"));
    EXPECT_EQ (prompt().getText(), "deep sub drop") << "the mode already shown changes nothing";
}

TEST_F (WorkbenchView, ticksInLabLeaveTheHiddenScreensAndTheHeaderAlone)
{
    // A widget shown and hidden again on a tick repaints what lies under it: the whole LAB workspace.
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("LAB"));
    ASSERT_EQ (wb().getMode(), mode::lab);

    // Notes each change of visibility or enabled state with the component's title, so that a
    // failure names the widget that was touched.
    struct Changes : juce::ComponentListener
    {
        juce::StringArray seen;
        void componentVisibilityChanged (juce::Component& c) override { seen.add ("shown/hidden " + c.getTitle()); }
        void componentEnablementChanged (juce::Component& c) override { seen.add ("enabled " + c.getTitle()); }
    } changes;
    // A copy of the list, so that the listener is removed from the same components it was added
    // to, even if a tick changed the children. Direct children alone are watched.
    const auto children = wb().getChildren();
    for (auto* child : children)
        child->addComponentListener (&changes);
    // Calling through the Timer base reaches the callback whatever its access in Workbench. The
    // three ticks run directly after one another, with no other messages handled between them.
    auto& ticks = static_cast<juce::Timer&> (wb());
    for (int i = 0; i < 3; ++i)
        ticks.timerCallback();
    // The listener is a local object, so it must be off every child before the test returns.
    for (auto* child : children)
        child->removeComponentListener (&changes);
    EXPECT_TRUE (changes.seen.isEmpty()) << changes.seen.joinIntoString (", ");
}

TEST_F (WorkbenchView, droppedFilesBecomeTheKilnSourceOrLabTracks)
{
    open();
    ASSERT_TRUE (waitReady());
    const auto take = env.root().getChildFile ("drops/Take.WAV");
    const auto other = env.root().getChildFile ("drops/other.wav");
    const auto text = env.root().getChildFile ("drops/notes.txt");
    tktest::writeSineWav (take, 2, 1.5);
    tktest::writeSineWav (other, 1, 0.5);
    text.replaceWithText ("not audio");
    const juce::Point<int> middle (700, 450);

    tktest::dropFiles (wb(), {text.getFullPathName()}, middle);
    EXPECT_EQ (wb().getToastText(), "Only WAV files can be used as a source.");
    // Each file would be accepted alone; the count is what refuses the pair. The mode is checked
    // after both refusals, as an accepted drop would have switched to KILN.
    tktest::dropFiles (wb(), {take.getFullPathName(), other.getFullPathName()}, middle);
    EXPECT_EQ (wb().getToastText(), "Drop one WAV file at a time to use it as the source.");
    EXPECT_EQ (wb().getMode(), mode::play) << "refused drops change nothing";

    EXPECT_TRUE (tktest::dropFiles (wb(), {take.getFullPathName()}, middle));
    EXPECT_EQ (wb().getMode(), mode::kiln);
    EXPECT_EQ (wb().getLiveOptions().operation, "variation");
    // The drop switches the mode at once, but the file is read afterwards, so the source's
    // validity has to be waited for.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.source.valid; }, 10000)) << session().notice;
    EXPECT_EQ (session().source.title, "Take.WAV");
    EXPECT_NEAR (session().source.durationSec, 1.5, 0.01);
    replacePrompt ("rougher, with more grit");
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("GENERATE").isEnabled(); }, 5000))
        << "a valid source enables GENERATE";

    tktest::click (button ("LAB"));
    // The same two files that were refused as a source are taken together here, one track each.
    EXPECT_TRUE (tktest::dropFiles (wb(), {take.getFullPathName(), other.getFullPathName()}, middle));
    auto& lab = wb().getLabWorkspace();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab.getProject().tracks.size() == 2; }, 10000)) << lab.getStatusText();
    EXPECT_TRUE (lab.getProjectFolder().isAChildOf (env.labRoot()));
    // Each imported file is an undo step of its own, not the drop as a whole. That is why one undo
    // below leaves one track and not none.
    EXPECT_EQ (lab.getUndoIndex(), 2);
    // Undo state lives in the LAB workspace and reaches the header button at the next refresh,
    // hence the short wait before the button is used.
    EXPECT_TRUE (tktest::pumpUntil ([&] { return button ("Undo LAB edit (Ctrl+Z)").isEnabled(); }, 1000))
        << "the header follows the LAB history at the next refresh";
    EXPECT_FALSE (button ("Redo LAB edit (Ctrl+Shift+Z)").isEnabled());

    tktest::click (button ("Undo LAB edit (Ctrl+Z)"));
    EXPECT_EQ (lab.getProject().tracks.size(), 1u);
    EXPECT_TRUE (lab.getStatusText().startsWith ("Undone  /  revision ")) << lab.getStatusText();
    EXPECT_TRUE (tktest::pumpUntil ([&] { return button ("Redo LAB edit (Ctrl+Shift+Z)").isEnabled(); }, 1000));
}

TEST_F (WorkbenchView, keysPlayGenerateAndUndoPromptEdits)
{
    open();
    ASSERT_TRUE (waitReady());
    auto& editor = prompt();
    editor.grabKeyboardFocus();
    // With the starter prompt selected, the typing replaces it and the editor holds exactly "ab".
    editor.selectAll();
    tktest::typeInto (editor, "ab");
    editor.grabKeyboardFocus(); // again, should the display have moved the keyboard while the test typed
    tktest::pressKey (editor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    // One Ctrl+Z takes back one letter, so each typed character is its own undo step.
    EXPECT_EQ (editor.getText(), "a");
    tktest::pressKey (editor, juce::KeyPress (' ', {}, ' '));
    EXPECT_EQ (editor.getText(), "a ") << "Space types while the prompt has the focus";

    tktest::pressKey (editor, juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    // The job may already be over when the first poll looks, so either state counts as started.
    // The next wait then covers the end of the job with its longer default time.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobActive || s.jobState == "succeeded"; }, 10000));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobState == "succeeded"; }));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getPreviewView().durationSec > 0.0; }, 10000));

    wb().grabKeyboardFocus();
    tktest::pump (300); // the auto-played result
    auto& preview = wb().getPreview();
    // The result may or may not still be playing by now. The first Space brings the player to some
    // state, and the check asks only that the second turns it round.
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::spaceKey));
    const auto playing = preview.isPlaying();
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_NE (preview.isPlaying(), playing) << "Space with the focus elsewhere plays or pauses";

    // A click on the preview waveform seeks.
    preview.stop();
    const auto wave = wb().getPreviewWaveArea().toNearestInt();
    // Half of the width must give half of the duration. The player was stopped just before, and
    // the check after the click shows that seeking doesn't start it.
    tktest::clickAt (wb(), {wave.getX() + wave.getWidth() / 2, wave.getCentreY()});
    EXPECT_FALSE (preview.isPlaying());
    EXPECT_NEAR (preview.positionSec(), wb().getPreviewView().durationSec / 2.0, 0.05);
    tktest::clickAt (wb(), {wave.getX() + 1, wave.getCentreY()});
    EXPECT_NEAR (preview.positionSec(), 0.0, 0.02) << "the left edge seeks to 0";
}

TEST_F (WorkbenchView, appearanceMenuRepaintsTheWindowInTheOtherPalette)
{
    open();
    ASSERT_TRUE (waitReady());
    // Appearance is a submenu, so the choice takes three steps: the button, the submenu and its
    // item.
    tktest::click (*tktest::findButton (wb(), "Settings"));
    ASSERT_TRUE (tktest::clickMenuItem ("Appearance"));
    ASSERT_TRUE (tktest::clickMenuItem ("Dark"));
    ASSERT_TRUE (tktest::pumpUntil ([] { return visual::isDarkAppearance(); }, 3000));
    tktest::pump (200);
    // The window has a background colour of its own apart from the Workbench inside it, and both
    // must follow the palette.
    EXPECT_EQ (window->window().getBackgroundColour(), visual::darkPalette().paper);
    // Draws just a 10 by 10 piece of the Workbench. Its pixel (5, 5) is the point (25, 305), where
    // the bare backdrop shows.
    const auto image = wb().createComponentSnapshot ({20, 300, 10, 10});
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), visual::darkPalette().paper.getARGB()) << "the backdrop is repainted";
    EXPECT_EQ (prompt().findColour (juce::TextEditor::textColourId), visual::darkPalette().ink);

    // Every later start opens dark.
    window.reset();
    // The palette is shared by the whole process and would still be dark. Going back to light
    // means that only the stored choice can make the next open() dark.
    visual::setAppearance (visual::lightAppearance);
    open();
    EXPECT_TRUE (visual::isDarkAppearance());
}

TEST_F (WorkbenchView, applicationMenuOpensFoldersSafelyAndBringsBackTheQuickStart)
{
    juce::Array<juce::StringArray> launched;
    // Takes the place of starting a real program: it records the arguments and reports success. It
    // refers to the local list, so it is taken out again once the launches have been checked.
    setLaunchHook (
        [&] (const juce::StringArray& argv)
        {
            launched.add (argv);
            return true;
        });
    open();
    ASSERT_TRUE (waitReady());
    auto menu = [&] (const juce::String& item)
    {
        tktest::click (*tktest::findButton (wb(), "Settings"));
        EXPECT_TRUE (tktest::clickMenuItem (item)) << item;
        tktest::pump (100);
    };

    const auto library = env.stateDir().getChildFile ("Library");
    menu ("Open Library folder");
    menu ("Open session folder");
    EXPECT_TRUE (launched.isEmpty()) << "missing folders open nothing";
    // createDirectory makes the missing parents too, so this one call creates both the Library
    // folder and the sessions folder in it.
    library.getChildFile ("sessions").createDirectory();
    menu ("Open Library folder");
    menu ("Open session folder");
    ASSERT_EQ (launched.size(), 2);
    // Joining with a bar shows where one argument ends, so the folder is seen to be passed as a
    // single argument of its own.
    EXPECT_EQ (launched[0].joinIntoString ("|"), "xdg-open|" + library.getFullPathName());
    EXPECT_EQ (launched[1].joinIntoString ("|"), "xdg-open|" + library.getChildFile ("sessions").getFullPathName());
    setLaunchHook ({});

    // Dismissed quick start, asked back from KILN: it shows only when the user comes to PLAY.
    auto* card = dynamic_cast<P0QuickStart*> (tktest::findTitled (wb(), "Make your first sound"));
    ASSERT_NE (card, nullptr);
    tktest::click (card->primaryButton);
    EXPECT_EQ (tktest::findTitled (wb(), "Make your first sound"), nullptr);
    EXPECT_TRUE (prompt().hasKeyboardFocus (true)) << "Create your first sound puts the cursor in the prompt";
    tktest::click (button ("KILN"));
    menu ("Quick start / setup");
    // Asking for the card in KILN must be remembered without showing it; the click on PLAY below
    // brings it up.
    EXPECT_EQ (tktest::findTitled (wb(), "Make your first sound"), nullptr);
    tktest::click (button ("PLAY"));
    EXPECT_NE (tktest::findTitled (wb(), "Make your first sound"), nullptr);

    menu ("Reconnect sound engine");
    EXPECT_TRUE (waitFor ([] (const SessionView& s) { return s.ready; }));
}

TEST_F (WorkbenchView, closingWithAJobRunningReleasesTheLeaseAndSavesTheSession)
{
    // Long enough that the job is still unfinished when the window closes.
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "5000");
    open();
    ASSERT_TRUE (waitReady());
    // The fault serves as a counter. Ten are set, each release request uses up one, and nine left
    // after the close mean exactly one request. It must be set before the window closes.
    ASSERT_TRUE (env.injectFault (R"({"route":"leases.release","count":10})"));
    tktest::click (button ("GENERATE"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobState == "queued" || s.jobState == "running"; }));
    const auto jobId = session().jobId;

    // close() ends the program's side while the environment stays, so the fault count and the
    // session file can be read afterwards.
    window->close();
    EXPECT_EQ (env.pendingFaultCount ("leases.release"), 9) << "the lease was released once";

    const auto saved = juce::JSON::parse (env.sessionFile());
    EXPECT_EQ (saved.getProperty ("jobId", {}).toString(), jobId) << env.sessionFile().loadFileAsString();
    // The file keeps the state the job had at the close. An unfinished state in it is what the
    // next start turns into "lost".
    const auto state = saved.getProperty ("jobState", {}).toString();
    EXPECT_TRUE (state == "queued" || state == "running") << state;

    // The next start reports the job as lost and never resubmits it.
    open();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobState == "lost"; }, 10000));
    // A resubmitted job would have an id of its own, so the old id shows that none was sent.
    EXPECT_EQ (session().jobId, jobId);
    EXPECT_NE (tktest::findButton (wb(), "NEW JOB"), nullptr);
}

TEST_F (WorkbenchView, snapshotsOfEveryModeInBothAppearances)
{
    open (1440, 900);
    ASSERT_TRUE (waitReady());
    generateAndWait();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.results.empty() && s.selectedId.isNotEmpty(); }));
    tktest::click (*tktest::findButton (wb(), "Keep selected sound"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.library.empty(); }));
    const auto wav = env.root().getChildFile ("drops/Loop.wav");
    tktest::writeSineWav (wav, 2, 2.0);

    // The order matters: SetUp starts in light, the first pass ends by choosing Dark and the
    // second by choosing Light, so each name matches what is on screen.
    for (const auto* appearance : {"light", "dark"})
    {
        for (const auto& [tab, name] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"PLAY", "play"}, {"KILN", "kiln"}, {"LIBRARY", "library"}, {"LAB", "lab"}})
        {
            tktest::click (button (tab));
            // The LAB needs something to show. The first pass imports the file, and the second
            // finds the track still there and adds no other.
            if (juce::String (name) == "lab" && wb().getLabWorkspace().getProject().tracks.empty())
            {
                tktest::dropFiles (wb(), {wav.getFullPathName()}, {700, 450});
                ASSERT_TRUE (
                    tktest::pumpUntil ([&] { return !wb().getLabWorkspace().getProject().tracks.empty(); }, 10000));
            }
            tktest::pump (300);
            EXPECT_TRUE (
                tktest::saveSnapshot (wb(), juce::String ("workbench-") + name + "-" + appearance).existsAsFile());
        }
        tktest::click (button ("KILN"));
        tktest::click (button ("AUDIO TO AUDIO"));
        tktest::pump (500);
        tktest::saveSnapshot (wb(), juce::String ("workbench-kiln-variation-") + appearance);

        // Goes back to text generation, so that the next pass takes its plain KILN picture with
        // the same operation as the first.
        tktest::click (button ("TEXT TO AUDIO"));

        tktest::click (*tktest::findButton (wb(), "Settings"));
        ASSERT_TRUE (tktest::clickMenuItem ("Appearance"));
        ASSERT_TRUE (tktest::clickMenuItem (juce::String (appearance) == "light" ? "Dark" : "Light"));
        tktest::pump (300);
    }

    // The smallest and the design size.
    for (const auto& [w, h] : std::initializer_list<std::pair<int, int>>{{1280, 800}, {1920, 1080}})
    {
        window->setContentSize (w, h);
        for (const auto* tab : {"KILN", "LIBRARY"})
        {
            tktest::click (button (tab));
            tktest::pump (300);
            tktest::saveSnapshot (wb(), juce::String ("workbench-") + juce::String (tab).toLowerCase() + "-" +
                                            juce::String (w) + "x" + juce::String (h));
        }
    }
}

TEST_F (WorkbenchView, dropsThroughTheDisplayKeepWorkingAfterARefusal)
{
    const auto folder = env.root().getChildFile ("drops");
    const auto wav = [&] (const juce::String& name, double seconds)
    {
        const auto file = folder.getChildFile (name);
        tktest::writeSineWav (file, 1, seconds, 8000.0);
        return file.getFullPathName();
    };
    const auto broken = folder.getChildFile ("broken.wav");
    folder.createDirectory();
    // The name ends in .wav, so the file passes the check at the drop and is refused only when its
    // content is read.
    broken.replaceWithText ("RIFF, but nothing after it");
    // One second over the longest allowed source of 120 seconds.
    const auto tooLong = wav ("long.wav", 121.0);
    const juce::StringArray takes{wav ("a.wav", 0.5), wav ("b.wav", 0.6), wav ("c.wav", 0.7), wav ("d.wav", 0.8),
                                  wav ("e.wav", 0.9)};
    const juce::Point<int> middle (700, 450);

    open();
    ASSERT_TRUE (waitReady());
    ASSERT_EQ (wb().getMode(), mode::play);
    const auto dropOn = [&] (const juce::StringArray& files)
    { return tktest::dropFilesThroughDisplay (wb(), files, middle); };
    // Compares the path as well, because the source of the previous drop stays valid and would
    // satisfy the wait at once.
    const auto becomesSource = [&] (const juce::String& path)
    {
        return waitFor (
            [&] (const SessionView& s) { return s.source.valid && s.source.path.getFullPathName() == path; }, 10000);
    };

    // On a fresh window the files that cannot be sources say why.
    ASSERT_TRUE (dropOn ({broken.getFullPathName()}));
    EXPECT_TRUE (waitFor ([] (const SessionView& s) { return s.notice == "Source must be a mono/stereo WAV."; }, 10000))
        << session().notice;
    // The name alone decides the switch to KILN; the unreadable content is reported there as a
    // notice.
    EXPECT_EQ (wb().getMode(), mode::kiln);
    ASSERT_TRUE (dropOn ({tooLong}));
    EXPECT_TRUE (waitFor ([] (const SessionView& s)
                          { return s.notice == "Source duration must be between 0.05 and 120 seconds."; },
                          10000))
        << session().notice;

    // One file, another, two at once (refused, and said), then one at a time again.
    ASSERT_TRUE (dropOn ({takes[0]}));
    EXPECT_TRUE (becomesSource (takes[0])) << session().notice;
    ASSERT_TRUE (dropOn ({takes[1]}));
    EXPECT_TRUE (becomesSource (takes[1])) << session().notice;
    ASSERT_TRUE (dropOn ({takes[2], takes[3]}));
    EXPECT_EQ (wb().getToastText(), "Drop one WAV file at a time to use it as the source.");
    // takes[1] came in with the drop before the refused pair, so it must still be the source.
    EXPECT_TRUE (becomesSource (takes[1])) << "a refused drop changes nothing";
    // Starts at 2, the first file of the refused pair, which must be accepted when it comes alone.
    for (int i = 2; i < 5; ++i)
    {
        ASSERT_TRUE (dropOn ({takes[i]})) << i;
        EXPECT_TRUE (becomesSource (takes[i])) << "drop " << i << ": " << session().notice;
    }

    // LIBRARY the same; a file that is not a WAV is refused there too.
    tktest::click (button ("LIBRARY"));
    // This file is not written in this test. The refusal follows from its extension before
    // anything would open it.
    ASSERT_TRUE (dropOn ({folder.getChildFile ("notes.txt").getFullPathName()}));
    EXPECT_EQ (wb().getToastText(), "Only WAV files can be used as a source.");
    ASSERT_TRUE (dropOn ({takes[0]}));
    EXPECT_EQ (wb().getMode(), mode::kiln);
    EXPECT_TRUE (becomesSource (takes[0]));

    // LAB takes several WAV files; anything else is refused without stopping the next drop.
    tktest::click (button ("LAB"));
    auto& lab = wb().getLabWorkspace();
    // The added .txt makes the last extension the one that counts, and a single such name refuses
    // the whole drop, valid WAV included.
    ASSERT_TRUE (dropOn ({takes[0], broken.getFullPathName() + ".txt"}));
    EXPECT_EQ (wb().getToastText(), "Only WAV files can be added to LAB.");
    ASSERT_TRUE (dropOn ({takes[1], takes[2]}));
    // Exactly two tracks also shows that the refused drop added none.
    EXPECT_TRUE (tktest::pumpUntil ([&] { return lab.getProject().tracks.size() == 2; }, 10000)) << lab.getStatusText();
}

TEST_F (WorkbenchView, aLostAudioDeviceStopsBothPlayersAndTheNextPlayUsesItAgain)
{
    // Started before open(), so that it is there when the Workbench looks for its audio device.
    tktest::PrivateJackServer jack;
    if (!jack.isRunning())
        GTEST_SKIP() << "no JACK dummy server of this test's own could start";
    open();
    const auto take = env.root().getChildFile ("drops/take.wav");
    // Twenty seconds outlast the waits of this test, so a player that stops has lost its device
    // and not reached the end of the file.
    tktest::writeSineWav (take, 2, 20.0);
    auto& preview = wb().getPreview();

    // The audition of the KILN source plays, then the server goes away 0.4 s into it.
    ASSERT_TRUE (tktest::dropFiles (wb(), {take.getFullPathName()}, {700, 450}));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.source.valid; }, 10000)) << session().notice;
    // Found by component id because the button's text changes with the playing state. The
    // reference is used again after the server is back.
    auto& transport =
        *tktest::findShowing<juce::Button> (wb(), [] (juce::Button& b) { return b.getComponentID() == "transport"; });
    ASSERT_TRUE (tktest::pumpUntil ([&] { return transport.isEnabled(); }, 5000));
    tktest::click (transport);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return preview.positionSec() > 0.4; }, 5000));
    jack.stop();
    // Both the player and its button must show the stop; a stopped player under a pause icon would
    // mislead the user.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return !preview.isPlaying() && transport.getButtonText() == "Play"; }, 5000))
        << "the play icon shows again";
    // A session notice would outrank the audio problem on the status line, so this also shows that
    // no notice is set.
    EXPECT_EQ (statusLineFor (session(), preview.getOutputProblem(), mode::kiln).text,
               juce::String (audioOutputLostText));
    tktest::saveSnapshot (wb(), "device-lost-kiln");

    // Back: the next play is heard.
    ASSERT_TRUE (jack.start());
    tktest::click (transport);
    // Read after the click, so that the later position is measured from where the play resumed.
    // Only a working device moves it on.
    const auto resumedAt = preview.positionSec();
    EXPECT_TRUE (tktest::pumpUntil ([&] { return preview.positionSec() > resumedAt + 0.3; }, 5000))
        << "the device plays the audition again";
    EXPECT_TRUE (preview.getOutputProblem().isEmpty());

    // The LAB's transport on the same device: paused, said on its status line, and opened again at play.
    tktest::click (button ("LAB"));
    auto& lab = wb().getLabWorkspace();
    ASSERT_TRUE (tktest::dropFiles (wb(), {take.getFullPathName()}, {700, 450}));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab.getProject().tracks.size() == 1; }, 10000)) << lab.getStatusText();
    auto& clock = lab.getEngine().getClock();
    // Searched from the LAB workspace, since its transport button has the same component id as the
    // one of the preview.
    auto& labPlay =
        *tktest::findShowing<juce::Button> (lab, [] (juce::Button& b) { return b.getComponentID() == "transport"; });
    tktest::click (labPlay);
    // A quarter of the mix rate is a quarter of a second of audio: 12000 samples at a rate of
    // 48000.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return clock.getPosition() > clock.getMixRate() / 4; }, 5000));
    jack.stop();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return !clock.isPlaying(); }, 5000)) << "the LAB transport stops";
    EXPECT_EQ (lab.getStatusText(), juce::String (audioOutputLostText));
    tktest::click (labPlay);
    // Checked without waiting, because the click itself must find that no device is there. The
    // text differs from the one shown when a device is lost during play.
    EXPECT_FALSE (clock.isPlaying()) << "without a device nothing pretends to play";
    EXPECT_EQ (lab.getStatusText(), juce::String (audioOutputMissingText));

    ASSERT_TRUE (jack.start());
    tktest::click (labPlay);
    const auto from = clock.getPosition();
    EXPECT_TRUE (tktest::pumpUntil ([&] { return clock.getPosition() > from + clock.getMixRate() / 4; }, 5000))
        << "the LAB plays on the device again";
}

TEST_F (WorkbenchView, alertWindowsAndFileDialogsWearTheProgramsLook)
{
    // A job the last run left running is lost now: GENERATE asks first.
    env.stateDir().createDirectory();
    // Written before open(), which reads it. A stored job in the state "running" becomes a lost
    // one at the start, and this brings up the NEW JOB button and its question.
    tktest::writeText (env.sessionFile(), R"({"schemaVersion": 1, "prompt": "soft thud", "durationSec": 2,
        "variants": 1, "selectedId": "", "jobId": "abc", "jobState": "running"})");
    open();
    ASSERT_TRUE (waitReady());
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("NEW JOB").isEnabled(); }, 10000));
    const auto& p = visual::currentPalette();

    tktest::click (button ("NEW JOB"));
    // The first lookup mostly gives the variable its type. The alert may open later, so the loop
    // below looks again and assigns what it finds.
    auto* alert = tktest::findShowingOnDesktop<juce::AlertWindow> ([] (auto&) { return true; });
    ASSERT_TRUE (tktest::pumpUntil (
        [&] { return (alert = tktest::findShowingOnDesktop<juce::AlertWindow> ([] (auto&) { return true; })); }, 3000));
    EXPECT_NE (dynamic_cast<visual::Style*> (&alert->getLookAndFeel()), nullptr);
    const auto card = alert->createComponentSnapshot (alert->getLocalBounds());
    tktest::saveSnapshot (*alert, "alert-start-another-generation");
    // Pixels are compared on a picture of the alert alone, so what lies behind it on the display
    // plays no part.
    EXPECT_EQ (card.getPixelAt (card.getWidth() / 2, 6), p.popup) << "the card in the popup colour";
    EXPECT_EQ (card.getPixelAt (8, 8), p.popup) << "no icon cut off at the corner";
    EXPECT_NE (card.getPixelAt (40, 26), p.popup) << "the icon's outline, whole inside the card";
    auto* cancel = tktest::findButtonOnDesktop ("Cancel");
    ASSERT_NE (cancel, nullptr);
    // The button is checked apart from its window, since a component can carry a look of its own.
    EXPECT_NE (dynamic_cast<visual::Style*> (&cancel->getLookAndFeel()), nullptr);
    tktest::click (*cancel);
    // The alert must be gone before the file dialog is opened and searched for on the same
    // desktop.
    EXPECT_TRUE (tktest::pumpUntil (
        [] { return tktest::findShowingOnDesktop<juce::AlertWindow> ([] (auto&) { return true; }) == nullptr; }, 3000));

    if (juce::FileChooser::isPlatformDialogAvailable())
        return; // the desktop's own dialog wears the desktop's look
    tktest::click (button ("Open source WAV"));
    juce::FileChooserDialogBox* dialog = nullptr;
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        { return (dialog = tktest::findShowingOnDesktop<juce::FileChooserDialogBox> ([] (auto&) { return true; })); },
        5000));
    tktest::pump (200);
    EXPECT_NE (dynamic_cast<visual::Style*> (&dialog->getLookAndFeel()), nullptr);
    const auto shot = dialog->createComponentSnapshot (dialog->getLocalBounds());
    tktest::saveSnapshot (*dialog, "file-dialog-choose-source");
    EXPECT_EQ (shot.getPixelAt (shot.getWidth() / 2, 4), p.popup);
    auto* list = tktest::findShowing<juce::ListBox> (*dialog, [] (auto&) { return true; });
    ASSERT_NE (list, nullptr);
    const auto rows = list->createComponentSnapshot (list->getLocalBounds());
    EXPECT_EQ (rows.getPixelAt (rows.getWidth() - 30, rows.getHeight() - 4), p.surface) << "the file list on surface";
    ASSERT_TRUE (tktest::answerFileDialog ({}));
}
