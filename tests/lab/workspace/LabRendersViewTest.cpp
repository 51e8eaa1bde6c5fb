// The LAB's renders and what leaves the program on the test display: the render card and its menu, exports that
// never replace a file, bounce in place, stems that add up to the mix, clips and stems dragged out or put on the
// clipboard, the drag tile, and the clip and crossfade menus routed to their commands.
#include "WorkspaceFixture.h"

#include "lab/workspace/menus/ClipMenu.h"
#include "support/ForeignDropTarget.h"
#include "visual/FileClipboard.h"
#include "visual/FileClipboardPayload.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Gives an empty buffer when no registered format can open the file, so a failed read shows up in
// the callers as zero samples. Otherwise the buffer takes the file's own channel count and length,
// with no resampling, so callers may compare lengths frame for frame.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Looks only at the folder itself, not at its subfolders, and counts by name alone: a text file
// called ".wav" counts as much as a real render. The running totals in the tests depend on this.
int wavCount (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav");
}

/** Holds the LAB's one job thread until released, so that a test can act while a queued job waits. */
class Gate
{
public:
    // Takes up a thread of the pool at once. With a single job thread, whatever is queued after
    // this stays queued, in order, until the Gate goes out of scope.
    explicit Gate (juce::ThreadPool& pool)
    {
        // ThreadPool::addJob has one overload for functions returning a JobStatus and one for
        // functions returning nothing, and a bare lambda would fit both. Naming the std::function
        // type picks the first. The lambda holds its own copy of the shared pointer, not a
        // reference to the Gate.
        pool.addJob (std::function<juce::ThreadPoolJob::JobStatus()> (
            [open = open]
            {
                // The loop watches only this flag, not the pool's request to stop, so the thread
                // stays taken until the destructor sets it.
                while (!open->load())
                    juce::Thread::sleep (5);
                return juce::ThreadPoolJob::jobHasFinished;
            }));
    }
    // Opens the gate but does not wait for the held job or the queued ones. They run after the
    // scope has closed, which is why the tests call waitIdle() next.
    ~Gate() { open->store (true); }

private:
    // Shared between the Gate and its job: the job may still read the flag once more after the
    // Gate has been destroyed. The default initialiser runs before the constructor's body, so the
    // flag exists when the lambda copies it.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>> (false);
};

// Each test starts with a LAB in a real window and two one-second tracks, "Hit" at index 0 and
// "Pad" at index 1. Tests act through the LAB's own commands, then pump messages until the
// background work has ended, and judge by the status text, the files on disk and the project.
class LabRenders : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        // An unset DISPLAY arrives as a null pointer, which juce::String turns into an empty
        // string. A fatal failure here skips the test's body, but TearDown still runs, with the
        // window still null.
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1440, 800);
        addTracks (lab(), {"Hit", "Pad"}, env.root(), 1.0);
    }

    // The order matters: open menus go first, while the components they were opened over still
    // exist, then the window with the workspace in it, and last the environment of the base
    // fixture.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }
    // Worked out anew at each call from the project that is open, so after newProject() it names
    // another folder.
    juce::File renders() { return lab().getProjectFolder().getChildFile ("renders"); }
    juce::File dragOut() { return env.root().getChildFile ("Drag Out"); }
    // A reference into the project's track list with no range check. Adding a track can move the
    // list, so copy an id or a name out of it before doing anything that adds one.
    const Track& track (size_t index) { return lab().getProject().tracks[index]; }

    // Pumps the message loop rather than blocking, because completions come back through it. False
    // means that the wait timed out. Idle does not promise that the result has already been
    // placed, so several tests also pump for the result itself.
    bool waitIdle()
    {
        return pumpUntil ([this] { return !lab().isRenderBusy() && !lab().isStemRendering(); });
    }

    // Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function that
    // returns void. After a timeout it still returns whatever the last render was.
    juce::File renderNow()
    {
        lab().startRender ({});
        EXPECT_TRUE (waitIdle());
        return lab().getLastRender().file;
    }

    std::unique_ptr<ViewWindow> window;
};
} // namespace

