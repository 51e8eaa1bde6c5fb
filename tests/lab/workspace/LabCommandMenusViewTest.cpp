// The menus of the LAB's clip and track commands on the test display: the choice a move onto a taken spot
// offers, the TRIM menu, and the track menu with its enabling, renaming and channel items.
#include "WorkspaceFixture.h"

#include "lab/model/ProjectFixture.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Tracks take the ids 1 to 3 and clips two-digit ones whose first digit is their track, so no clip
// shares an id with a track.
const juce::String a1 = fixedId (11), b1 = fixedId (21), b2 = fixedId (22);
const juce::String trackA = fixedId (1), trackB = fixedId (2), trackC = fixedId (3);

/** A at 0; B at 0 and at 88200; C empty; every clip 44100 frames. */
Project startingProject()
{
    auto project = makeProject ({makeTrack (1, {makeClip (11, 0, 44100)}),
                                 makeTrack (2, {makeClip (21, 0, 44100), makeClip (22, 88200, 44100)}), makeTrack (3)});
    const char* names[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i)
        project.tracks[i].name = names[i];
    return project;
}

// Runs each test on a real workspace window that already holds startingProject, so menus open and
// are clicked as they would be on screen.
class LabCommandMenus : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        // getenv gives null when the variable is unset, which juce::String turns into an empty
        // string. A fatal failure here skips the test body, yet TearDown still runs, with window
        // null.
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1440, 800);
        install (startingProject());
    }

    void TearDown() override
    {
        // An open menu outlives the call that showed it, so menus are dismissed before the window
        // they belong to is destroyed, and the base class is torn down last.
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }

    // Replaces the whole project in place and then commits it as an edit. A test that counts undo
    // steps therefore reads its starting index after the last install before the counted action.
    void install (const Project& project)
    {
        live (lab()) = project;
        lab().commitEdit (true);
    }

    // The screen rectangle the menus are anchored to: the workspace's top left corner, cut down to
    // the size of a button.
    juce::Rectangle<int> area() { return lab().getScreenBounds().withSize (100, 24); }

    std::unique_ptr<ViewWindow> window;
};
} // namespace

TEST_F (LabCommandMenus, aMoveOntoATakenSpotOffersReplaceUnderANewTrackOrNothing)
{
    // Clip a1 is 44100 frames long and lands at frame 0, exactly over b1, so the move cannot go
    // through without a choice. The lambda looks the workspace up on each call and can be reused
    // after a new install.
    const auto move = [this] { lab().moveClipWithChoice (a1, trackB, 0); };
    EXPECT_EQ (readMenu (move, {"THAT WOULD COVER A WHOLE CLIP ON THIS TRACK", "Replace under (cut what is underneath)",
                                "Place on new track", "Cancel"}),
               (juce::StringArray{"THAT WOULD COVER A WHOLE CLIP ON THIS TRACK [off]",
                                  "Replace under (cut what is underneath)", "Place on new track", "Cancel"}))
        << "the refusal heads the menu";
    // Plain auto makes a copy here; a reference would compare the project with itself after the
    // menu closes.
    const auto before = lab().getProject();
    const auto steps = lab().getUndoIndex();
    ASSERT_TRUE (chooseFromMenu (move, "Cancel"));
    EXPECT_TRUE (projectDifferences (lab().getProject(), before).isEmpty());
    EXPECT_EQ (lab().getUndoIndex(), steps);

    ASSERT_TRUE (chooseFromMenu (move, "Place on new track"));
    ASSERT_EQ (lab().getProject().tracks.size(), 4u);
    EXPECT_EQ (lab().getProject().tracks[3].name, "A 2") << "the model's unique name for the clip's track";
    EXPECT_EQ (lab().getProject().tracks[3].clips[0].clipId, a1);
    EXPECT_TRUE (lab().getProject().tracks[0].clips.empty());
    // Creating the track and moving the clip count as a single undo step, and the cancelled
    // attempt before it added none.
    EXPECT_EQ (lab().getUndoIndex(), steps + 1);

    install (startingProject());
    ASSERT_TRUE (chooseFromMenu (move, "Replace under (cut what is underneath)"));
    EXPECT_EQ (lab().getStatusText(),
               "Replaced underneath: the clips below were trimmed or cut (originals untouched). Ctrl+Z undoes.");
    const auto* b = lab().getProject().findTrack (trackB);
    ASSERT_NE (b, nullptr);
    // The two clips left are a1 and b2: b2 starts at 88200, well past the end of a1 at 44100, so
    // the replacement does not touch it.
    EXPECT_EQ (b->clips.size(), 2u);
    EXPECT_EQ (lab().getProject().findClip (b1), nullptr) << "the covered clip is cut";

    // A clip that is gone by the time of the choice goes nowhere, and no empty track is left behind.
    install (startingProject());
    const auto tracks = lab().getProject().tracks.size();
    ASSERT_TRUE (chooseFromMenu (
        [&]
        {
            // The order matters: the menu is opened while a1 still exists, and the clip is removed
            // before the item is picked.
            move();
            live (lab()).removeClip (a1);
        },
        "Place on new track"));
    EXPECT_EQ (lab().getProject().tracks.size(), tracks);
}

