// LAB generation in the whole program against the reference engine: ADD SOUND generates into the new sounds
// shelf, and a candidate or a Library row dragged onto the timeline lands where its ghost showed; a clip's
// variation from the clip AI panel replaces the clip from its staged "ai-sources" copy and undo brings it back; an
// engine killed during a LAB job shows in the panel and GENERATE recovers after reconnect.
#include "WorkbenchFixture.h"

#include "lab/workspace/LabWorkspace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>

using namespace tonekiln;

namespace
{
/** Keeps the timeline's last active drop ghost while a drag runs. */
class GhostWatch : public juce::Timer
{
public:
    // The timer ticks on the message thread, so ghosts are sampled only while the test pumps
    // messages. Both references must outlive the watch.
    GhostWatch (const lab::LabTimeline& t, lab::DropGhost& out) : timeline (t), last (out) { startTimer (5); }
    void timerCallback() override
    {
        // An inactive ghost is skipped, so the last place shown survives the moment the timeline
        // clears its ghost. If no ghost ever showed, the caller's value keeps its default state,
        // which the tests catch by asserting on active.
        if (timeline.currentDropGhost().active)
            last = timeline.currentDropGhost();
    }

private:
    const lab::LabTimeline& timeline;
    lab::DropGhost& last;
};

class LabGenerationView : public WorkbenchFixture
{
protected:
    lab::LabWorkspace& lab() { return wb().getLabWorkspace(); }
    lab::LabSourcePanel& panel() { return lab().getSourcePanel(); }
    lab::LabReviewShelf& shelf() { return lab().getReviewShelf(); }

    // The assertions here return from this helper alone, not from the test that called it, so a
    // failed start also shows up as later failures in the test body. The other void helpers with
    // ASSERT lines behave the same way.
    void openLab()
    {
        open (1600, 1000);
        ASSERT_TRUE (waitReady());
        tktest::click (button ("LAB"));
        ASSERT_EQ (wb().getMode(), mode::lab);
    }

    /** ADD SOUND with a prompt, a one-second length and the number of candidates, then GENERATE. */
    void generateFromAddSound (const juce::String& prompt, int candidates)
    {
        tktest::click (button ("Add Sound"));
        ASSERT_TRUE (lab().isAddSoundVisible());
        retype (panel().getPromptEditor(), prompt);
        retype (editor ("Duration in seconds"), "1.00");
        ASSERT_TRUE (choose ("Candidates", juce::String (candidates)));
        // Typing and choosing do not enable the button at once, so the click has to wait for it.
        // On a timeout the panel's own blocking text tells which condition is still open.
        ASSERT_TRUE (tktest::pumpUntil ([&] { return panel().getGenerateButton().isEnabled(); }, 10000))
            << panel().getBlockingText();
        tktest::click (panel().getGenerateButton());
    }

    /** Drags with the display's own pointer, so the drop goes the way a user's does, and drops at the last
        point once the timeline's ghost there was seen. */
    lab::DropGhost dragOntoTimeline (juce::Point<int> from, juce::Point<int> to)
    {
        // Declared before the watch, which writes into it by reference; locals are destroyed in
        // reverse order, so the watch goes first.
        lab::DropGhost ghost;
        GhostWatch watch (lab().getTimeline(), ghost);
        // The first step of 20 pixels turns the press into a drag, and the last step of 2 pixels
        // gives the timeline one more move at the target. The final false leaves the button held,
        // because the release is made separately below.
        EXPECT_TRUE (tktest::realPointerDrag ({from, from + juce::Point<int> (20, 0), to, to + juce::Point<int> (2, 0)},
                                              200, false))
            << "needs xdotool";
        // With the pointer resting at the target, 200 ms leaves room for up to 40 ticks of the 5
        // ms timer, so the ghost kept is the one at the drop point and not one from the way there.
        tktest::pump (200);
        // Stopped before the release, so that nothing the drop itself draws can replace the ghost
        // the user saw.
        watch.stopTimer();
        tktest::realPointerRelease();
        return ghost;
    }

    bool waitForCandidates (size_t count)
    {
        return tktest::pumpUntil (
            [&] {
                // The job state and the shelf are updated separately, so all three conditions must
                // hold in the same poll. The count is exact: a leftover candidate from an earlier
                // job would keep this waiting until it times out.
                return !session().jobActive && session().jobState == "succeeded" &&
                       shelf().getCandidates().size() == count;
            },
            30000);
    }

    // Gives an empty buffer when no reader can be made, which the caller notices as a wrong
    // channel count.
    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the released stream, and the true argument has the stream deleted
        // if no reader can be made for it.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }
};
} // namespace