// One long story in which each step builds on the files of the one before. The WAV count in the
// renders folder goes 1, 2, 3, 4, and one of those files is a stray that the test writes itself,
// so a new step that renders shifts every later total.
TEST_F (LabRenders, renderNewFillsTheCardOnceAndExportsNeverReplaceAFile)
{
    auto& card = lab().getRenderCard();
    EXPECT_FALSE (card.isVisible()) << "hidden until the first render";
    auto* renderNew = findButton (lab(), "RENDER NEW");
    ASSERT_NE (renderNew, nullptr);
    ASSERT_TRUE (renderNew->isEnabled());
    {
        // Keeps the first render in the queue, so that the second click surely finds it
        // unfinished. Without the gate a fast render could end between the clicks and the second
        // would rightly start another.
        Gate gate (lab().getJobPool());
        click (*renderNew);
        click (*renderNew);
        EXPECT_TRUE (lab().isRenderBusy());
        EXPECT_EQ (lab().getStatusText(),
                   "Rendering revision " + juce::String (lab().getProject().revision) + " offline...");
    }
    ASSERT_TRUE (waitIdle());
    EXPECT_EQ (wavCount (renders()), 1) << "a second press while it renders starts nothing";

    const auto render = lab().getLastRender().file;
    ASSERT_TRUE (render.existsAsFile());
    EXPECT_TRUE (lab().getStatusText().startsWith ("Rendered " + render.getFileName() + "  /  0:01.000  /  peak "));
    EXPECT_TRUE (card.isVisible());
    EXPECT_EQ (card.file, render);
    EXPECT_EQ (card.label, lab().getProject().title + "  /  render r" + juce::String (lab().getProject().revision));
    EXPECT_TRUE (card.detailText().startsWith (juce::String (juce::CharPointer_UTF8 ("0:01.000 \xc2\xb7 peak "))))
        << card.detailText();
    EXPECT_EQ (card.peaks.size(), 40u);
    // The card's bounds, which are relative to its parent, match its screen position seen from the
    // LAB only if the parent's origin is the LAB's own.
    EXPECT_EQ (card.getBounds(), lab().getLocalArea (nullptr, card.getScreenBounds()));
    // Kept as a reference on purpose: the same list is looked at again after later renders and
    // must have grown by then.
    const auto& listed = lab().getSourcePanel().rendersList.getItems();
    ASSERT_EQ (listed.size(), 1u) << "ADD SOUND's renders list follows each render";
    EXPECT_EQ (listed[0].file, render);
    EXPECT_EQ (listed[0].label, "Render r" + juce::String (lab().getProject().revision));
    // Has the right extension but no provenance record. From here on it adds one to each
    // wavCount() of this folder, while the list of renders must leave it out.
    writeText (renders().getChildFile ("stray.wav"), "not a render of this project");

    // The card's buttons shorten below 640 pixels.
    for (const auto& [width, texts] :
         {std::pair (639, juce::StringArray{"+ TRACK", "KILN", "LIBRARY", "SHOW"}),
          std::pair (640, juce::StringArray{"+ ADD AS TRACK", "SEND TO KILN", "TO LIBRARY", "REVEAL"})})
    {
        card.setSize (width, 50);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ ((juce::StringArray{card.getAddButton().getButtonText(), card.getKilnButton().getButtonText(),
                                      card.getLibraryButton().getButtonText(), card.getRevealButton().getButtonText()}),
                   texts);
        // The last button keeps a margin of 10 pixels in both layouts: its right edge is at 629
        // for a width of 639, and at 630 for 640.
        EXPECT_EQ (card.getRevealButton().getRight(), width - 10);
    }
    // Lets the LAB lay the card out again after the widths forced on it above; the menus below
    // open at the card's centre.
    lab().resized();

    // Export: a taken name is refused, ".wav" is added, and the export is a copy of its render.
    const auto taken = env.root().getChildFile ("taken.wav");
    // The name is given without its extension below, so the refusal shows that ".wav" is added
    // before the check for an existing file. The contents are read back to prove that nothing was
    // written over.
    writeText (taken, "mine");
    lab().exportBounceTo (env.root().getChildFile ("taken"));
    EXPECT_EQ (lab().getStatusText(), "Choose a new file name; existing files are never replaced.");
    EXPECT_TRUE (lab().isStatusWarning());
    EXPECT_EQ (taken.loadFileAsString(), "mine");
    // Checked with no waiting: a refusal is decided in the call itself and queues no job.
    EXPECT_FALSE (lab().isRenderBusy());

    // An export of the project as it was rendered copies that render; after an edit it renders again.
    lab().exportBounceTo (env.root().getChildFile ("mix"));
    ASSERT_TRUE (waitIdle());
    const auto exported = env.root().getChildFile ("mix.wav");
    ASSERT_TRUE (exported.existsAsFile()) << lab().getStatusText();
    EXPECT_TRUE (exported.hasIdenticalContentTo (render));
    EXPECT_TRUE (lab().getStatusText().startsWith ("Exported mix.wav  /  0:01.000  /  peak ")) << lab().getStatusText();
    // Two files are the first render and the stray. A needless second render would have made it
    // three.
    EXPECT_EQ (wavCount (renders()), 2) << "the render was up to date: nothing rendered again";

    // The gain is written straight into the project and then committed. The comparison below reads
    // getLastRender() after the wait, so it is held against the new render and not the one from
    // before the edit.
    live (lab()).tracks[0].clips[0].gainDb = -6.0;
    lab().commitEdit (true);
    lab().exportBounceTo (env.root().getChildFile ("mix edited"));
    ASSERT_TRUE (waitIdle());
    EXPECT_TRUE (env.root().getChildFile ("mix edited.wav").hasIdenticalContentTo (lab().getLastRender().file));
    // Two renders and the stray.
    EXPECT_EQ (wavCount (renders()), 3) << "an edit since the render makes the export render";
    ASSERT_EQ (listed.size(), 2u) << "a WAV without its provenance record is not listed";

    // A render changed on disk since it was made is rendered again rather than handed out.
    const auto lastFile = lab().getLastRender().file;
    {
        // Overwrites the last 8 bytes in place. The stream opens an existing file at its end
        // without emptying it, so stepping back 8 and writing one 64-bit value leaves the length
        // as it was: comparing sizes alone would not notice the change. The scope closes the
        // stream, and so flushes it, before the export reads the file.
        juce::FileOutputStream out (lastFile);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (lastFile.getSize() - 8);
        out.writeInt64 (0x0102030405060708);
    }
    lab().exportBounceTo (env.root().getChildFile ("mix again"));
    ASSERT_TRUE (waitIdle());
    // Three renders and the stray. The altered file stays where it is and the new render gets a
    // name of its own, which is why the export can be compared with both.
    EXPECT_EQ (wavCount (renders()), 4);
    EXPECT_TRUE (env.root().getChildFile ("mix again.wav").hasIdenticalContentTo (lab().getLastRender().file));
    EXPECT_FALSE (env.root().getChildFile ("mix again.wav").hasIdenticalContentTo (lastFile));

    // The card's menu: to the clipboard, to the drag tile, and a vanished file refused.
    FileClipboard clipboard;
    const auto latest = lab().getLastRender().file;
    ASSERT_TRUE (
        chooseFromMenu ([&] { lab().showRenderCardMenu (card.getScreenBounds().getCentre()); }, "Copy as file"));
    EXPECT_EQ (lab().getStatusText(), "Copied " + latest.getFileName() +
                                          " as a file: paste it into Explorer or any app that takes pasted files.");
    // Programs that paste text and not files get the full path of the render.
    EXPECT_EQ (pasteFromClipboard ("UTF8_STRING"), latest.getFullPathName());
    ASSERT_TRUE (
        chooseFromMenu ([&] { lab().showRenderCardMenu (card.getScreenBounds().getCentre()); }, "Float for dragging"));
    auto* tile = lab().getDragTile();
    ASSERT_NE (tile, nullptr);
    EXPECT_TRUE (tile->isVisible());
    EXPECT_EQ (tile->getFile(), latest);
    EXPECT_EQ (tile->getBody().label, latest.getFileNameWithoutExtension());
    EXPECT_EQ (tile->getName(), "Drag out");
    // The tile opens with its right edge 40 pixels inside the LAB's right edge.
    EXPECT_EQ (tile->getScreenX(), lab().getScreenBounds().getRight() - tile->getWidth() - 40);
    // Closing only hides the tile. The pointer stays valid, and the next offer must show this same
    // object again.
    tile->closeButtonPressed();
    EXPECT_FALSE (tile->isVisible());
    lab().onRenderCardMenuResult (1, latest);
    EXPECT_EQ (lab().getDragTile(), tile) << "one tile, shown again";
    EXPECT_TRUE (tile->isVisible());

    // Deleted behind the LAB's back, so the menu results below still carry a path that was good
    // when the menu opened. Both the tile and the other command have to look at the disk again
    // before they act.
    latest.deleteFile();
    for (int item : {1, 3})
    {
        lab().onRenderCardMenuResult (item, latest);
        EXPECT_TRUE (lab().isStatusWarning());
    }
    lab().onRenderCardMenuResult (3, latest);
    EXPECT_EQ (lab().getStatusText(), "The render file is no longer there: " + latest.getFullPathName());

    // Another project hides the card, and a render of the closed one does not bring it back.
    {
        // Puts the order beyond doubt: the render is queued for the old project, the project
        // changes, and only then does the render run.
        Gate gate (lab().getJobPool());
        lab().startRender ({});
        lab().newProject ("Next");
        EXPECT_FALSE (card.isVisible());
    }
    ASSERT_TRUE (waitIdle());
    // Delivers any callback still waiting after the LAB has gone idle, so that a card shown late
    // would be caught by the check below.
    flushMessages();
    // The late render is still recorded as a good one; only the card must stay hidden.
    EXPECT_TRUE (lab().getLastRender().ok);
    EXPECT_FALSE (card.isVisible());
}