TEST_F (LabCommandMenus, theTrimMenuTrimsTheSelectedClipToThePlayhead)
{
    const auto trim = [this] { lab().showTrimMenu (area()); };
    lab().selectClip (b2);
    // b2 spans 88200 to 132300, so the playhead at 100000 lies inside it. Trimming the start moves
    // that edge and leaves the end where it was.
    lab().getEngine().getClock().seek (100000);
    ASSERT_TRUE (chooseFromMenu (trim, "Trim start to playhead"));
    const auto* clip = lab().getProject().findClip (b2);
    EXPECT_EQ (clip->timelineStartFrame, 100000);
    EXPECT_EQ (clip->endFrame(), 132300);

    // Frame 0 lies before the clip's start, so trimming the end there would leave nothing. The
    // trim is refused with a warning and the end stays at 132300.
    lab().getEngine().getClock().seek (0);
    ASSERT_TRUE (chooseFromMenu (trim, "Trim end to playhead"));
    EXPECT_TRUE (lab().isStatusWarning());
    // The clip is looked up again because the earlier pointer points into a project that has been
    // through another command since.
    EXPECT_EQ (lab().getProject().findClip (b2)->endFrame(), 132300);
}

TEST_F (LabCommandMenus, theTrackMenuEnablesByPlaceAndRenamesThroughTheNameDialog)
{
    const juce::StringArray items{"Channel settings...  (E)",
                                  "Add effect...",
                                  "Render stem (then drag the track circle out)",
                                  "Float stem for dragging",
                                  "Copy stem as file",
                                  "Export stem...",
                                  "Bounce track in place",
                                  "Rename track...",
                                  "Move up",
                                  "Move down",
                                  "Remove track"};
    // Builds the menu as readMenu reports it, with [off] after each disabled item. The five stem
    // and bounce items depend on the track having clips, and the two move items on its place in
    // the list.
    const auto expected = [] (const char* header, bool up, bool down, bool clips)
    {
        const juce::String stem = clips ? "" : " [off]";
        return juce::StringArray{juce::String (header) + " [off]",
                                 "Channel settings...  (E)",
                                 "Add effect...",
                                 "Render stem (then drag the track circle out)" + stem,
                                 "Float stem for dragging" + stem,
                                 "Copy stem as file" + stem,
                                 "Export stem..." + stem,
                                 "Bounce track in place" + stem,
                                 "Rename track...",
                                 juce::String ("Move up") + (up ? "" : " [off]"),
                                 juce::String ("Move down") + (down ? "" : " [off]"),
                                 "Remove track"};
    };
    struct Case
    {
        juce::String trackId;
        const char* header;
        bool up, down, clips;
    };
    // A is first and cannot move up; C is last, so it cannot move down, and it is empty, which
    // switches its stem items off.
    for (const auto& c : {Case{trackA, "A", false, true, true}, Case{trackB, "B", true, true, true},
                          Case{trackC, "C", true, false, false}})
    {
        auto texts = items;
        texts.insert (0, c.header);
        EXPECT_EQ (readMenu ([&] { lab().showTrackMenu (c.trackId, area()); }, texts),
                   expected (c.header, c.up, c.down, c.clips));
    }

    auto full = startingProject();
    // Fills the chain right up to its limit, the point at which adding another effect is disabled.
    for (int i = 0; i < maxInsertsPerChain; ++i)
        full.tracks[0].inserts.push_back (makeInsert (100 + i, "reverb"));
    install (full);
    const auto menuOfA = [this] { lab().showTrackMenu (trackA, area()); };
    EXPECT_EQ (readMenu (menuOfA, {"Add effect..."}), juce::StringArray{"Add effect... [off]"}) << "eight inserts";
    ASSERT_TRUE (chooseFromMenu (menuOfA, "Channel settings...  (E)"));
    ASSERT_NE (lab().getChannelWindow(), nullptr);
    EXPECT_TRUE (lab().getChannelWindow()->isVisible());
    lab().closeChannelSettings();
    pump (200); // the focus comes back to the main window, which a menu opened now would lose

    const auto steps = lab().getUndoIndex();
    // The blank name goes first, so the second dialog must still open with the old name B. The
    // padded one is stored trimmed, and the two passes together add one undo step.
    for (const auto* typed : {"   ", "  Bass line "})
    {
        ASSERT_TRUE (chooseFromMenu ([this] { lab().showTrackMenu (trackB, area()); }, "Rename track..."));
        juce::AlertWindow* dialog = nullptr;
        // The dialog does not exist yet when the menu choice returns, so messages are pumped until
        // it shows. The lambda leaves the pointer it found in dialog for the lines below.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                dialog =
                    findShowingOnDesktop<juce::AlertWindow> ([] (auto& w) { return w.getName() == "Rename track"; });
                return dialog != nullptr;
            },
            5000));
        EXPECT_EQ (dialog->getTextEditorContents ("name"), lab().getProject().findTrack (trackB)->name);
        dialog->getTextEditor ("name")->setText (typed);
        // triggerClick posts the click as a message instead of acting at once, so the queue has to
        // be flushed before the next pass or the final checks.
        findButton (*dialog, "Rename")->triggerClick();
        flushMessages();
    }
    EXPECT_EQ (lab().getProject().findTrack (trackB)->name, "Bass line");
    EXPECT_EQ (lab().getUndoIndex(), steps + 1) << "a blank name changes nothing";
    EXPECT_EQ (lab().getStatusText(), "") << "renaming says nothing";
}