// Follows one sound from the ADD SOUND form through the job and the shelf to a clip. Each stage is
// waited for before the next one is touched, and the clip's start is compared with the ghost
// recorded during the drag.
TEST_F (LabGenerationView, aCandidateFromAddSoundLandsOnTheTimelineWhereItsGhostShowed)
{
    openLab();
    generateFromAddSound ("glass hit", 2);
    EXPECT_TRUE (lab().isReviewShelfShown()) << "the shelf shows as soon as the job starts";
    ASSERT_TRUE (waitForCandidates (2)) << session().jobState << " / " << lab().getStatusText();
    EXPECT_EQ (lab().getStatusText(),
               "2 new sounds ready below: audition, ADD AS TRACK or drag onto a track. Nothing is kept.");
    EXPECT_EQ (shelf().headerText(), "2 CANDIDATES");
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ (shelf().getPeaks().size(), 2u);
    EXPECT_EQ (shelf().getPeaks()[0].size(), 32u) << "the candidate's file is on disk";
    EXPECT_TRUE (session().library.empty()) << "nothing generated enters the Library";
    tktest::saveSnapshot (wb(), "lab-generation-shelf");

    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (lab().isAddSoundVisible()) << "Escape hides the panel";

    auto& timeline = const_cast<lab::LabTimeline&> (lab().getTimeline());
    // The card's place is computed from the shelf's current size, so the drag starts on the card
    // whatever the window's layout gives the shelf. The start point is 30 pixels in from the
    // card's left edge, at half its height.
    const lab::LabReviewShelf::Geometry geometry ((float) shelf().getWidth(), (float) shelf().getHeight());
    const auto start = geometry.card (1).getCentre().withX (geometry.card (1).getX() + 30.0f).toInt();
    // The target is chosen in the timeline's coordinates, half its width across and 60 down, then
    // converted to the shelf's. Both ends of the drag can then go to screen coordinates through
    // the shelf.
    const auto over = shelf().getLocalPoint (&timeline, juce::Point<int> (timeline.getWidth() / 2, 60));
    const auto ghost = dragOntoTimeline (shelf().localPointToGlobal (start), shelf().localPointToGlobal (over));
    ASSERT_TRUE (ghost.active) << "the timeline showed where the candidate would go";
    // The drop only begins the import; the track appears later, once messages have been pumped.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab().getProject().tracks.size() == 1; }, 10000))
        << lab().getStatusText();
    const auto& clip = lab().getProject().tracks[0].clips.at (0);
    // The frames must be equal, not merely close: the place that was drawn is the place that is
    // stored.
    EXPECT_EQ (clip.timelineStartFrame, ghost.startFrame);
    EXPECT_TRUE (lab().getStatusText().startsWith ("Added the generated sound ")) << lab().getStatusText();
}

// Here the ADD SOUND panel stays open during the drag, because the row lives in it. The drop
// therefore has to aim at the part of the timeline the panel leaves free.
TEST_F (LabGenerationView, aLibraryRowDraggedOntoTheTimelineArrivesWhereItsGhostShowed)
{
    const auto ids = env.seedLibrary ({{"impact", "Door Slam", "2026-01-01T10:00:00Z", 0.8, 2, 330.0}});
    ASSERT_EQ (ids.size(), 1);
    openLab();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab().getLibrarySources().size() == 1; }, 10000));
    tktest::click (button ("Add Sound"));
    auto* libraryTab = tktest::findButton (panel(), "LIBRARY");
    ASSERT_NE (libraryTab, nullptr);
    tktest::click (*libraryTab);
    auto& list = panel().libraryList;
    // The item must be listed and the list showing, since the drag starts from the list's position
    // on the screen.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return list.getItems().size() == 1 && list.isShowing(); }, 5000));
    EXPECT_EQ (list.getItems()[0].id, ids[0]);

    // The timeline shows right of the panel.
    auto& timeline = const_cast<lab::LabTimeline&> (lab().getTimeline());
    // withLeft moves the left edge and keeps the right one. A panel ending 400 pixels into a 1600
    // pixel wide timeline would leave 1180 after the margin of 20. If the panel covered everything
    // the width would be 0, which the next check stops.
    const auto free = timeline.getScreenBounds().withLeft (panel().getScreenBounds().getRight() + 20);
    ASSERT_GT (free.getWidth(), 60) << "room to drop beside the panel";
    const auto from = list.localPointToGlobal (juce::Point<int> (120, 26));
    const auto to = juce::Point<int> (free.getCentreX(), timeline.getScreenY() + 80);
    const auto ghost = dragOntoTimeline (from, to);
    ASSERT_TRUE (ghost.active) << "the timeline showed where the row would go";
    // The track and its clip are awaited together because the next check indexes the clip.
    ASSERT_TRUE (tktest::pumpUntil (
        [&] { return lab().getProject().tracks.size() == 1 && !lab().getProject().tracks[0].clips.empty(); }, 15000))
        << lab().getStatusText();
    EXPECT_EQ (lab().getProject().tracks[0].clips[0].timelineStartFrame, ghost.startFrame);
    EXPECT_TRUE (lab().getStatusText().startsWith ("Added Door Slam")) << lab().getStatusText();
}