// Needs a home folder with no Documents folder in it. The first half makes the refusals, which
// need no dialog; the second answers the file dialogs with a chosen name.
TEST_F (LabRenders, withoutADocumentsFolderTheExportsOfferTheHomeFolderAndRefuseAMissingOne)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // A precondition, not a result: with a Documents folder present, the path used below would be
    // a valid place and the dialogs could open there.
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).isDirectory())
        << "a new user's home";

    // A chosen folder that does not exist is refused before anything is rendered.
    const auto missing = home.getChildFile ("Documents/mix.wav");
    lab().exportBounceTo (missing);
    EXPECT_EQ (lab().getStatusText(), "There is no folder " + missing.getParentDirectory().getFullPathName() +
                                          ": choose a place that exists. Nothing was exported.");
    EXPECT_TRUE (lab().isStatusWarning());
    EXPECT_FALSE (lab().isRenderBusy());
    // Stronger than counting files: not even the folder for renders was created, so the refusal
    // came before any rendering began.
    EXPECT_FALSE (renders().exists()) << "nothing rendered";
    lab().exportStemTo (track (0).trackId, missing);
    EXPECT_TRUE (lab().getStatusText().startsWith ("There is no folder ")) << lab().getStatusText();
    EXPECT_FALSE (lab().isStemRendering());

    // The steps below search for JUCE's own file browser on the desktop, which a system dialog
    // does not have. Skipping here keeps the refusals above as checked.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a system file dialog cannot be driven here";
    // An empty File means that no browser is showing yet, so the same function serves both as the
    // wait condition and as the check of where the dialog opened.
    const auto chooserFolder = []
    {
        auto* browser = findShowingOnDesktop<juce::FileBrowserComponent> ([] (auto&) { return true; });
        return browser != nullptr ? browser->getRoot() : juce::File();
    };
    // Follows the pattern of title, revision and extension: a project called "Song" at revision 3
    // would give "Song_r3.wav".
    const auto offered =
        home.getChildFile (lab().getProject().title + "_r" + juce::String (lab().getProject().revision) + ".wav");
    lab().exportBounce();
    ASSERT_TRUE (pumpUntil ([&] { return chooserFolder() != juce::File(); }, 5000));
    EXPECT_EQ (chooserFolder(), home);
    ASSERT_TRUE (answerFileDialog (offered));
    ASSERT_TRUE (waitIdle());
    EXPECT_TRUE (offered.existsAsFile()) << lab().getStatusText();
    EXPECT_TRUE (lab().getStatusText().startsWith ("Exported " + offered.getFileName())) << lab().getStatusText();
    // The export to the home folder is a copy; the render it was made from stays in the project.
    EXPECT_EQ (wavCount (renders()), 1) << "one render, in the project";

    lab().exportStem (track (0).trackId);
    ASSERT_TRUE (pumpUntil ([&] { return chooserFolder() != juce::File(); }, 5000));
    EXPECT_EQ (chooserFolder(), home);
    ASSERT_TRUE (answerFileDialog (home.getChildFile ("Hit stem.wav")));
    ASSERT_TRUE (waitIdle());
    EXPECT_TRUE (home.getChildFile ("Hit stem.wav").existsAsFile()) << lab().getStatusText();
}

