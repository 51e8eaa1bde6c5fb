// The pieces of LAB generation that need no engine: the tempo in a clip AI prompt, the shelf's peaks, the drag
// descriptions of listed sounds, the ADD SOUND form (its refusals, its request and the Library filter), the
// shelf's header and keys, and the clip AI panel's ranges and settings.
#include "lab/workspace/PromptWithTempo.h"
#include "lab/workspace/generation/LabClipAiPanel.h"
#include "lab/workspace/generation/LabReviewShelf.h"
#include "lab/workspace/sources/LabSourcePanel.h"
#include "lab/workspace/sources/SourceDragDescription.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
// Only connected and ready are set; the other fields keep their defaults. Tests count on that:
// with this status Small-Music is reported as unavailable, and the strength slider has no effect
// on the request.
LabEngineStatus readyEngine()
{
    LabEngineStatus status;
    status.connected = status.ready = true;
    return status;
}

// Leaves the file unset, so a test that needs one on disk assigns it afterwards. The kind defaults
// to a library sound; generation results name theirs.
SourceItem sound (const juce::String& id, const juce::String& label, const juce::String& sampleClass,
                  int kind = SourceItem::librarySound)
{
    SourceItem item;
    item.kind = kind;
    item.id = id;
    item.label = label;
    item.sampleClass = sampleClass;
    return item;
}

/** The panel's child of that kind with that accessibility title. */
template <typename T> T& child (juce::Component& root, const juce::String& title)
{
    // Looks at direct children only, and both the type and the title have to match. Changing an
    // accessibility title in the panel therefore breaks the tests that look it up here.
    for (auto* c : root.getChildren())
        if (auto* found = dynamic_cast<T*> (c); found != nullptr && c->getTitle() == title)
            return *found;
    // ADD_FAILURE records the failure without leaving the function, and a reference still has to
    // be returned. A static component, made at the first miss for each T, lets the test run on to
    // its other expectations.
    ADD_FAILURE() << "no child " << title;
    static T none;
    return none;
}

/** Text changes reach their handlers through the message loop. */
void type (juce::TextEditor& editor, const juce::String& text)
{
    // Passing true asks the editor to notify its listeners. The flush then has to come before the
    // caller's next expectation, which would otherwise see the panel as it was before the edit.
    editor.setText (text, true);
    tktest::flushMessages();
}
} // namespace