// The order is import, panel, staged copy, replacement, undo. The staged file is compared with the
// imported one before the job's result is awaited, and the original clip's hash then serves twice:
// it must differ after the job and match again after undo.
TEST_F (LabGenerationView, aClipVariationReplacesTheClipFromItsStagedCopyAndUndoBringsItBack)
{
    openLab();
    const auto rate = lab().getProject().projectSampleRate;
    const auto source = env.root().getChildFile ("in/Kick Layer.wav");
    // Written at the project's own rate, so the staged copy can be compared sample by sample
    // without a rate conversion between the two.
    tktest::writeSineWav (source, 2, 1.0, rate);
    lab().addSourcesByKey ({source.getFullPathName()}, {}, 0);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return lab().getProject().tracks.size() == 1; }, 10000))
        << lab().getStatusText();
    // A copy, not a reference: the project changes below, and the old hash and start frame are
    // still needed after the replacement and after the undo.
    const auto original = lab().getProject().tracks[0].clips.at (0);
    const auto trackName = lab().getProject().tracks[0].name;

    auto& timeline = const_cast<lab::LabTimeline&> (lab().getTimeline());
    lab().openClipAi (original.clipId, timeline.getScreenBounds().getCentre());
    lab::LabClipAiPanel* ai = nullptr;
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        { return (ai = tktest::findShowingOnDesktop<lab::LabClipAiPanel> ([] (auto&) { return true; })) != nullptr; },
        5000));
    EXPECT_EQ (ai->getPromptEditor().getText(), trackName.toLowerCase()) << "the track's name prefills the prompt";
    EXPECT_EQ (ai->getHeaderText(), "AI ON " + trackName.toUpperCase() + " CLIP - 1.00 S");
    tktest::saveSnapshot (*ai, "lab-clip-ai-panel");
    // Combo box ids start at 1, since 0 means that nothing is selected. No listener is told of the
    // change, so the choice takes effect only when the panel reads the box.
    ai->getResultsBox().setSelectedId (1, juce::dontSendNotification);
    tktest::click (ai->getReplaceToggle());
    ASSERT_TRUE (ai->getReplaceToggle().getToggleState());
    // A pointer that lands beside the call-out dismisses it, so GENERATE is pressed through the button itself.
    ai->getGenerateButton().triggerClick();
    // triggerClick posts the click as a message, so the panel closes only while messages are
    // pumped. From here on ai may point to a deleted panel and must not be used.
    EXPECT_TRUE (tktest::pumpUntil (
        [] { return tktest::findShowingOnDesktop<lab::LabClipAiPanel> ([] (auto&) { return true; }) == nullptr; },
        5000))
        << "GENERATE closes the call-out";

    ASSERT_TRUE (
        tktest::pumpUntil ([&] { return session().jobSurface == "lab" && lab().getGenerationJob().active; }, 10000))
        << "the request goes out once the clip is staged; " << lab().getStatusText();
    // The pattern matches names ending in .wav, so the provenance file beside the copy, which ends
    // in .json, is not counted.
    const auto staged =
        lab().getProjectFolder().getChildFile ("ai-sources").findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (staged.size(), 1);
    EXPECT_TRUE (staged[0].getFileName().startsWith (trackName + "_r")) << staged[0].getFileName();
    EXPECT_TRUE (juce::File (staged[0].getFullPathName() + ".provenance.json").existsAsFile());
    const auto clipAudio = readWav (source), stagedAudio = readWav (staged[0]);
    ASSERT_EQ (stagedAudio.getNumChannels(), 2);
    // The copy may be longer than the clip. The loop below runs over the clip's length, so this
    // check also keeps its index inside both buffers.
    ASSERT_GE (stagedAudio.getNumSamples(), clipAudio.getNumSamples());
    // The largest difference over both channels decides, not an average, so one wrong sample is
    // enough to fail. The limit of 0.001 is about 60 dB below full scale.
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < clipAudio.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (stagedAudio.getSample (c, i) - clipAudio.getSample (c, i)));
    EXPECT_LT (worst, 1.0e-3f) << "the staged copy is the clip as it sounds alone";

    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            // Fetched anew on each poll, because pumping messages may change the project. Exactly
            // one clip with another hash means the old clip was replaced, not joined by a second
            // one.
            const auto& clips = lab().getProject().tracks.at (0).clips;
            return clips.size() == 1 && clips[0].assetSha256 != original.assetSha256;
        },
        30000))
        << session().jobState << " / " << lab().getStatusText();
    const auto request = env.engineRequest (session().jobId);
    EXPECT_TRUE (juce::JSON::toString (request).contains ("variation")) << juce::JSON::toString (request);
    EXPECT_TRUE (lab().getStatusText().startsWith ("The clip was replaced by ")) << lab().getStatusText();
    const auto& replaced = lab().getProject().tracks[0].clips[0];
    EXPECT_EQ (replaced.timelineStartFrame, original.timelineStartFrame);

    // One undo must take back the replacement alone. If it reached the import as well, the track
    // would be gone and the size checks would stop the test.
    lab().undo();
    ASSERT_EQ (lab().getProject().tracks.size(), 1u);
    ASSERT_EQ (lab().getProject().tracks[0].clips.size(), 1u);
    EXPECT_EQ (lab().getProject().tracks[0].clips[0].assetSha256, original.assetSha256) << "undo restores the clip";
}