// Each successful bounce adds one track and one WAV, so the test follows the track count from 2 to
// 5 and the WAV count from 0 to 3. After that neither may grow for a bounce that was dropped or
// refused.
TEST_F (LabRenders, bounceInPlacePlacesANewTrackUnlessTheProjectChangedMeanwhile)
{
    lab().selectClip (track (0).clips[0].clipId);
    lab().duplicateSelectedClips();
    ASSERT_EQ (track (0).clips.size(), 2u);
    // Sets the selection outright, so the bounce covers both clips whatever duplicating left
    // selected.
    live (lab()).uiState.selectedClipIds = {track (0).clips[0].clipId, track (0).clips[1].clipId};

    // B bounces the two clips of one track under its name.
    EXPECT_TRUE (lab().handleKey (juce::KeyPress ('b')));
    EXPECT_EQ (lab().getStatusText(), "Bouncing hit bounce in place...");
    ASSERT_TRUE (waitIdle());
    // The new track is placed by a completion on the message loop, which may run after the LAB
    // reports idle, so the track itself is waited for.
    ASSERT_TRUE (pumpUntil ([this] { return lab().getProject().tracks.size() == 3; })) << lab().getStatusText();
    EXPECT_TRUE (lab().getStatusText().startsWith ("Bounced in place as ")) << lab().getStatusText();
    // A reference into the new track, used only until the next bounce adds another one and may
    // move the list.
    const auto& bounced = track (2).clips.at (0);
    EXPECT_EQ (bounced.timelineStartFrame, 0);
    // The bounce runs from frame 0 to the end of the second clip, so its length equals that clip's
    // end frame. A bounce of the first clip alone would be shorter.
    EXPECT_EQ (bounced.timelineDurationFrames, track (0).clips[1].endFrame());
    EXPECT_FALSE (track (0).mute);
    EXPECT_EQ (wavCount (renders()), 1);
    // Each bounced WAV has a provenance record beside it, the kind of record that the list of
    // renders goes by.
    EXPECT_EQ (renders().getNumberOfChildFiles (juce::File::findFiles, "*.provenance.json"), 1);
    // Stage folders are made next to the project folder and not inside it, so the search starts
    // from its parent.
    EXPECT_EQ (lab().getProjectFolder().getParentDirectory().getNumberOfChildFiles (juce::File::findDirectories,
                                                                                    ".tk-stage-*"),
               0)
        << "the stage goes with the completion";

    // Clips of two tracks, with their sources muted, through the clip menu.
    live (lab()).uiState.selectedClipIds = {track (0).clips[0].clipId, track (1).clips[0].clipId};
    // The same command as B with a different option: clips from more than one track are bounced
    // under the name "selection" instead of a track's name, and this item also mutes the tracks
    // they came from.
    lab().onClipMenuResult (clipMenuBounceMutingSources, {});
    EXPECT_EQ (lab().getStatusText(), "Bouncing selection bounce in place...");
    ASSERT_TRUE (waitIdle());
    ASSERT_TRUE (pumpUntil ([this] { return lab().getProject().tracks.size() == 4; })) << lab().getStatusText();
    EXPECT_TRUE (track (0).mute);
    EXPECT_TRUE (track (1).mute);

    // The track menu bounces a whole track, unmuted.
    const auto tracksBeforeMenu = lab().getProject().tracks.size();
    lab().onTrackMenuResult (track (1).trackId, 9);
    ASSERT_TRUE (waitIdle());
    ASSERT_TRUE (pumpUntil ([&] { return lab().getProject().tracks.size() == tracksBeforeMenu + 1; }))
        << lab().getStatusText();
    // One WAV for each of the three bounces so far.
    EXPECT_EQ (wavCount (renders()), 3);

    // An edit while the bounce waits drops its result.
    const auto tracksBefore = lab().getProject().tracks.size();
    {
        // Holds the bounce in the queue while the project is edited beneath it. The second request
        // comes while the first is still waiting, and must not add a track either.
        Gate gate (lab().getJobPool());
        lab().bounceTrackInPlace (track (1).trackId, false, false);
        EXPECT_TRUE (lab().isRenderBusy());
        lab().bounceInPlace (false, false);
        live (lab()).tracks[1].gainDb = -6.0;
        lab().commitEdit (true);
    }
    ASSERT_TRUE (waitIdle());
    // A result that was wrongly kept would be placed from the message loop, so the queue is
    // emptied before the tracks are counted.
    flushMessages();
    EXPECT_EQ (lab().getProject().tracks.size(), tracksBefore);
    EXPECT_EQ (wavCount (renders()), 3) << "nothing of the dropped bounce is kept";
    // The text is still the one from the start of the bounce, which shows that neither a success
    // nor a warning was reported for the dropped result.
    EXPECT_TRUE (lab().getStatusText().startsWith ("Bouncing ")) << "and nothing is said";

    // The refusals.
    live (lab()).addTrack ("Empty");
    lab().commitEdit (true);
    lab().bounceTrackInPlace (lab().getProject().tracks.back().trackId, false, false);
    EXPECT_EQ (lab().getStatusText(), "That track has no clips to bounce.");
    // A new project has nothing selected, which is the simplest way to reach the refusal for an
    // empty selection.
    lab().newProject ("Empty");
    lab().bounceInPlace (false, false);
    EXPECT_EQ (lab().getStatusText(), "Select clips (or a track) to bounce in place.");
    EXPECT_TRUE (lab().isStatusWarning());
}

// Renders the mix, then each track as a stem, and adds the stems up sample by sample. Gain, pan
// and a late start are set first, so that a stem which left one of them out would not add up.
TEST_F (LabRenders, exportedStemsAddUpToTheMixRender)
{
    live (lab()).tracks[0].gainDb = -3.0;
    live (lab()).tracks[1].pan = 0.4;
    // Half a second at 44100 frames a second. The Pad clip now ends half a second after the Hit
    // clip, so the Hit stem has to be filled up with silence to be as long as the mix.
    live (lab()).tracks[1].clips[0].timelineStartFrame = 22050;
    lab().commitEdit (true);
    const auto mix = readWav (renderNow());
    ASSERT_GT (mix.getNumSamples(), 0);

    juce::AudioBuffer<float> sum (2, mix.getNumSamples());
    // A new AudioBuffer does not clear its memory, and the stems are added to what is there.
    sum.clear();
    for (size_t i = 0; i < 2; ++i)
    {
        // A copy, since it is still needed for file names and messages after the export has run.
        const auto name = track (i).name;
        lab().exportStemTo (track (i).trackId, env.root().getChildFile (name));
        ASSERT_TRUE (waitIdle());
        ASSERT_EQ (lab().getStatusText(), "Exported the " + name + " stem to " + name + ".wav.");
        const auto stem = readWav (env.root().getChildFile (name + ".wav"));
        // Has to be fatal: the additions below use the stem's length for both buffers, and a
        // longer stem would write past the end of the sum.
        ASSERT_EQ (stem.getNumSamples(), mix.getNumSamples()) << name;
        for (int channel = 0; channel < 2; ++channel)
            sum.addFrom (channel, 0, stem, channel, 0, stem.getNumSamples());
    }
    float worst = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < mix.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (sum.getSample (channel, i) - mix.getSample (channel, i)));
    // The stems are added in floating point after a trip through files, so a tiny difference is
    // allowed. It is the worst single sample that counts, not an average that could hide a short
    // fault.
    EXPECT_LT (worst, 1e-5f);
    // Guards against a hollow pass: a silent mix and silent stems would also add up.
    EXPECT_GT (mix.getMagnitude (0, mix.getNumSamples()), 0.1f);

    // The loop above has already made Hit.wav, so this is a real clash of names.
    lab().exportStemTo (track (0).trackId, env.root().getChildFile ("Hit.wav"));
    EXPECT_EQ (lab().getStatusText(), "Choose a new file name; existing files are never replaced.");
    EXPECT_FALSE (lab().isStemRendering());
}