TEST (LabGenerationPieces, promptsCarryTheTempoUnlessTheyNameOne)
{
    // The cases pin the format and the exceptions: a whole tempo has no decimals, 92.5 keeps its
    // one, and zero adds nothing. The search for "bpm" ignores case and does not need a number, so
    // "BPM-less" also counts as naming a tempo.
    const struct
    {
        const char* prompt;
        double bpm;
        const char* sent;
    } cases[] = {
        {"dark pad", 90.0, "dark pad, 90 BPM"}, {"dark pad", 92.5, "dark pad, 92.5 BPM"},
        {"dark pad", 0.0, "dark pad"},          {"dark pad at 100 Bpm", 90.0, "dark pad at 100 Bpm"},
        {"BPM-less", 120.0, "BPM-less"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (promptWithTempo (c.prompt, c.bpm), c.sent) << c.prompt << " at " << c.bpm;
}

TEST (LabGenerationPieces, shelfPeaksAreThirtyTwoPartsOrZerosOrNone)
{
    // Declared before the shelf, so it is destroyed after it; the files the shelf reads live under
    // its root.
    tktest::ViewEnvironment env;
    const auto folder = env.root();
    const auto candidate = [] (const juce::String& id, const juce::File& file)
    {
        auto item = sound (id, id, {}, SourceItem::generationResult);
        item.file = file;
        return item;
    };
    tktest::writeSineWav (folder.getChildFile ("tone.wav"), 2, 0.5);
    folder.getChildFile ("broken.wav").replaceWithText ("not a wave file");
    LabReviewShelf shelf;
    // The peaks come back in candidate order, one entry per candidate even when its file cannot be
    // read, so an index into the peaks is also an index into the candidates.
    shelf.setCandidates ("p", readyEngine(),
                         {candidate ("a", folder.getChildFile ("tone.wav")),
                          candidate ("b", folder.getChildFile ("broken.wav")),
                          candidate ("c", folder.getChildFile ("absent.wav"))});
    const auto& peaks = shelf.getPeaks();
    ASSERT_EQ (peaks.size(), 3u);
    // Checked before the loop, because an empty vector would let the loop pass without testing a
    // single part.
    ASSERT_EQ (peaks[0].size(), 32u);
    for (const auto peak : peaks[0])
        EXPECT_NEAR (peak, 0.5f, 0.01f) << "a half-level sine in every part";
    // Comparing the whole vector checks length and values together. An unreadable file gives 32
    // zeros while a missing one gives an empty vector, so the two cases stay distinguishable.
    EXPECT_EQ (peaks[1], std::vector<float> (32, 0.0f)) << "a file that is no WAV";
    EXPECT_TRUE (peaks[2].empty()) << "no file on disk";
}

TEST (LabGenerationPieces, listedSoundsDragAsArtifactsOrFiles)
{
    auto library = sound ("abc", "Kick", "kick");
    library.file = juce::File ("/tmp/Kick.wav");
    EXPECT_EQ (dragDescriptionForSource (library), "lab-artifact:abc") << "even with its file on disk";
    EXPECT_EQ (dragDescriptionForSource (sound ("r1", "Result", {}, SourceItem::generationResult)), "lab-artifact:r1");
    // A project render has no id here, so its description carries the full path. The artifact
    // descriptions above carry the id instead.
    SourceItem render;
    render.kind = SourceItem::projectRender;
    render.file = juce::File ("/lab/p/renders/mix.wav");
    EXPECT_EQ (dragDescriptionForSource (render), "lab-file:/lab/p/renders/mix.wav");
}

TEST (LabGenerationPieces, generateSaysWhyItCannotRun)
{
    tktest::ViewEnvironment env;
    LabSourcePanel panel;
    auto& prompt = panel.getPromptEditor();
    auto& generate = panel.getGenerateButton();

    // No status has been set yet, and the panel treats that like an engine that is not connected.
    EXPECT_TRUE (panel.isSetupMode());
    EXPECT_EQ (generate.getButtonText(), "SETUP");
    EXPECT_EQ (panel.getBlockingText(), "Sound engine offline. Open setup to reconnect.");
    EXPECT_FALSE (generate.isEnabled()) << "setup has no reconnect here";

    auto status = readyEngine();
    panel.setEngineStatus (status);
    EXPECT_EQ (generate.getButtonText(), "GENERATE");
    EXPECT_FALSE (generate.isEnabled());
    // With an empty prompt the reason is read from the button's tooltip; the button stays disabled
    // though the engine is ready.
    EXPECT_EQ (generate.getTooltip(), "Type a prompt to generate.");

    // The limit is inclusive: 1000 characters pass and 1001 are refused.
    type (prompt, juce::String::repeatedString ("a", 1000));
    EXPECT_EQ (panel.getBlockingText(), "");
    EXPECT_TRUE (generate.isEnabled());
    type (prompt, juce::String::repeatedString ("a", 1001));
    EXPECT_EQ (panel.getBlockingText(), "Prompts are limited to 1000 characters.");

    type (prompt, "glass hit");
    // Id 2 is Small-Music, which this status does not offer. The synchronous notification runs the
    // change handler before the next line, so no flush is needed, unlike with typed text.
    panel.getModelBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (panel.getBlockingText(), "Small-Music is not available on this engine.");
    panel.getModelBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (generate.isEnabled());
    // One value far above the range, one just above its upper end of 400 and one below its lower
    // end of 1.
    for (const auto* tempo : {"9999999", "401", "0.5"})
    {
        type (panel.getTempoEditor(), tempo);
        EXPECT_EQ (panel.getBlockingText(), "Type a tempo from 1 to 400 BPM, or leave it empty.") << tempo;
        EXPECT_FALSE (generate.isEnabled()) << tempo;
    }
    type (panel.getTempoEditor(), "400");
    EXPECT_TRUE (generate.isEnabled());
    // Empties the tempo again, which is allowed here, so that it cannot be what blocks the steps
    // below.
    type (panel.getTempoEditor(), "");

    // Busy without busyWithLabJob means the job belongs to another part of the program: the form
    // names it as the reason and offers no cancel.
    status.busy = true;
    status.busyJobLabel = "Generating 4 sounds";
    panel.setEngineStatus (status);
    EXPECT_EQ (panel.getBlockingText(), "The engine is busy with a KILN or PLAY job: Generating 4 sounds");
    EXPECT_FALSE (generate.isEnabled());
    EXPECT_FALSE (panel.getCancelButton().isEnabled());

    // The same job, now marked as the LAB's own, moves from the blocking text to the status line
    // and can be cancelled. An empty blocking text therefore does not imply that GENERATE is
    // enabled.
    status.busyWithLabJob = true;
    panel.setEngineStatus (status);
    EXPECT_EQ (panel.getBlockingText(), "");
    EXPECT_FALSE (generate.isEnabled()) << "the LAB's own job runs";
    EXPECT_TRUE (panel.getCancelButton().isEnabled());
    EXPECT_EQ (panel.statusLineText(), "Generating: Generating 4 sounds");

    // The failure and the lost connection arrive together. The status line keeps the job's
    // failure, while the button already switches to SETUP for the connection.
    status.busy = false;
    status.jobState = "failed";
    status.jobMessage = "The model ran out of memory.";
    status.connected = false;
    panel.setEngineStatus (status);
    EXPECT_EQ (panel.statusLineText(), "Generation failed: The model ran out of memory.")
        << "even with a blocking text";
    EXPECT_EQ (generate.getButtonText(), "SETUP");
}

TEST (LabGenerationPieces, theRequestIsWhatTheFormSays)
{
    tktest::ViewEnvironment env;
    LabSourcePanel panel;
    panel.setEngineStatus (readyEngine());
    // An untouched form marks unset values by number: -1 for root note and seed, 0 for the tempo.
    // An empty model id or sample class means that none was chosen.
    auto defaults = panel.requestFromForm();
    EXPECT_EQ (defaults.durationSec, 4.0);
    EXPECT_EQ (defaults.variants, 4);
    EXPECT_EQ (defaults.options.operation, "text");
    EXPECT_EQ (defaults.options.trackType, "sfx");
    EXPECT_EQ (defaults.options.modelId, "");
    EXPECT_EQ (defaults.options.sampleClass, "");
    EXPECT_EQ (defaults.options.rootMidi, -1);
    EXPECT_EQ (defaults.options.bpm, 0.0);
    EXPECT_EQ (defaults.options.beats, 4);
    EXPECT_EQ (defaults.options.seed, -1);
    EXPECT_EQ (defaults.options.strength, 0.0);

    type (panel.getPromptEditor(), "  metal door slam  ");
    child<juce::ComboBox> (panel, "Creation type").setSelectedId (3, juce::sendNotificationSync);
    panel.getModelBox().setSelectedId (2, juce::sendNotificationSync);
    child<juce::ComboBox> (panel, "Sample class").setSelectedId (3, juce::sendNotificationSync);
    // The box ids lie two above the MIDI notes: id 62 gives rootMidi 60, which is shown as C4.
    child<juce::ComboBox> (panel, "Root note (middle C is C4)").setSelectedId (62, juce::sendNotificationSync);
    child<juce::ComboBox> (panel, "Candidates").setSelectedId (2, juce::sendNotificationSync);
    // The id is the number of beats itself: 16 beats in 4/4 are the "4 bars" that the box shows.
    child<juce::ComboBox> (panel, "Loop length, 4/4").setSelectedId (16, juce::sendNotificationSync);
    // Set without a notification, as is the strength slider below, so the request must read the
    // controls when it is built and not rely on change handlers.
    child<juce::ToggleButton> (panel, "Fixed-length loop").setToggleState (true, juce::dontSendNotification);
    type (child<juce::TextEditor> (panel, "Duration in seconds"), "2.5");
    type (panel.getTempoEditor(), "128");
    type (child<juce::TextEditor> (panel, "Seed (empty = random)"), "42");
    panel.getStrengthSlider().setValue (0.3, juce::dontSendNotification);

    auto request = panel.requestFromForm();
    EXPECT_EQ (request.prompt, "metal door slam");
    EXPECT_EQ (request.durationSec, 2.5);
    EXPECT_EQ (request.variants, 2);
    EXPECT_EQ (request.options.trackType, "music");
    EXPECT_EQ (request.options.modelId, "small-music");
    EXPECT_EQ (request.options.sampleClass, "kick_layer");
    EXPECT_EQ (request.options.rootMidi, 60);
    EXPECT_EQ (child<juce::ComboBox> (panel, "Root note (middle C is C4)").getText(), "C4");
    EXPECT_EQ (child<juce::ComboBox> (panel, "Loop length, 4/4").getText(), "4 bars");
    EXPECT_TRUE (request.options.loop);
    EXPECT_EQ (request.options.bpm, 128.0);
    EXPECT_EQ (request.options.beats, 16);
    EXPECT_EQ (request.options.seed, 42);
    EXPECT_EQ (request.options.strength, 0.0) << "the slider counts only while profiles are installed";

    // Small-Music has to become available too, since the form still has that model selected and
    // would otherwise be blocked. The loop lasts 16 * 60 / 128 = 7.5 s.
    auto status = readyEngine();
    status.customProfilesInstalled = status.smallMusicAvailable = true;
    panel.setEngineStatus (status);
    EXPECT_NEAR (panel.requestFromForm().options.strength, 0.3, 1e-9);
    EXPECT_EQ (panel.getBlockingText(), "") << "sixteen beats at 128 BPM fit";
    // An empty tempo is fine for a plain sound, but the loop toggle is still on, and a length in
    // beats has no duration without a tempo.
    type (panel.getTempoEditor(), "");
    EXPECT_EQ (panel.getBlockingText(), "Fixed loops need a tempo from 1 to 400 BPM and a musical length.");
}

TEST (LabGenerationPieces, theLibraryFilterMatchesLabelOrClassAndKeepsTheChosenClass)
{
    tktest::ViewEnvironment env;
    LabSourcePanel panel;
    panel.setLibraryItems ({sound ("1", "Kick 01", "impact"), sound ("2", "Boom", "kick_layer"),
                            sound ("3", "Thud", "kick"), sound ("4", "Air", "")});
    // Reads the list again at each call, so the same lambda shows the effect of every filter
    // change.
    const auto labels = [&panel]
    {
        juce::StringArray out;
        for (const auto& item : panel.libraryList.getItems())
            out.add (item.label);
        return out.joinIntoString (",");
    };
    EXPECT_EQ (labels(), "Kick 01,Boom,Thud,Air");

    auto* filter = &panel.getClassFilterBox();
    // "Air" has an empty class, which gets no entry of its own: All classes plus impact, kick and
    // kick_layer make four.
    EXPECT_EQ (filter->getNumItems(), 4) << "All classes and three sorted classes";
    EXPECT_EQ (filter->getItemText (1), "impact");

    // "Kick 01" matches by its label, whatever the case; "Boom" and "Thud" match by their classes
    // kick_layer and kick. "Air" matches by neither.
    type (panel.getSearchEditor(), "kick");
    EXPECT_EQ (labels(), "Kick 01,Boom,Thud");
    // Id 3 is kick, after All classes and impact. The search text still applies, so an item has to
    // pass both: "Boom" is kick_layer and "Kick 01" is impact, and both drop out.
    filter->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (filter->getText(), "kick");
    EXPECT_EQ (labels(), "Thud") << "the class matches exactly";

    // The classes are now kick and perc_hit, so the third entry is perc_hit. The choice has to be
    // carried over by its name, since the old id would select the wrong class.
    panel.setLibraryItems ({sound ("3", "Thud", "kick"), sound ("5", "Hat", "perc_hit")});
    EXPECT_EQ (filter->getText(), "kick") << "a class that stays keeps its place";
    panel.setLibraryItems ({sound ("5", "Hat", "perc_hit")});
    EXPECT_EQ (filter->getSelectedId(), 1) << "a vanished class falls back to All classes";
}

TEST (LabGenerationPieces, theShelfHeaderAndKeys)
{
    tktest::ViewEnvironment env;
    LabReviewShelf shelf;
    shelf.setSize (1200, 128);
    auto status = readyEngine();
    shelf.setCandidates ("pad", status, {});
    EXPECT_EQ (shelf.headerText(), "0 CANDIDATES");
    // With no candidates there is nothing to move to, so the key is reported as not handled.
    EXPECT_FALSE (shelf.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    // While the LAB's own job runs, the header shows its label in place of the candidate count,
    // even with candidates listed.
    status.busy = status.busyWithLabJob = true;
    status.busyJobLabel = "2 of 4";
    auto a = sound ("a", "A", {}, SourceItem::generationResult);
    auto b = sound ("b", "B", {}, SourceItem::generationResult);
    shelf.setCandidates ("pad", status, {a, b});
    EXPECT_EQ (shelf.headerText(), "GENERATING  2 of 4");
    EXPECT_EQ (shelf.getSelected(), 0);
    shelf.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (shelf.getSelected(), 0);
    // Two presses with only one step available: the selection stops at the last candidate and does
    // not wrap to the first.
    shelf.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    shelf.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (shelf.getSelected(), 1) << "Right on the last keeps it";
    juce::String added;
    // Return hands over the selected candidate, so receiving "b" also confirms that the selection
    // moved.
    shelf.onAdd = [&added] (const SourceItem& item) { added = item.id; };
    EXPECT_TRUE (shelf.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (added, "b");

    // busyWithLabJob stays true here; clearing busy alone is enough for the header to leave
    // GENERATING and report the failure. The list also shrinks to one while index 1 is selected.
    status.busy = false;
    status.jobState = "failed";
    status.jobMessage = "Out of memory.";
    shelf.setCandidates ("pad", status, {a});
    EXPECT_EQ (shelf.headerText(), "FAILED: Out of memory.");
    EXPECT_EQ (shelf.getSelected(), 0) << "clamped to the shorter list";
    status.jobState = "succeeded";
    shelf.setCandidates ("pad", status, {a});
    EXPECT_EQ (shelf.headerText(), "1 CANDIDATE");
    tktest::saveSnapshot (shelf, "lab-review-shelf");
}

TEST (LabGenerationPieces, clipAiRangesFollowTheTempo)
{
    tktest::ViewEnvironment env;
    LabClipAi defaults;
    defaults.prompt = "kick layer";
    LabClipAiPanel fourSeconds ("Kick Layer", 4.0, defaults, 4);
    EXPECT_EQ (fourSeconds.getHeaderText(), "AI ON KICK LAYER CLIP - 4.00 S");
    EXPECT_TRUE (fourSeconds.modeButton (0).getToggleState());
    EXPECT_TRUE (fourSeconds.getAmountSlider().isVisible());
    EXPECT_FALSE (fourSeconds.getRegionFromSlider().isVisible());
    EXPECT_EQ (fourSeconds.getAmountSlider().getValue(), 50.0);
    EXPECT_EQ (fourSeconds.getResultsBox().getText(), "2 results");
    // triggerClick posts the click as a message, so the mode changes only once the queue has been
    // flushed.
    fourSeconds.modeButton (1).triggerClick();
    tktest::flushMessages();
    EXPECT_TRUE (fourSeconds.getRegionFromSlider().isVisible());
    // The region starts as the middle third of the clip: 4 / 3 and 8 / 3 seconds, shown to two
    // decimals.
    EXPECT_NEAR (fourSeconds.getRegionFromSlider().getValue(), 1.33, 1e-9);
    EXPECT_NEAR (fourSeconds.getRegionToSlider().getValue(), 2.67, 1e-9);
    EXPECT_EQ (fourSeconds.getContinueSlider().getValue(), 4.0);
    EXPECT_EQ (fourSeconds.tempoNote(), "NO TEMPO SENT");

    // The region-to slider dragged onto region-from stops one gap above it.
    fourSeconds.getRegionToSlider().setValue (1.33, juce::sendNotificationSync);
    // The smallest gap is 0.05 s here, so 1.33 + 0.05 = 1.38.
    EXPECT_NEAR (fourSeconds.getRegionToSlider().getValue(), 1.38, 1e-9);

    LabClipAiPanel twoSeconds ("Pad", 2.0, defaults, 4);
    type (twoSeconds.getTempoEditor(), "120");
    EXPECT_EQ (twoSeconds.tempoNote(), "SENT AS \"120 BPM\"");
    // The reference stays good through the tempo changes below: the same slider switches between
    // seconds and beats.
    auto& from = twoSeconds.getRegionFromSlider();
    // At 120 BPM a beat lasts 0.5 s, so the 2 s clip spans 4 beats.
    EXPECT_EQ (from.getMaximum(), 4.0) << "0 .. 4 beats";
    EXPECT_EQ (from.getInterval(), 0.25);
    EXPECT_EQ (from.getTextValueSuffix(), " beats");
    EXPECT_NEAR (from.getValue(), 1.25, 1e-9) << "0.667 s is nearest 1.25 beats";
    EXPECT_EQ (twoSeconds.getContinueSlider().getTextValueSuffix(), " bars");
    // Settings are in seconds whatever unit the sliders show. The region start is the snapped
    // value, 1.25 beats * 0.5 s = 0.625 s, and no longer the third of the clip it began as.
    const auto settings = twoSeconds.getSettings();
    EXPECT_EQ (settings.tempoBpm, 120.0);
    EXPECT_NEAR (settings.regionStartSec, 0.625, 1e-9);
    EXPECT_NEAR (settings.continueSec, 2.0 * 4 * 0.5, 1e-9) << "4 s kept as two bars of 2 s";

    // Just outside the accepted range at either end. This panel's lower limit is stricter than
    // that of the ADD SOUND form, which takes tempos from 1. A refused tempo also returns the
    // sliders to seconds.
    for (const auto* typed : {"19", "401"})
    {
        type (twoSeconds.getTempoEditor(), typed);
        EXPECT_EQ (twoSeconds.tempoNote(), "NO TEMPO SENT") << typed;
        EXPECT_EQ (from.getTextValueSuffix(), " s");
    }

    LabClipAiPanel hundred ("Long", 100.0, defaults, 4);
    EXPECT_EQ (hundred.getContinueSlider().getMaximum(), 20.0);
    // For so long a clip the continuation no longer starts at the 4 s seen above but drops to 0.5
    // s.
    LabClipAiPanel almostFull ("Long", 119.8, defaults, 4);
    EXPECT_NEAR (almostFull.getContinueSlider().getValue(), 0.5, 1e-9);
}

TEST (LabGenerationPieces, clipAiGeneratesOnlyWithAPrompt)
{
    tktest::ViewEnvironment env;
    LabClipAi start;
    LabClipAiPanel panel ("Kick", 1.0, start, 4);
    int calls = 0;
    LabClipAi sent;
    panel.onGenerate = [&] (const LabClipAi& settings)
    {
        ++calls;
        // Copied, because the settings arrive as a reference and are checked after the callback
        // has returned.
        sent = settings;
        return false;
    };
    panel.generateClicked();
    EXPECT_EQ (calls, 0) << "an empty prompt never generates";
    // Set without a notification, so generateClicked has to read the editor itself. It also trims
    // the prompt, as the ADD SOUND form does.
    panel.getPromptEditor().setText ("  brighter  ", false);
    panel.getResultsBox().setSelectedId (3, juce::dontSendNotification);
    panel.getReplaceToggle().setToggleState (true, juce::dontSendNotification);
    panel.generateClicked();
    ASSERT_EQ (calls, 1);
    EXPECT_EQ (sent.prompt, "brighter");
    EXPECT_EQ (sent.variants, 3);
    EXPECT_TRUE (sent.replaceWithFirst);
    // No mode button was touched, so this is the mode that a default LabClipAi brings along.
    EXPECT_EQ (sent.mode, "variation");
}