TEST_F (LabGenerationView, anEngineKilledDuringALabJobShowsInThePanelAndGenerateRecoversAfterReconnect)
{
    // Set before the program opens. Four seconds keep the job running while the test looks at the
    // buttons and then kills the engine.
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "4000");
    openLab();
    generateFromAddSound ("rain on tin", 1);
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobActive && s.jobSurface == "lab"; }, 10000));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return panel().getCancelButton().isEnabled(); }, 5000));
    EXPECT_FALSE (panel().getGenerateButton().isEnabled());
    EXPECT_TRUE (shelf().headerText().startsWith ("GENERATING")) << shelf().headerText();

    // SIGKILL cannot be caught, so the engine has no chance to report an end to its job. The
    // program has to find out from the lost connection.
    env.stopEngine (SIGKILL);
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.connected; }, 15000));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return panel().isSetupMode(); }, 5000));
    EXPECT_EQ (panel().getGenerateButton().getButtonText(), "SETUP");
    EXPECT_EQ (panel().statusLineText(), "Sound engine offline. Open setup to reconnect.");
    EXPECT_FALSE (panel().getCancelButton().isEnabled());
    EXPECT_FALSE (shelf().headerText().startsWith ("GENERATING")) << shelf().headerText();
    // The kill may come while the request is still being submitted (not started) or once the job runs (interrupted).
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            const auto& text = lab().getStatusText();
            return text.contains ("Previous job interrupted.") || text.startsWith ("Not started: ") ||
                   text.contains ("Previous request outcome unknown.");
        },
        5000))
        << "the LAB's running line ends with the loss: " << lab().getStatusText();
    EXPECT_TRUE (lab().isStatusWarning());
    // The shelf's heading has to agree with the two ways the job can end: cut off while running,
    // or not started at all.
    EXPECT_TRUE (shelf().headerText().startsWith ("INTERRUPTED: ") || shelf().headerText().startsWith ("NOT STARTED: "))
        << shelf().headerText();
    tktest::saveSnapshot (wb(), "lab-generation-engine-lost");

    // Changed before the reconnect below, so that the second job does not wait the four seconds of
    // the first.
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "20");
    tktest::click (button ("ENGINE OFFLINE"));
    ASSERT_TRUE (waitReady());
    ASSERT_TRUE (tktest::pumpUntil ([&] { return panel().getGenerateButton().getButtonText() == "GENERATE"; }, 5000));
    EXPECT_EQ (panel().getPromptEditor().getText(), "rain on tin") << "the form is kept";
    // The button's caption returns before it is certain that a request may go out, so being
    // enabled is awaited separately.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return panel().getGenerateButton().isEnabled(); }, 10000))
        << panel().getBlockingText() << " / " << session().jobState;
    tktest::click (panel().getGenerateButton());
    ASSERT_TRUE (waitForCandidates (1)) << session().jobState << " / " << lab().getStatusText();
    EXPECT_EQ (shelf().headerText(), "1 CANDIDATE");
}