TEST_F (LabRenders, clipsLeaveAsRenderedCopiesThatAreReusedWhileIdentical)
{
    // Copied because the edits below go through the project that holds it.
    const auto clipId = track (0).clips[0].clipId;
    const auto first = dragOut().getChildFile ("Hit clip.wav");
    juce::String error;
    // Returns the file, or an empty File with the reason in the second argument.
    EXPECT_EQ (lab().dragOutClip (clipId, error), first) << error;
    EXPECT_EQ (lab().dragOutClip (clipId, error), first) << "the identical copy is reused";
    EXPECT_EQ (wavCount (dragOut()), 1);
    EXPECT_EQ (readWav (first).getNumSamples(), 44100);

    live (lab()).tracks[0].clips[0].gainDb = -6.0;
    lab().commitEdit (true);
    // The gain changed the sound, so the first copy no longer matches. A numbered name is used and
    // the first file stays as it was, which matters if another program is already using it.
    EXPECT_EQ (lab().dragOutClip (clipId, error), dragOut().getChildFile ("Hit clip(2).wav"));
    EXPECT_EQ (wavCount (dragOut()), 2);
    EXPECT_EQ (lab().dragOutClip ("gone", error), juce::File());
    EXPECT_EQ (error, "That clip no longer exists.");

    // What the drop hands the system for each description.
    juce::StringArray files;
    // Starts as true so that the check below proves that the LAB itself turned it off: the
    // receiver may copy the file but not move it away.
    bool canMove = true;
    // Stands in for JUCE asking what to hand over when a drag leaves the window. The list is
    // emptied before each call, so it never holds a file from an earlier drop.
    const auto drop = [&] (const juce::String& description)
    {
        files.clear();
        return lab().shouldDropFilesWhenDraggedExternally ({description, &lab(), {}}, files, canMove);
    };
    ASSERT_TRUE (drop ("lab-clip:" + clipId));
    // Files are handed over as URIs and not as plain paths.
    EXPECT_EQ (files, juce::StringArray (fileUri (dragOut().getChildFile ("Hit clip(2).wav"))));
    EXPECT_FALSE (canMove);
    EXPECT_EQ (lab().getStatusText(),
               "Dropped the clip as Hit clip(2).wav (rendered as it sounds; the project is unchanged).");
    lab().selectClip ({});
    // Taken after the deselection, which may change the text, so the comparison below is only
    // about the drop.
    const auto status = lab().getStatusText();
    ASSERT_TRUE (drop ("lab-file:" + first.getFullPathName()));
    EXPECT_EQ (files, juce::StringArray (fileUri (first)));
    EXPECT_EQ (lab().getStatusText(), status) << "a render leaves without a word";
    EXPECT_FALSE (drop ("lab-clip:gone"));
    EXPECT_EQ (lab().getStatusText(), "That clip no longer exists.");
    EXPECT_FALSE (drop ("lab-artifact:" + juce::String::repeatedString ("0", 64)));
    EXPECT_EQ (lab().getStatusText(), "That sound is no longer listed.");
    // Only a full path is accepted after this prefix.
    EXPECT_FALSE (drop ("lab-file:relative/path.wav"));
    EXPECT_FALSE (drop ("something else"));
    // Speaks for the last refusal only, as each call empties the list first.
    EXPECT_TRUE (files.isEmpty());

    // The clip menu's clipboard and tile offers.
    FileClipboard clipboard;
    lab().selectClip (clipId);
    lab().onClipMenuResult (clipMenuCopyClipAsFile, {});
    // The clip has not changed since the edit above, so the second copy is used again and no third
    // one is made.
    EXPECT_EQ (pasteFromClipboard ("UTF8_STRING"), dragOut().getChildFile ("Hit clip(2).wav").getFullPathName());
    lab().onClipMenuResult (clipMenuFloatClip, {});
    ASSERT_NE (lab().getDragTile(), nullptr);
    EXPECT_EQ (lab().getDragTile()->getBody().label, "Hit clip");
    // A clip is rendered before its tile is shown, unlike a stem, whose tile can appear while the
    // work still goes on.
    EXPECT_FALSE (lab().getDragTile()->getBody().rendering);

    // A Drag Out folder that cannot be made.
    const auto blocker = env.root().getChildFile ("blocked");
    // No folder can be created beneath a plain file, so pointing the LAB's root below this one
    // makes the failure certain without touching permissions.
    writeText (blocker, "a file, not a folder");
    env.set ("TK_LAB_ROOT", blocker.getChildFile ("inner/lab").getFullPathName());
    lab().onClipMenuResult (clipMenuCopyClipAsFile, {});
    EXPECT_EQ (lab().getStatusText(), "The Drag Out folder could not be created.");
    EXPECT_TRUE (lab().isStatusWarning());
}

// The first half uses simulated mouse events to find where a drag begins and to show that it costs
// nothing inside the window. The second moves the display's real pointer, since leaving the window
// is what starts the hand-over.
TEST_F (LabRenders, theClipHandleDragsTheSelectedClipOutOfTheWindow)
{
    const auto clipId = track (0).clips[0].clipId;
    lab().selectClip (clipId);
    const auto handle = lab().clipHandleArea();
    // The clip has to be selected first; an empty area would put the gesture at a meaningless
    // point.
    ASSERT_FALSE (handle.isEmpty());
    const auto centre = handle.getCentre();
    {
        // The button is released when the gesture goes out of scope, so the drag is examined
        // inside the braces and its end after them.
        MouseGesture gesture (lab(), centre);
        gesture.moveTo (centre + juce::Point<int> (7, 0));
        EXPECT_FALSE (lab().isDragAndDropActive()) << "7 pixels are not a drag";
        gesture.moveTo (centre + juce::Point<int> (8, 0));
        ASSERT_TRUE (lab().isDragAndDropActive());
        EXPECT_EQ (lab().getCurrentDragDescription().toString(), "lab-clip:" + clipId);
    }
    EXPECT_TRUE (pumpUntil ([this] { return !lab().isDragAndDropActive(); }, 2000)) << "the release ends the drag";
    // Rendering waits until the drag leaves the window, so rearranging clips inside it does not
    // fill the Drag Out folder.
    EXPECT_FALSE (dragOut().exists()) << "a drag inside the window renders nothing";

    // Out of the window with the display's pointer: the drop gets the rendered clip.
    const auto from = lab().localPointToGlobal (centre);
    const auto outside = juce::Point<int> (lab().getScreenBounds().getRight() + 200, from.y);
    const auto copy = dragOut().getChildFile ("Hit clip.wav");
    bool dropped = false;
    // Real pointer drags depend on the display's timing, so there are up to three tries, each
    // slower than the last, with steps of 150, 300 and 450.
    for (int attempt = 1; attempt <= 3 && !dropped; ++attempt)
    {
        // The first 20 pixels pass the 8-pixel threshold and start the drag, the next point takes
        // it outside, and the last 10 pixels give a further movement there before the release.
        ASSERT_TRUE (realPointerDrag (
            {from, from + juce::Point<int> (20, 0), outside, outside + juce::Point<int> (10, 0)}, 150 * attempt))
            << "needs xdotool";
        dropped = pumpUntil ([&] { return copy.existsAsFile(); }, 5000);
    }
    ASSERT_TRUE (dropped) << lab().getStatusText();
    EXPECT_EQ (lab().getStatusText(),
               "Dropped the clip as Hit clip.wav (rendered as it sounds; the project is unchanged).");
}

// Drops on a window that accepts the file but does not complete the exchange. The LAB must treat
// its own release as the end; a drag that stayed open would land at the next click, which the
// clicks on an empty lane would bring out.
TEST_F (LabRenders, aDragOutThatTheOtherProgramNeverFinishesEndsAtTheReleaseAndNoLaterClickDropsIt)
{
    lab().selectClip (track (0).clips[0].clipId);
    const auto from = lab().localPointToGlobal (lab().clipHandleArea().getCentre());
    const auto window = lab().getTopLevelComponent()->getScreenBounds();
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // With the smallest gap of 120 pixels, the other window is 100 wide: 10 are left free on each
    // side.
    ASSERT_GE (display.getRight() - window.getRight(), 120) << "room for the other program's window";
    ForeignDropTarget other (window.getRight() + 10, window.getY(), display.getRight() - window.getRight() - 20, 300);
    ASSERT_TRUE (other.isOpen());
    // The middle of the gap is also the middle of the other window, as its margins are equal, and
    // 150 is half its height.
    const auto over = juce::Point<int> ((window.getRight() + display.getRight()) / 2, window.getY() + 150);

    bool dropped = false;
    for (int attempt = 1; attempt <= 3 && !dropped; ++attempt)
    {
        ASSERT_TRUE (realPointerDrag ({from, from + juce::Point<int> (20, 0), over, over + juce::Point<int> (10, 0)},
                                      150 * attempt))
            << "needs xdotool";
        dropped = pumpUntil ([&] { return other.dropCount() > 0; }, 3000);
    }
    ASSERT_TRUE (dropped) << lab().getStatusText();
    EXPECT_TRUE (lab().getStatusText().startsWith ("Dropped the clip as ")) << lab().getStatusText();

    // The user goes on in the LAB: a click on an empty lane of the timeline adds nothing.
    const auto& timeline = lab().getTimeline();
    // Lane index 2 is the first one below the two tracks. A drop there would add to the project,
    // so the track count and the word "Added" both show whether the old drag was still alive.
    const auto empty = timeline.localPointToGlobal (
        juce::Point<int> (timeline.getWidth() / 2, juce::roundToInt (timeline.view.laneTop (2) + 30.0f)));
    ASSERT_TRUE (realPointerDrag ({empty}, 100));
    // Leaves time for a late drop to arrive. Checking at once would pass even if one were on its
    // way.
    pump (500);
    EXPECT_EQ (lab().getProject().tracks.size(), 2u) << lab().getStatusText();
    EXPECT_FALSE (lab().getStatusText().startsWith ("Added")) << lab().getStatusText();

    // The same from the drag tile, which can then be dragged again.
    const auto copy = dragOut().getChildFile ("Hit clip.wav");
    ASSERT_TRUE (copy.existsAsFile());
    lab().offerFileOutside (copy, "Hit clip", juce::Colours::orange, false);
    auto* tile = lab().getDragTile();
    ASSERT_NE (tile, nullptr);
    // The tile's screen position can only be used for the real pointer once its window is on the
    // display.
    ASSERT_TRUE (pumpUntil ([&] { return tile->getBody().isShowing(); }, 3000));
    const auto grip = tile->getBody().getScreenBounds().getCentre();
    // The target's count already includes the clip's drop, so only a higher number proves that the
    // tile's drag arrived.
    const auto before = other.dropCount();
    dropped = false;
    for (int attempt = 1; attempt <= 3 && !dropped; ++attempt)
    {
        ASSERT_TRUE (realPointerDrag ({grip, grip + juce::Point<int> (20, 0), over, over + juce::Point<int> (10, 0)},
                                      150 * attempt));
        dropped = pumpUntil ([&] { return other.dropCount() > before; }, 3000);
    }
    ASSERT_TRUE (dropped);
    // The tile refuses to start a new drag while this flag is set, so it has to fall even though
    // the other program never finishes.
    EXPECT_TRUE (pumpUntil ([&] { return !tile->getBody().dragging; }, 3000)) << "the tile drags again";
    ASSERT_TRUE (realPointerDrag ({empty}, 100));
    pump (500);
    EXPECT_EQ (lab().getProject().tracks.size(), 2u) << lab().getStatusText();
}

// A stem takes time, so a request is answered in two steps: something is shown or said at once,
// and the tile or the clipboard gets the file when the render ends.
TEST_F (LabRenders, stemsGoToAWaitingTileOrTheClipboardWhenTheyAreReady)
{
    FileClipboard clipboard;
    const auto hit = track (0).trackId, pad = track (1).trackId;
    lab().offerStemOutside (hit, false);
    auto* tile = lab().getDragTile();
    ASSERT_NE (tile, nullptr);
    EXPECT_TRUE (tile->isVisible());
    // Read before any messages are pumped, so this is the state that the request itself left
    // behind.
    EXPECT_TRUE (tile->getBody().rendering) << "shown at once while the stem renders";
    EXPECT_EQ (tile->getBody().label, "Hit stem");
    EXPECT_EQ (lab().getStatusText(), "Rendering the Hit stem in the background (Esc cancels)...");
    ASSERT_TRUE (waitIdle());
    // The tile is switched over by the completion, which can come after the stem job has ended.
    ASSERT_TRUE (pumpUntil ([&] { return !tile->getBody().rendering; }));
    EXPECT_EQ (tile->getFile(), dragOut().getChildFile (lab().getProject().title + " - Hit stem.wav"));
    EXPECT_TRUE (tile->getFile().existsAsFile());
    EXPECT_EQ (lab().getStatusText(),
               "The Hit stem is ready: drag its track circle (EDIT or MIX) out to a DAW or a folder.");

    // A rendered stem goes at once; one still to render goes to the clipboard when it is done.
    ASSERT_TRUE (chooseFromMenu ([&] { lab().showTrackMenu (hit, lab().getScreenBounds().withSize (100, 24)); },
                                 "Copy stem as file"));
    // The stem is up to date, so the copy needs no wait: the clipboard already holds the file that
    // the tile was given.
    EXPECT_EQ (pasteFromClipboard ("UTF8_STRING"), tile->getFile().getFullPathName());
    lab().onTrackMenuResult (pad, 11);
    ASSERT_TRUE (waitIdle());
    // Waits for the status text because the clipboard is filled only at the end of the render.
    ASSERT_TRUE (pumpUntil ([&] { return lab().getStatusText().startsWith ("Copied "); })) << lab().getStatusText();
    EXPECT_TRUE (pasteFromClipboard ("UTF8_STRING").endsWith (" - Pad stem.wav"));

    // The drop of a stem: ready, or started and refused.
    juce::StringArray files;
    bool canMove = true;
    ASSERT_TRUE (lab().shouldDropFilesWhenDraggedExternally ({"lab-stem:" + hit, &lab(), {}}, files, canMove));
    EXPECT_TRUE (lab().getStatusText().startsWith ("Dropped the stem as "));
    // Makes the finished Hit stem out of date, so the next drop cannot use it. A drop cannot wait
    // for a render either: it is refused, but the render is started for the next try.
    live (lab()).tracks[0].gainDb = -2.0;
    lab().commitEdit (true);
    files.clear();
    EXPECT_FALSE (lab().shouldDropFilesWhenDraggedExternally ({"lab-stem:" + hit, &lab(), {}}, files, canMove));
    EXPECT_EQ (lab().getStatusText(),
               "Rendering the Hit stem... drag the track circle out again when it is ready (Esc cancels).");
    EXPECT_FALSE (lab().isStatusWarning());

    // Esc cancels the render; its end says nothing more.
    ASSERT_TRUE (lab().isStemRendering());
    EXPECT_TRUE (lab().handleKey (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (lab().getStatusText(), "Stem render cancelled. Nothing was kept.");
    ASSERT_TRUE (waitIdle());
    flushMessages();
    // The same text again, after the cancelled job has ended and its callbacks have run: neither
    // "ready" nor an error may replace it.
    EXPECT_EQ (lab().getStatusText(), "Stem render cancelled. Nothing was kept.");
}

// Runs the menu results one after another in an order that matters, then goes through the real
// popup menus for what depends on the place of the click or on the clips involved.
TEST_F (LabRenders, theClipAndCrossfadeMenusReachTheirCommands)
{
    const auto hit = track (0).clips[0].clipId;
    lab().selectClip (hit);
    const auto screen = lab().getTimeline().getScreenBounds().getCentre();
    // readMenu marks a disabled item with "[off]", so equal lists also mean that all four items
    // can be chosen.
    EXPECT_EQ (readMenu ([&] { lab().showClipMenu (hit, screen); },
                         {"Split at playhead", "Bounce in place  (B)", "Reverse", "Render selection"}),
               (juce::StringArray{"Split at playhead", "Bounce in place  (B)", "Reverse", "Render selection"}));

    struct Row
    {
        int item;
        // A function and not a value, because it has to look at the project after the command has
        // run.
        std::function<bool()> result;
    };
    // The rows build on each other: Select all provides the two clips that the loop range, the
    // selection render and Reverse then work on, and the loop range has to be set before clearing
    // it means anything.
    const std::vector<Row> rows{
        {clipMenuCopy, [this] { return lab().getClipClipboard().size() == 1; }},
        {clipMenuSelectAll, [this] { return lab().getProject().uiState.selectedClipIds.size() == 2; }},
        {clipMenuLoopToSelection, [this] { return lab().getProject().renderRange.has_value(); }},
        {clipMenuClearLoop,
         [this]
         {
             return !lab().getProject().renderRange &&
                    lab().getStatusText() == "Loop range cleared. Render and Export render the whole project.";
         }},
        {clipMenuRenderSelection,
         [this]
         {
             return waitIdle() && lab().getLastRender().file.getFileName().contains ("_selection_") &&
                    lab().getRenderCard().isVisible();
         }},
        {clipMenuPitchTime, [this] { return lab().isPitchTimeTabShown(); }},
        {clipMenuReverse, [this] { return allSelectedReversed (lab().getProject()); }},
        {clipMenuDelete, [this]
         { return lab().getProject().tracks[0].clips.empty() && lab().getProject().tracks[1].clips.size() == 1; }},
    };
    for (const auto& row : rows)
    {
        // Both clips are still selected from the earlier rows. Without this the Pad clip would be
        // deleted too, and the last row and the paste below would both fail.
        if (row.item == clipMenuDelete)
            lab().selectClip (hit);
        lab().onClipMenuResult (row.item, {});
        EXPECT_TRUE (row.result()) << "item " << row.item << " / " << lab().getStatusText();
    }
    lab().selectClip ({});
    // Clears the list as well as the single selection, so that there is truly nothing left to
    // render.
    live (lab()).uiState.selectedClipIds.clear();
    lab().onClipMenuResult (clipMenuRenderSelection, {});
    EXPECT_EQ (lab().getStatusText(), "Select the clips to render.");

    // Through the real menu: "Paste here" pastes where the click was.
    lab().selectClip (track (1).clips[0].clipId);
    ASSERT_TRUE (chooseFromMenu ([&] { lab().showClipMenu (track (1).clips[0].clipId, screen); }, "Copy"));
    // With no clip id the menu is the one for the timeline itself. Its heading cannot be chosen,
    // and the loop range was cleared by the rows above, so that item is off.
    EXPECT_EQ (
        readMenu ([&] { lab().showClipMenu ({}, screen); },
                  {"TIMELINE", "Paste here", "Select all", "Set loop to selection", "Loop on", "Clear loop range"})
            .joinIntoString (" | "),
        "TIMELINE [off] | Paste here | Select all | Set loop to selection | Loop on | Clear loop range [off]");
    ASSERT_TRUE (chooseFromMenu ([&] { lab().showClipMenu ({}, screen); }, "Paste here"));
    size_t clipCount = 0;
    for (const auto& t : lab().getProject().tracks)
        clipCount += t.clips.size();
    // One clip was left after the delete, and the paste adds one.
    EXPECT_EQ (clipCount, 2u);

    // The crossfade menu sets the curve of the two overlapping clips.
    auto overlapping = track (1).clips[0];
    overlapping.clipId = "overlapping";
    overlapping.timelineStartFrame = track (1).clips[0].timelineStartFrame + 22050;
    live (lab()).tracks[1].clips.push_back (overlapping);
    lab().commitEdit (true);
    // Read after the commit, and copied, so that it names the clip as the project now holds it.
    const auto outgoing = track (1).clips[0].clipId;
    ASSERT_TRUE (chooseFromMenu ([&] { lab().showCrossfadeMenu (outgoing, "overlapping", screen); }, "S-curve"));
    EXPECT_EQ (lab().getProject().findClip (outgoing)->fadeCurve, "s-curve") << lab().getStatusText();
    lab().showCrossfadeMenu (outgoing, "gone", screen);
    // An empty result means that the item was not found at all, which is different from an item
    // that is there but disabled.
    EXPECT_FALSE (menuItemEnabled ("S-curve", 300).has_value()) << "no menu without both clips";
}

// Checks the card's text from fields set by hand, then compares what may be dragged: a finished
// render with the left button, but neither the right button nor a stem that is still rendering.
TEST_F (LabRenders, theCardAndTheTileDragOnlyWhatIsReadyAndDrawTheirState)
{
    auto& card = lab().getRenderCard();
    // At 44100 frames a second this makes 132300 / 44100 = 3 seconds, shown as "0:03.000".
    card.frames = 132300;
    card.sampleRate = 44100;
    card.peakDb = -6.0f;
    EXPECT_EQ (card.detailText(), juce::String (juce::CharPointer_UTF8 ("0:03.000 \xc2\xb7 peak -6.0 dBFS")));
    // The warning is tied to this flag, which is set here together with a peak above zero.
    card.overFullScale = true;
    card.peakDb = 3.5f;
    EXPECT_EQ (card.detailText(),
               juce::String (juce::CharPointer_UTF8 ("0:03.000 \xc2\xb7 peak 3.5 dBFS \xc2\xb7 OVER 0 dBFS")));

    // A real render replaces the values set by hand and makes the card visible, which the gestures
    // below need.
    const auto render = renderNow();
    ASSERT_TRUE (card.isShowing());
    saveSnapshot (card, "lab-render-card");
    const juce::Point<int> from (40, card.getHeight() / 2);
    {
        MouseGesture gesture (card, from);
        // The card's threshold is 6 pixels, while the clip handle's is 8.
        gesture.moveTo (from + juce::Point<int> (5, 0));
        EXPECT_FALSE (lab().isDragAndDropActive()) << "5 pixels are not a drag";
        gesture.moveTo (from + juce::Point<int> (6, 0));
        ASSERT_TRUE (lab().isDragAndDropActive());
        EXPECT_EQ (lab().getCurrentDragDescription().toString(), "lab-file:" + render.getFullPathName());
    }
    EXPECT_TRUE (pumpUntil ([this] { return !lab().isDragAndDropActive(); }, 2000)) << "the release ends the drag";
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    // Sent event by event because the right button has to be held throughout. The 30 pixels are
    // five times the threshold, so only the button can be what prevents the drag.
    pointerDown (card, from.toFloat(), right);
    pointerDrag (card, (from + juce::Point<int> (30, 0)).toFloat(), right);
    EXPECT_FALSE (lab().isDragAndDropActive()) << "never with the right button";
    pointerUp (card, (from + juce::Point<int> (30, 0)).toFloat(), right);
    flushMessages();
    // The right click may have opened the card's menu, which would get in the way of the steps
    // that follow.
    juce::PopupMenu::dismissAllActiveMenus();

    // A stem still rendering shows on the tile in its track's colour, dimmed, and cannot be dragged.
    LabDragTile* tile = nullptr;
    {
        // Keeps the stem unfinished for as long as the block lasts, so the snapshot and the
        // refused drag both see the waiting state.
        Gate gate (lab().getJobPool());
        lab().offerStemOutside (track (1).trackId, false);
        tile = lab().getDragTile();
        ASSERT_NE (tile, nullptr);
        ASSERT_TRUE (tile->getBody().rendering);
        saveSnapshot (tile->getBody(), "lab-drag-tile-rendering");
        // Declared after the gate and so destroyed before it: the button is released while the
        // stem is still held back, and the 30-pixel move never meets a finished tile.
        MouseGesture gesture (tile->getBody(), {30, 30});
        gesture.moveTo ({60, 30});
        EXPECT_FALSE (tile->getBody().dragging);
    }
    ASSERT_TRUE (waitIdle());
    // The tile pointer is still good here because the LAB keeps the one tile and only changes what
    // it shows.
    ASSERT_TRUE (pumpUntil ([&] { return !tile->getBody().rendering; }));
    EXPECT_EQ (tile->getBody().label, "Pad stem");
    saveSnapshot (tile->getBody(), "lab-drag-tile-ready");
}
