// PLAY and KILN as the user drives them: the recipe controls, the source operations with their
// region editor, the advanced card and GENERATE, checked against the request body that the
// reference engine stored for each job.
#include "WorkbenchFixture.h"

#include "app/WorkbenchMode.h"
#include "base/Sha256OfFile.h"
#include "generate/AdvancedPanel.h"
#include "generate/KilnWaveEditor.h"
#include "generate/RecipeControls.h"
#include "library/AudioPreview.h"
#include "library/SoundTile.h"

using namespace tonekiln;

namespace
{
// The tests find a control by its full title, so these strings must match what the app sets,
// character for character; a reworded title there fails the lookup here.
const juce::String rootTitle = "Root note; No note means no requested root, middle C is C4";
const juce::String beatsTitle = "Musical length; 4/4, four beats per bar";
const juce::String trackTypeTitle = "What you make: sound effect, instrument or music (optional)";
const juce::String amountTitle = "Variation amount, 0.01 to 1";
const juce::String startTitle = "Inpaint start in seconds";
const juce::String endTitle = "Inpaint end or added continuation duration in seconds";

// Anything that is not an array, a missing field included, gives an empty list, so the caller sees
// a failed comparison and not a crash.
juce::StringArray texts (const juce::var& array)
{
    juce::StringArray result;
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            result.add (item.toString());
    return result;
}

// The tests compare three holders of the same recipe. wb().getLiveOptions() is what the screen
// holds now, session().draftOptions is what the session has taken over, and the stored engine
// request is what was really sent. The first is checked straight after a control is used, the
// second has to be waited for, and the third exists only once a job was submitted.
class GenerationView : public WorkbenchFixture
{
protected:
    RecipeControls& recipeBar()
    {
        auto* bar = tktest::findShowing<RecipeControls> (wb(), [] (auto&) { return true; });
        if (bar == nullptr)
            ADD_FAILURE() << "the recipe bar is not showing";
        static RecipeControls none;
        return bar != nullptr ? *bar : none;
    }

    // Null while no region editor is showing. After a switch of operation the tests therefore poll
    // until it is non-null before they use it.
    KilnWaveEditor* regionEditor()
    {
        return tktest::findShowing<KilnWaveEditor> (wb(), [] (auto&) { return true; });
    }

    // Null unless the card is on screen, so the pointer also serves as the test for whether the
    // card is open.
    AdvancedPanel* advancedPanel()
    {
        return tktest::findShowing<AdvancedPanel> (wb(), [] (auto&) { return true; });
    }

    /** The x of a time on the region editor, from its own geometry (a 7 px margin on either side). */
    static int xOf (KilnWaveEditor& editor, double seconds)
    {
        // The two margins take 14 px off the width. With a strip 314 px wide and a view of 3 s,
        // 1.5 s falls on 7 + 1.5 / 3 * 300 = 157. The view length is read at each call, and
        // rounding to whole pixels means that a drag hits a time only to within about a pixel.
        return (int) std::lround (7.0 + seconds / editor.getViewLengthSec() * (editor.getWidth() - 14));
    }

    // A drag from a later to an earlier time is allowed, and so is a target beyond the source,
    // which lets the tests try the clamping.
    void dragRegion (KilnWaveEditor& editor, double fromSec, double toSec)
    {
        const auto y = editor.getHeight() / 2 + 12;
        // Both positions are worked out before the press, so the target stays put even if the
        // editor changes its view during the drag.
        const auto from = xOf (editor, fromSec), to = xOf (editor, toSec);
        tktest::pressAt (editor, {from, y});
        // Multiplying before dividing makes the sixth step land exactly on the target. From 157 to
        // 57 the steps are 141, 124, 107, 91, 74 and 57.
        for (int step = 1; step <= 6; ++step)
            tktest::dragTo (editor, {from + (to - from) * step / 6, y});
        tktest::releaseAt (editor, {to, y});
    }

    /** Switches the KILN operation and waits until the session confirmed it. */
    void operation (const juce::String& buttonText, const juce::String& op)
    {
        tktest::click (button (buttonText));
        // Waits for the session's draft, not for the screen's own options, because the session
        // follows later. A timeout is recorded as a failure but the test goes on.
        EXPECT_TRUE (waitFor ([&] (const SessionView& s) { return s.draftOptions.operation == op; }, 10000));
        tktest::pump (100);
    }

    // Once the outcome of a submission is unknown the same button reads NEW JOB, so the lookup has
    // to pick the text that is on it at the moment.
    bool generateEnabled() { return button (session().submissionUnknown ? "NEW JOB" : "GENERATE").isEnabled(); }

    /** The request body of the job that GENERATE starts now. */
    juce::var generateAndReadRequest()
    {
        // Waits for the job first, since the engine can only be asked for a stored request by the
        // id of a job it has accepted. If there is none, the body is void; indexing a void var
        // gives another void var, so the checks that follow fail without crashing.
        const auto job = generateAndWait();
        const auto body = env.engineRequest (job);
        EXPECT_TRUE (body.isObject()) << "the engine keeps no request for job " << job;
        return body;
    }
};
} // namespace

// Two jobs run in one test, first from PLAY and then from KILN's text operation. The second recipe
// sets its own prompt, class, length, tags and candidate count, and body is overwritten by the
// second request.
TEST_F (GenerationView, textRecipesReachTheEngineAsTheControlsSetThem)
{
    open();
    ASSERT_TRUE (waitReady());
    ASSERT_EQ (wb().getMode(), mode::play);

    // The spaces at both ends are deliberate: the request must carry the prompt without them.
    replacePrompt ("  bright metallic riser  ");
    ASSERT_TRUE (choose ("Sound class", "riser"));
    retype (editor ("Free duration in seconds"), "2.5");
    // Middle C is C4 here, which is MIDI note 60. The request also has to state a tolerance of 25
    // cents, which no control in this test sets.
    ASSERT_TRUE (choose (rootTitle, "C4"));
    ASSERT_TRUE (choose ("Candidates", "2"));
    EXPECT_EQ (tktest::findShowing<juce::ComboBox> (wb(), [] (auto& c) { return c.getTitle() == trackTypeTitle; }),
               nullptr)
        << "PLAY offers no prompt tags";

    auto body = generateAndReadRequest();
    EXPECT_EQ (body["schema"].toString(), "tonekiln.generation_request.v1");
    EXPECT_EQ (body["prompt"].toString(), "bright metallic riser");
    EXPECT_EQ (body["sampleClass"].toString(), "riser");
    EXPECT_EQ ((int) body["variants"], 2);
    EXPECT_DOUBLE_EQ ((double) body["durationSec"], 2.5);
    EXPECT_EQ ((int) body["root"]["midi"], 60);
    EXPECT_EQ ((int) body["root"]["toleranceCents"], 25);
    // isVoid() is true both for an absent field and for a JSON null, so tempo and seed may be sent
    // either way. The hasProperty checks further down are stricter and demand that the field is
    // absent.
    EXPECT_TRUE (body["tempo"].isVoid());
    EXPECT_TRUE (body["seed"].isVoid());
    EXPECT_FALSE ((bool) body["loop"]);
    EXPECT_TRUE ((bool) body["postprocess"]["trim"]);
    EXPECT_FALSE (body.hasProperty ("promptTags"));
    EXPECT_FALSE (body.hasProperty ("audioInput"));
    EXPECT_EQ (session().results.size(), 2u);

    // KILN's text operation adds the tags; a loop class takes its length from tempo and beats.
    tktest::click (button ("KILN"));
    ASSERT_EQ (wb().getLiveOptions().operation, "text");
    replacePrompt ("warm jazzy keys");
    ASSERT_TRUE (choose ("Sound class", "loop_tonal"));
    EXPECT_EQ (editor ("Fixed loop tempo in BPM").getText(), "120.0") << "a loop class without a tempo takes 120";
    EXPECT_FALSE (button ("Loop").isEnabled());
    // Two bars of four beats are 8 beats, and 8 * 60 / 120 gives the 4.0 s expected in the
    // request.
    ASSERT_TRUE (choose (beatsTitle, "2 bars"));
    ASSERT_TRUE (choose (trackTypeTitle, "Instrument"));
    // The list splits into six entries, one of them blank. The blank one is dropped before the
    // limit of four applies: Jazz, Funk, Soul and Blues stay and Latin is cut. Were the blank
    // counted, Blues would be missing as well.
    retype (editor ("Genre, e.g. Jazz, Funk"), "Jazz, Funk, , Soul, Blues, Latin");
    retype (editor ("Mood, e.g. warm, dark"), "  warm ");
    tktest::click (button ("Two instruments together"));
    ASSERT_TRUE (choose ("Candidates", "1"));

    body = generateAndReadRequest();
    EXPECT_EQ (body["sampleClass"].toString(), "loop_tonal");
    EXPECT_DOUBLE_EQ ((double) body["durationSec"], 4.0) << "8 beats at 120 BPM, whatever the length field says";
    EXPECT_DOUBLE_EQ ((double) body["tempo"]["bpm"], 120.0);
    EXPECT_EQ ((int) body["tempo"]["beats"], 8);
    EXPECT_TRUE ((bool) body["loop"]);
    // A loop has to keep the exact length of its beats, so trimming is off and the fixed length is
    // on, the reverse of the trimmed riser above.
    EXPECT_FALSE ((bool) body["postprocess"]["trim"]);
    EXPECT_TRUE ((bool) body["postprocess"]["fixedLoopLength"]);
    const auto tags = body["promptTags"];
    EXPECT_EQ (tags["trackType"].toString(), "instrument");
    EXPECT_EQ (texts (tags["genres"]).joinIntoString ("|"), "Jazz|Funk|Soul|Blues");
    EXPECT_EQ (tags["mood"].toString(), "warm");
    EXPECT_TRUE ((bool) tags["duo"]);
    // No instruments were entered, so the tag must be left out altogether and not sent as an empty
    // list.
    EXPECT_FALSE (tags.hasProperty ("instruments"));
}

TEST_F (GenerationView, promptUndoStepsBackOneEditAtATime)
{
    open();
    ASSERT_TRUE (waitReady());
    auto& editor = prompt();
    // The prompt the screen opens with is remembered, so the test does not depend on its wording.
    const auto before = editor.getText();
    auto& undo = button ("Undo prompt edit");
    EXPECT_FALSE (undo.isEnabled()) << "nothing to undo yet";

    editor.grabKeyboardFocus();
    // With everything selected, the first typed letter replaces the whole prompt in one edit. The
    // texts are then "a", "ab" and "abc", so three undos lead back to the original prompt.
    editor.selectAll();
    tktest::typeInto (editor, "abc");
    EXPECT_TRUE (waitFor ([] (const SessionView& s) { return s.playRecipe.prompt == "abc"; }, 5000));
    EXPECT_TRUE (undo.isEnabled());
    const auto ctrlZ = juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0);
    tktest::pressKey (editor, ctrlZ);
    EXPECT_EQ (editor.getText(), "ab");
    tktest::pressKey (editor, ctrlZ);
    EXPECT_EQ (editor.getText(), "a");
    tktest::click (undo);
    EXPECT_EQ (editor.getText(), before) << "the icon button undoes as Ctrl+Z does";
    tktest::pressKey (editor, ctrlZ);
    EXPECT_EQ (editor.getText(), before) << "a fourth undo does nothing";
    // The button is polled because its enabled state may follow the editor a little later.
    EXPECT_TRUE (tktest::pumpUntil ([&] { return !undo.isEnabled(); }, 1000));
    EXPECT_EQ (tktest::findButton (wb(), "Redo prompt edit"), nullptr) << "there is no redo";
    EXPECT_TRUE (waitFor ([&] (const SessionView& s) { return s.playRecipe.prompt == before; }, 5000))
        << "the session follows the undone prompt";
}

TEST_F (GenerationView, loopLengthIsBeatsAtTheTempoAndGenerateFollowsItsRange)
{
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("Loop"));
    // This reference is used again after Loop has been switched off and on, so the test relies on
    // the tempo editor being hidden and shown, not rebuilt.
    auto& tempo = editor ("Fixed loop tempo in BPM");
    EXPECT_EQ (tempo.getText(), "120.0") << "Loop without a tempo takes 120";
    EXPECT_EQ (tktest::findEditor (wb(), "Free duration in seconds"), nullptr) << "a loop shows no free length";

    const juce::String exceeds = "That musical length exceeds the 0.1-120 second range. Change tempo or length.";
    const juce::String needsTempo = "Fixed loops need a tempo from 1 to 400 BPM and a musical length.";
    // An empty error marks a valid combination, for which GENERATE must be enabled; any other text
    // must match the bar's message exactly and goes with a disabled button.
    struct Row
    {
        const char* beats;
        const char* bpm;
        juce::String error;
    };
    // The length is beats * 60 / BPM. One beat at 0.5 BPM is 120 s, exactly the upper bound, and
    // two beats are 240 s. Four bars at 10 BPM are 16 * 6 = 96 s and six bars are 144 s. One beat
    // at 401 BPM would still be about 0.15 s, so that row fails on the tempo and not on the
    // length.
    for (const auto& row : {Row{"1 beats", "0.5", ""}, Row{"2 beats", "0.5", exceeds}, Row{"1 beats", "400", ""},
                            Row{"1 beats", "401", needsTempo}, Row{"4 bars", "10", ""}, Row{"6 bars", "10", exceeds},
                            Row{"1 bar", "", needsTempo}})
    {
        // Each row starts from a valid tempo, so the 401 or the empty field of one row cannot
        // affect how the next one chooses its length.
        retype (tempo, "120");
        ASSERT_TRUE (choose (beatsTitle, row.beats)) << row.beats;
        retype (tempo, row.bpm);
        EXPECT_EQ (recipeBar().lengthError(), row.error) << row.beats << " at " << row.bpm << " BPM";
        EXPECT_EQ (generateEnabled(), row.error.isEmpty()) << row.beats << " at " << row.bpm << " BPM";
    }

    // The free length has the same range.
    tktest::click (button ("Loop"));
    auto& length = editor ("Free duration in seconds");
    // Both ends of the range belong to it, and the values just outside are refused. "1.2.3" has to
    // be rejected as a whole, not read as 1.2.
    for (const auto& [text, valid] : std::initializer_list<std::pair<const char*, bool>>{
             {"0.1", true}, {"0.09", false}, {"120", true}, {"120.01", false}, {"1.2.3", false}})
    {
        retype (length, text);
        EXPECT_EQ (generateEnabled(), valid) << text;
    }

    // The shortest loop the controls allow goes out as 0.15 s.
    tktest::click (button ("Loop"));
    retype (tempo, "400");
    ASSERT_TRUE (choose (beatsTitle, "1 beats"));
    ASSERT_TRUE (choose ("Candidates", "1"));
    const auto body = generateAndReadRequest();
    EXPECT_DOUBLE_EQ ((double) body["durationSec"], 60.0 / 400.0);
    EXPECT_DOUBLE_EQ ((double) body["tempo"]["bpm"], 400.0);
    EXPECT_EQ ((int) body["tempo"]["beats"], 1);
    EXPECT_TRUE ((bool) body["loop"]);
    ASSERT_FALSE (session().results.empty());
    // The rendered sound is measured too, so the 0.15 s must survive from the request to the
    // result.
    EXPECT_NEAR (session().results.front().durationSec, 0.15, 1.0e-6);
}

// Three jobs build on each other: a file is varied, that result is inpainted, and the inpainted
// result is continued. Each switch of operation takes the selected result as its source, so the
// steps cannot be reordered or run alone.
TEST_F (GenerationView, sourceOperationsSendTheSourceAndTheRegionOnScreen)
{
    open();
    ASSERT_TRUE (waitReady());
    const auto take = env.root().getChildFile ("sources/take.wav");
    // The 3 s length is behind the figures below: the fitted region, the clamped drags and the end
    // of the continuation.
    tktest::writeSineWav (take, 2, 3.0);

    // The folder button opens KILN's AUDIO TO AUDIO and the chooser.
    tktest::click (button ("Open source WAV"));
    EXPECT_EQ (wb().getMode(), mode::kiln);
    EXPECT_EQ (wb().getLiveOptions().operation, "variation");
    ASSERT_TRUE (tktest::answerFileDialog (take));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.source.valid; }, 10000)) << session().notice;
    // The two escaped bytes are the UTF-8 form of a middle dot. The space after them is needed, as
    // a hex escape would otherwise go on to take any hex digit that follows.
    const auto takeButton = juce::String::fromUTF8 ("take.wav  \xc2\xb7  Sound");
    EXPECT_TRUE (tktest::pumpUntil ([&] { return tktest::findButton (wb(), takeButton) != nullptr; }, 5000))
        << "the source shows on its button";
    EXPECT_EQ (editor ("Duration in seconds").getText(), "3.00");
    EXPECT_TRUE (editor ("Duration in seconds").isReadOnly());

    replacePrompt ("grittier take");
    retype (editor (amountTitle), "0.35");
    ASSERT_TRUE (choose ("Number of candidates", "1"));
    auto body = generateAndReadRequest();
    auto input = body["audioInput"];
    EXPECT_EQ (input["mode"].toString(), "variation");
    // A source from disk is sent by path and a generated sound by artifactId. The request carries
    // just one of the two, which is why the other is checked to be absent here and in the inpaint
    // job below.
    EXPECT_EQ (input["path"].toString(), take.getFullPathName()) << "the request names the file the user chose";
    EXPECT_FALSE (input.hasProperty ("artifactId"));
    EXPECT_DOUBLE_EQ ((double) input["amount"], 0.35);
    // A variation sends no length, tempo or root of its own; the read-only duration field merely
    // shows the length of the source.
    EXPECT_FALSE (body.hasProperty ("durationSec"));
    EXPECT_TRUE (body["tempo"].isVoid());
    EXPECT_TRUE (body["root"].isVoid());

    // INPAINT: a selected result becomes the source; the region is drawn and nudged on the editor.
    ASSERT_FALSE (session().results.empty());
    // Taken before the switch, so the id can be compared with the source that INPAINT picks up.
    const auto variationResult = session().selectedId;
    operation ("INPAINT", "inpaint");
    // operation() has only waited for the operation's name. The new source has to be loaded as
    // well, so it needs a wait of its own.
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.artifactId == variationResult; }, 10000));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return regionEditor() != nullptr; }, 5000))
        << "the region editor shows the draft's source";
    auto* editorStrip = regionEditor();
    EXPECT_EQ (editorStrip->getTitle(), "Inpaint editor; drag to select a region");
    // The region covers the middle half of the source: a quarter of 3 s is 0.75 and three quarters
    // are 2.25.
    EXPECT_NEAR (wb().getLiveOptions().startSec, 0.75, 1e-9) << "the region is fitted to the new source";
    EXPECT_NEAR (wb().getLiveOptions().endSec, 2.25, 1e-9);

    // The press is at the later time, so the editor has to swap the two ends for the start to stay
    // below the end.
    dragRegion (*editorStrip, 2.5, 0.5);
    // Seconds per pixel of the strip. At a width of 614 px this is 3 / 600 = 0.005 s. Mouse
    // positions are whole pixels, so the drag is compared with a tolerance of two of them.
    const auto pixel = 3.0 / (editorStrip->getWidth() - 14);
    EXPECT_NEAR (wb().getLiveOptions().startSec, 0.5, 2 * pixel) << "dragging left selects leftwards";
    EXPECT_NEAR (wb().getLiveOptions().endSec, 2.5, 2 * pixel);
    // The right arrow adds 0.1 s and rounds to hundredths, and Shift with the left arrow takes off
    // 0.01 s. An end dragged to 2.503 becomes 2.60 and then 2.59. The keys go to the workbench,
    // not to the strip, so they must work without a click into the editor first.
    const auto dragged = wb().getLiveOptions().endSec;
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::rightKey));
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_NEAR (wb().getLiveOptions().endSec, std::round ((dragged + 0.1) * 100.0) / 100.0 - 0.01, 1e-9)
        << "the arrows nudge the end";
    EXPECT_EQ (editor (endTitle).getText(), juce::String (wb().getLiveOptions().endSec, 2));
    EXPECT_EQ (editor (startTitle).getText(), juce::String (wb().getLiveOptions().startSec, 2));

    // Drags stay inside the source; an end typed past it disables GENERATE.
    dragRegion (*editorStrip, wb().getLiveOptions().endSec, 9.0);
    EXPECT_DOUBLE_EQ (wb().getLiveOptions().endSec, 3.0);
    // Pressing on the start moves that edge and does not draw a new region. The end stands at 3.0
    // now, so the start may go no further than 2.99 even though the mouse goes on to 3.99.
    dragRegion (*editorStrip, wb().getLiveOptions().startSec, 2.99 + 1.0);
    EXPECT_NEAR (wb().getLiveOptions().startSec, 2.99, 1e-9) << "the start stops 0.01 s before the end";
    // The region is just 2.99 to 3.0 at this point, so a press at 1.0 is clear of both edges and
    // draws a new one.
    dragRegion (*editorStrip, 1.0, 2.0);
    retype (editor (endTitle), "3.5");
    EXPECT_FALSE (generateEnabled()) << "an inpaint end after the source";
    retype (editor (endTitle), "2.00");
    // The start comes from a drag and is exact only to a pixel, so the request is compared with
    // this copy. The end was typed and can be compared with 2.0 itself.
    const auto region = wb().getLiveOptions();
    ASSERT_TRUE (generateEnabled());

    body = generateAndReadRequest();
    input = body["audioInput"];
    EXPECT_EQ (input["mode"].toString(), "inpaint");
    EXPECT_EQ (input["artifactId"].toString(), variationResult);
    EXPECT_FALSE (input.hasProperty ("path"));
    // A continuation is sent in the inpaint mode too, as the third job shows, and only this field
    // tells the two apart. A plain inpaint must not have it.
    EXPECT_FALSE (input.hasProperty ("operation"));
    EXPECT_DOUBLE_EQ ((double) input["startSec"], region.startSec);
    EXPECT_DOUBLE_EQ ((double) input["endSec"], 2.0);

    // CONTINUE: the source end is fixed, the end field holds the added seconds.
    const auto inpaintResult = session().selectedId;
    operation ("CONTINUE", "continue");
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.artifactId == inpaintResult; }, 10000));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return regionEditor() != nullptr; }, 5000));
    const auto sourceLength = session().source.durationSec;
    EXPECT_NEAR (sourceLength, 3.0, 1e-6);
    // endSec counts from the start of the source while the field shows only the added part: 3 + 4
    // = 7 s in the options, "4.00" on screen.
    EXPECT_NEAR (wb().getLiveOptions().endSec, sourceLength + 4.0, 1e-9);
    EXPECT_EQ (editor (endTitle).getText(), "4.00");
    EXPECT_EQ (editor (startTitle).getText(), "3.00");
    EXPECT_FALSE (editor (startTitle).isEnabled());
    EXPECT_EQ (regionEditor()->getTitle(), "Continuation editor; drag End to extend");

    const auto before = wb().getLiveOptions().endSec;
    dragRegion (*regionEditor(), 0.5, 1.5);
    EXPECT_DOUBLE_EQ (wb().getLiveOptions().endSec, before) << "the source side cannot be dragged";
    retype (editor (endTitle), "2.5");
    EXPECT_NEAR (wb().getLiveOptions().endSec, sourceLength + 2.5, 1e-9);

    body = generateAndReadRequest();
    input = body["audioInput"];
    EXPECT_EQ (input["mode"].toString(), "inpaint");
    EXPECT_EQ (input["operation"].toString(), "continue");
    EXPECT_EQ (input["artifactId"].toString(), inpaintResult);
    // The region starts where the source ends, so none of the source is regenerated: 3.0 to 5.5 s
    // for 2.5 added seconds. The result holds source and addition together, hence the 5.5 s
    // expected below.
    EXPECT_DOUBLE_EQ ((double) input["startSec"], sourceLength);
    EXPECT_NEAR ((double) input["endSec"], sourceLength + 2.5, 1e-9);
    ASSERT_FALSE (session().results.empty());
    EXPECT_NEAR (session().results.front().durationSec, sourceLength + 2.5, 0.01);
}

TEST_F (GenerationView, advancedPanelWorksOnACopyUntilApply)
{
    open();
    ASSERT_TRUE (waitReady());
    // Returns the card that is showing now. The header button changes its text between + and -
    // with the card, so each lookup also proves which state it is in.
    auto openPanel = [&]
    {
        tktest::click (button ("ADVANCED +"));
        auto* panel = advancedPanel();
        EXPECT_NE (panel, nullptr);
        EXPECT_NE (tktest::findButton (wb(), "ADVANCED -"), nullptr);
        return panel;
    };
    auto* panel = openPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->strengthSlider.isEnabled()) << "the engine offers a custom profile";
    EXPECT_FALSE (panel->lockToggle.getToggleState());
    EXPECT_EQ (panel->seedField.getText(), "0");

    // Captures panel by reference, so after each openPanel() it works on the card just returned.
    // The click flips the lock, so it must be off beforehand; dropping the edits before each
    // reopening sees to that.
    auto edit = [&]
    {
        tktest::click (panel->lockToggle);
        retype (panel->seedField, "42");
        // The synchronous notification makes the slider's listeners run before setValue returns,
        // so the card has taken the value in by the next line.
        panel->strengthSlider.setValue (0.7, juce::sendNotificationSync);
    };

    // CANCEL and Escape drop the copy.
    edit();
    tktest::click (panel->cancelButton);
    EXPECT_FALSE (panel->isVisible());
    // A seed of -1 means that none is locked, although the seed field shows 0. The request then
    // carries no seed.
    EXPECT_EQ (wb().getLiveOptions().seed, -1);
    EXPECT_DOUBLE_EQ (wb().getLiveOptions().strength, 0.0);
    EXPECT_NE (tktest::findButton (wb(), "ADVANCED +"), nullptr);

    panel = openPanel();
    EXPECT_FALSE (panel->lockToggle.getToggleState()) << "the card reopens from the working recipe";
    edit();
    panel->grabKeyboardFocus();
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (wb().getLiveOptions().seed, -1);

    // While the card is open Space and Ctrl+Enter do nothing, and a failed check keeps APPLY off.
    panel = openPanel();
    // This test never chooses a root note, so switching pitch correction on is enough to fail the
    // card's check. The second click further down clears it again, which APPLY needs.
    tktest::click (panel->pitchCorrectionToggle);
    EXPECT_EQ (panel->validationError(), "Choose a root note on the recipe for correction.");
    EXPECT_FALSE (panel->applyButton.isEnabled());
    tktest::click (panel->applyButton);
    EXPECT_TRUE (panel->isVisible());
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::spaceKey));
    // Gives a job that was started by mistake time to reach the engine; otherwise the count of
    // zero could pass too early.
    tktest::pump (300);
    EXPECT_EQ (env.engineRequestCount(), 0);
    EXPECT_FALSE (session().jobActive);
    tktest::click (panel->pitchCorrectionToggle);

    // The edits made here are the first to be applied, so seed and strength must turn up in the
    // options and then in the request.
    edit();
    ASSERT_TRUE (panel->applyButton.isEnabled());
    tktest::click (panel->applyButton);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (wb().getLiveOptions().seed, 42);
    EXPECT_DOUBLE_EQ (wb().getLiveOptions().strength, 0.7);
    EXPECT_EQ (wb().getLiveOptions().adapterId, session().profiles[0]) << "strength above 0 takes the first profile";

    ASSERT_TRUE (choose ("Candidates", "1"));
    const auto body = generateAndReadRequest();
    EXPECT_EQ ((juce::int64) body["seed"], 42);
    EXPECT_EQ (body["model"]["adapterId"].toString(), session().profiles[0]);
    EXPECT_DOUBLE_EQ ((double) body["model"]["strength"], 0.7);
}

// The model box belongs to the recipe bar, which a source operation hides. The test makes sure
// that the bar's reaction to losing Music still changes the recipe, but does not pull the user
// back to text.
TEST_F (GenerationView, musicFallsBackToSoundWithoutLeavingTheSourceOperation)
{
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("KILN"));
    // Music can be chosen only after the session has reported it as available, which may come
    // later than ready.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return session().musicAvailable; }, 5000));
    ASSERT_TRUE (choose ("Model: Sound (sound effects and samples) or Music", "Music"));
    EXPECT_EQ (wb().getLiveOptions().modelId, "small-music");
    operation ("AUDIO TO AUDIO", "variation");

    // The engine falls back to loading: the hidden recipe bar drops Music, the operation stays.
    ASSERT_TRUE (env.injectFault (R"({"route":"health","count":3,"set":{"status":"loading"}})"));
    // Only three health answers are altered, so the engine appears to be loading for a short while
    // and recovers by itself. That is why ready can be awaited again at the end with nothing to
    // undo.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.ready && !s.musicAvailable; }, 10000));
    tktest::pump (200);
    EXPECT_EQ (wb().getLiveOptions().operation, "variation");
    EXPECT_EQ (wb().getLiveOptions().modelId, "");
    EXPECT_NE (tktest::findButton (wb(), "AUDIO TO AUDIO"), nullptr);
    EXPECT_TRUE (tktest::findButton (wb(), "AUDIO TO AUDIO")->getToggleState());
    // Ready alone is not enough: the draft must also have lost the model, so Music does not come
    // back when the engine does.
    EXPECT_TRUE (waitFor ([] (const SessionView& s) { return s.ready && s.draftOptions.modelId.isEmpty(); }, 10000))
        << "the draft follows";
}

TEST_F (GenerationView, generateIsEnabledOnlyWhileTheEngineIsReadyAndNoJobRuns)
{
    // Both delays have to be in place before open(). The loading time leaves a window in which the
    // session is connected but not ready, which the first wait has to catch.
    env.set ("TK_REFENGINE_LOADING_MS", "1500");
    env.set ("TK_REFENGINE_VARIANT_DELAY_MS", "2500");
    open();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.connected && !s.ready; }, 20000));
    EXPECT_FALSE (button ("GENERATE").isEnabled()) << "the engine is loading";
    ASSERT_TRUE (waitReady());
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("GENERATE").isEnabled(); }, 2000));
    ASSERT_TRUE (choose ("Candidates", "1"));

    // A running job disables GENERATE; CANCEL ends it. The job renders nothing until it is cancelled.
    ASSERT_TRUE (env.injectFault (R"({"route":"jobs.submit","holdJob":true})"));
    tktest::click (button ("GENERATE"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.jobActive && s.jobId.isNotEmpty(); }, 10000));
    EXPECT_FALSE (button ("GENERATE").isEnabled());
    // The shortcut does not go through the disabled button, so it is tried separately. Whether it
    // started anything shows in the request count checked after the cancellation.
    tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (button ("CANCEL").isEnabled());
    tktest::click (button ("CANCEL"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.jobActive && s.jobState == "cancelled"; }, 10000))
        << session().jobState;
    EXPECT_EQ (tktest::findButton (wb(), "CANCEL"), nullptr);
    EXPECT_TRUE (tktest::pumpUntil ([&] { return button ("GENERATE").isEnabled(); }, 2000));
    EXPECT_EQ (env.engineRequestCount(), 1) << "Ctrl+Enter during the job started nothing";

    // A submission whose outcome is unknown asks before the next one.
    ASSERT_TRUE (env.injectFault (R"({"route":"jobs.submit","status":500,"error":{"code":"INTERNAL","message":"x"}})"));
    tktest::click (button ("GENERATE"));
    // After a 500 answer the app cannot tell whether the engine took the job. It must not simply
    // submit again, as that could run the same job twice.
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.submissionUnknown; }, 10000)) << session().jobState;
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("NEW JOB").isEnabled(); }, 2000));
    // Counted after the failed submission, so the checks below hold whether or not the engine
    // keeps a record of it.
    const auto requests = env.engineRequestCount();
    const auto jobId = session().jobId;

    tktest::click (button ("NEW JOB"));
    juce::Button* answer = nullptr;
    // The question appears in a window of its own, so its buttons are looked for on the whole
    // desktop. The pointer is set inside the polled condition and is valid once the wait succeeds.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return (answer = tktest::findButtonOnDesktop ("Cancel")) != nullptr; }, 5000))
        << "Start another generation?";
    tktest::click (*answer);
    tktest::pump (500);
    EXPECT_EQ (env.engineRequestCount(), requests) << "Cancel posts nothing";
    EXPECT_EQ (session().jobId, jobId);

    tktest::click (button ("NEW JOB"));
    ASSERT_TRUE (
        tktest::pumpUntil ([&] { return (answer = tktest::findButtonOnDesktop ("Start new job")) != nullptr; }, 5000));
    tktest::click (*answer);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.jobActive && s.jobId != jobId; }, 10000));
    EXPECT_EQ (env.engineRequestCount(), requests + 1);
    // The new job is cancelled so that the test does not end with one still running.
    tktest::click (button ("CANCEL"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.jobActive; }, 10000));
}

TEST_F (GenerationView, badInputGetsItsSentenceAndNeverReachesTheEngine)
{
    open();
    ASSERT_TRUE (waitReady());
    // Arms a hundred faults on the submit route as a trap. Each submission would use one up, so a
    // full count at the end shows that none was sent.
    ASSERT_TRUE (env.injectFault (R"({"route":"jobs.submit","count":100})"));

    // The prompt and the length are checked on screen.
    for (const auto* text : {"", "   \n  "})
    {
        replacePrompt (text);
        EXPECT_FALSE (button ("GENERATE").isEnabled()) << "prompt '" << text << "'";
        EXPECT_EQ (button ("GENERATE").getTooltip(), "Enter a prompt of 1 to 1000 characters.");
        // The shortcut must obey the same check as the button; a submission from here would show
        // in the counts at the end.
        tktest::pressKey (wb(), juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0));
    }
    prompt().selectAll();
    // One more than the 1000 characters allowed, put in as a single insertion.
    prompt().insertTextAtCaret (juce::String::repeatedString ("a", 1001));
    tktest::pump (50);
    EXPECT_FALSE (button ("GENERATE").isEnabled()) << "a prompt of 1001 characters";
    replacePrompt ("soft pad");
    retype (editor ("Free duration in seconds"), "0");
    EXPECT_FALSE (button ("GENERATE").isEnabled());
    EXPECT_EQ (recipeBar().lengthError(), "Choose a length from 0.1 to 120 seconds.");
    EXPECT_EQ (button ("GENERATE").getTooltip(), "Choose a length from 0.1 to 120 seconds.");
    tktest::hover (button ("GENERATE"));
    EXPECT_EQ (tktest::shownTooltip(), "Choose a length from 0.1 to 120 seconds.") << "the disabled button says why";
    retype (editor ("Free duration in seconds"), "2");

    // Sources are inspected before they are taken.
    const auto folder = env.root().getChildFile ("sources");
    const auto notAudio = folder.getChildFile ("notes.wav");
    folder.createDirectory();
    // The name ends in .wav but the content is plain text, so only an inspection of the content
    // can refuse it.
    notAudio.replaceWithText ("not a sound at all");
    const auto tooLong = folder.getChildFile ("long.wav");
    // One second over the limit of 120. The low sample rate and single channel keep the file
    // small.
    tktest::writeSineWav (tooLong, 1, 121.0, 8000.0);
    const auto good = folder.getChildFile ("good.wav");
    tktest::writeSineWav (good, 1, 1.0);

    tktest::click (button ("KILN"));
    replacePrompt ("airier");
    for (const auto& [file, sentence] : std::initializer_list<std::pair<juce::File, juce::String>>{
             {notAudio, "Source must be a mono/stereo WAV."},
             {tooLong, "Source duration must be between 0.05 and 120 seconds."}})
    {
        tktest::click (button ("Open source WAV"));
        ASSERT_TRUE (tktest::answerFileDialog (file));
        // The two files have different sentences, so the notice left by the first cannot satisfy
        // the wait for the second.
        EXPECT_TRUE (waitFor ([&] (const SessionView& s) { return s.notice == sentence; }, 10000))
            << file.getFileName() << ": " << session().notice;
        EXPECT_FALSE (session().source.valid);
        EXPECT_FALSE (button ("GENERATE").isEnabled());
        EXPECT_EQ (button ("GENERATE").getTooltip(), "Choose a valid source before generating.");
    }

    // A cancelled chooser changes nothing.
    tktest::click (button ("Open source WAV"));
    // Answering with an empty file stands for closing the chooser without a choice.
    ASSERT_TRUE (tktest::answerFileDialog ({}));
    tktest::pump (200);
    EXPECT_FALSE (session().source.valid);

    // A source that vanishes after it was chosen is caught at GENERATE.
    tktest::click (button ("Open source WAV"));
    ASSERT_TRUE (tktest::answerFileDialog (good));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.source.valid; }, 10000)) << session().notice;
    // The button must be enabled before the file goes, so that it is the check made at the click
    // that catches the loss.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("GENERATE").isEnabled(); }, 5000));
    good.deleteFile();
    tktest::click (button ("GENERATE"));
    EXPECT_TRUE (waitFor ([] (const SessionView& s)
                          { return s.notice == "The selected source changed or became unavailable. Choose it again."; },
                          10000))
        << session().notice;
    tktest::pump (300);

    EXPECT_EQ (env.engineRequestCount(), 0);
    EXPECT_EQ (env.pendingFaultCount ("jobs.submit"), 100) << "no submission reached the engine";
}

// One sound is followed by its artifactId through selection, playback, keeping, export and its use
// as a source, so each step relies on the selection left by the one before.
TEST_F (GenerationView, aCandidateIsSelectedAuditionedKeptAndOpenedInKiln)
{
    open();
    ASSERT_TRUE (waitReady());
    tktest::click (button ("KILN"));
    replacePrompt ("short glass ping");
    ASSERT_TRUE (choose ("Sound class", "pluck"));
    retype (editor ("Free duration in seconds"), "1.5");
    generateAndWait();
    // No candidate count was chosen, so this is the default of four.
    ASSERT_EQ (session().results.size(), 4u);

    // The second tile selects candidate B and loads it into the player.
    auto* second = tktest::findShowing<SoundTile> (
        wb(), [&] (SoundTile& t) { return t.getSound().artifactId == session().results[1].artifactId; });
    ASSERT_NE (second, nullptr);
    tktest::click (*second);
    const auto id = session().results[1].artifactId;
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.selectedId == id; }, 5000));
    // The player may still hold the candidate selected before; wait until it has loaded this one.
    ASSERT_TRUE (tktest::pumpUntil (
        [&] {
            // All three have to hold together: the tile is marked, the player has this sound's
            // key, and a length is known. The key alone could already be set while the audio is
            // still loading.
            return second->isSelected() && wb().getAudition().getPreviewKey() == id &&
                   wb().getPreviewView().durationSec > 0.0;
        },
        10000));
    EXPECT_NEAR (wb().getPreviewView().durationSec, session().results[1].durationSec, 0.01);

    // Audition on the dummy device: the position moves, Stop rewinds.
    auto& preview = wb().getPreview();
    // Starts from a stopped player at position zero, so the movement measured below can only come
    // from the click on Play.
    preview.stopAndRewind();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return tktest::findButton (wb(), "Play") != nullptr; }, 2000));
    ASSERT_TRUE (button ("Play").isEnabled());
    tktest::click (button ("Play"));
    EXPECT_TRUE (tktest::pumpUntil ([&] { return preview.positionSec() > 0.2; }, 5000)) << "the player runs";
    EXPECT_TRUE (tktest::pumpUntil ([&] { return tktest::findButton (wb(), "Pause") != nullptr; }, 1000));
    tktest::click (button ("Stop"));
    EXPECT_FALSE (preview.isPlaying());
    EXPECT_NEAR (preview.positionSec(), 0.0, 0.02);

    auto& keep = button ("Keep selected sound");
    ASSERT_TRUE (tktest::pumpUntil ([&] { return keep.isEnabled(); }, 5000));
    tktest::click (keep);
    ASSERT_TRUE (
        waitFor ([&] (const SessionView& s)
                 { return !s.library.empty() && s.library.front().artifactId == id && s.library.front().kept; }))
        << session().notice;
    // The wait is meant to run out: the button has to stay disabled for the whole time, not just
    // at one moment.
    EXPECT_FALSE (tktest::pumpUntil ([&] { return keep.isEnabled(); }, 300)) << "a kept sound is not kept twice";

    // The header's save button exports the selected sound through the save dialog.
    const auto exported = env.root().getChildFile ("exports/ping.wav");
    exported.getParentDirectory().createDirectory();
    tktest::click (button ("Export selected WAV"));
    ASSERT_TRUE (tktest::answerFileDialog (exported));
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.lastExport == exported; }, 10000)) << session().notice;
    // An artifactId is the SHA-256 of the sound's file, so the export can be checked without
    // reading the original.
    EXPECT_EQ (sha256OfFile (exported), id) << "the export is the sound byte for byte";

    // OPEN IN KILN from the Library makes it the AUDIO TO AUDIO source.
    tktest::click (button ("LIBRARY"));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("OPEN IN KILN").isEnabled(); }, 5000));
    tktest::click (button ("OPEN IN KILN"));
    EXPECT_EQ (wb().getMode(), mode::kiln);
    EXPECT_EQ (wb().getLiveOptions().operation, "variation");
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.valid && s.source.artifactId == id; }, 10000))
        << session().notice;

    // The source menu removes the source and takes the selected sound again.
    tktest::click (*tktest::findButton (wb(), session().source.title + juce::String::fromUTF8 ("  \xc2\xb7  Sound")));
    ASSERT_TRUE (tktest::clickMenuItem ("Remove source"));
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return !s.source.valid; }, 5000));
    EXPECT_FALSE (button ("GENERATE").isEnabled()) << "no source, no variation";
    // With no source the button no longer carries a title and reads CHOOSE WAV... again.
    tktest::click (button ("CHOOSE WAV..."));
    ASSERT_TRUE (tktest::clickMenuItem ("Use selected sound"));
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.valid && s.source.artifactId == id; }, 10000));

    ASSERT_TRUE (choose ("Number of candidates", "1"));
    const auto body = generateAndReadRequest();
    EXPECT_EQ (body["audioInput"]["artifactId"].toString(), id);
    EXPECT_EQ (body["audioInput"]["mode"].toString(), "variation");
    // The amount was never touched, so 0.5 is the default. The class was chosen in the text
    // operation and must carry over into the variation.
    EXPECT_DOUBLE_EQ ((double) body["audioInput"]["amount"], 0.5);
    EXPECT_EQ (body["sampleClass"].toString(), "pluck");

    // SOURCE shows the job's source in the card, RESULT the new result.
    ASSERT_TRUE (tktest::pumpUntil ([&] { return button ("SOURCE").isEnabled(); }, 5000));
    tktest::click (button ("SOURCE"));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getPreviewView().durationSec > 0.0; }, 5000));
    EXPECT_FALSE (button ("Keep selected sound").isEnabled()) << "the source is not a candidate to keep";
    tktest::click (button ("RESULT"));
    ASSERT_TRUE (tktest::pumpUntil ([&] { return wb().getPreviewView().durationSec > 0.0; }, 5000));
    EXPECT_TRUE (tktest::pumpUntil ([&] { return button ("Keep selected sound").isEnabled(); }, 5000));
}

TEST_F (GenerationView, snapshotsOfPlayAndKilnInBothAppearances)
{
    open();
    ASSERT_TRUE (waitReady());
    // A finished job gives the screens results to show in the snapshots.
    generateAndWait();
    const auto take = env.root().getChildFile ("sources/Field take.wav");
    tktest::writeSineWav (take, 2, 3.0);
    const auto snapshot = [&] (const juce::String& name)
    {
        // Handles pending messages first, so the picture shows the layout after the last click.
        tktest::flushMessages();
        EXPECT_TRUE (tktest::saveSnapshot (wb(), name).existsAsFile()) << name;
    };

    // The second pass runs on the same window, so each pass closes what it opened: Loop is
    // switched off again and the advanced card is cancelled.
    for (const auto* appearance : {"light", "dark"})
    {
        const bool dark = juce::String (appearance) == "dark";
        tktest::click (button ("Settings"));
        ASSERT_TRUE (tktest::clickMenuItem ("Appearance"));
        ASSERT_TRUE (tktest::clickMenuItem (dark ? "Dark" : "Light"));
        ASSERT_TRUE (tktest::pumpUntil ([&] { return visual::isDarkAppearance() == dark; }, 3000));
        const auto suffix = juce::String ("-") + appearance;

        tktest::click (button ("PLAY"));
        const auto backdropIsDark = [&] {
            // Renders a small patch of the workbench itself and reads one pixel. That proves the
            // backdrop was repainted, which the appearance flag checked above does not.
            return wb().createComponentSnapshot ({20, 300, 10, 10}).getPixelAt (5, 5).getPerceivedBrightness() < 0.5f;
        };
        EXPECT_TRUE (tktest::pumpUntil ([&] { return backdropIsDark() == dark; }, 3000))
            << "the backdrop is drawn in the " << appearance << " palette";
        tktest::click (button ("Loop"));
        EXPECT_TRUE (
            tktest::pumpUntil ([&] { return tktest::findEditor (wb(), "Fixed loop tempo in BPM") != nullptr; }, 3000))
            << "a loop shows its tempo";
        snapshot ("generation-play-loop" + suffix);
        tktest::click (button ("Loop"));

        tktest::click (button ("ADVANCED +"));
        ASSERT_TRUE (tktest::pumpUntil ([&] { return advancedPanel() != nullptr; }, 3000));
        snapshot ("generation-play-advanced" + suffix);
        tktest::click (advancedPanel()->cancelButton);

        tktest::click (button ("KILN"));
        // On the second pass KILN was last left on CONTINUE, so the text operation has to be
        // chosen explicitly.
        operation ("TEXT TO AUDIO", "text");
        replacePrompt ("warm felt piano chord\nwith tape hiss\nslow attack");
        EXPECT_EQ (prompt().getText(), "warm felt piano chord\nwith tape hiss\nslow attack");
        snapshot ("generation-kiln-text" + suffix);

        operation ("AUDIO TO AUDIO", "variation");
        tktest::click (button ("Open source WAV"));
        ASSERT_TRUE (tktest::answerFileDialog (take));
        ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.valid && s.source.path == take; }, 10000));
        const auto sourceButton = juce::String::fromUTF8 ("Field take.wav  \xc2\xb7  Sound");
        EXPECT_TRUE (tktest::pumpUntil ([&] { return tktest::findButton (wb(), sourceButton) != nullptr; }, 5000))
            << "the source shows on its button";
        snapshot ("generation-kiln-variation" + suffix);

        for (const auto& [label, op, editorTitle] :
             std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"INPAINT", "inpaint", "Inpaint editor; drag to select a region"},
                 {"CONTINUE", "continue", "Continuation editor; drag End to extend"}})
        {
            operation (label, op);
            // Both operations use the same kind of editor, so one that is showing may still be set
            // up for the previous operation. The title settles which one it is.
            ASSERT_TRUE (tktest::pumpUntil (
                [&] { return regionEditor() != nullptr && regionEditor()->getTitle() == editorTitle; }, 5000))
                << op;
            snapshot (juce::String ("generation-kiln-") + op + suffix);
        }

        tktest::click (button ("ADVANCED +"));
        ASSERT_TRUE (tktest::pumpUntil ([&] { return advancedPanel() != nullptr; }, 3000));
        snapshot ("generation-kiln-advanced" + suffix);
        tktest::click (advancedPanel()->cancelButton);
    }
}

TEST_F (GenerationView, aFieldThatGoesHandsTheFocusBackToTheScreenNotToTheModelBox)
{
    open();
    ASSERT_EQ (wb().getMode(), mode::play);
    auto& bar = recipeBar();
    tktest::click (editor ("Free duration in seconds"));
    // If the field did not have the focus, switching Loop on would take none away and the checks
    // below would prove nothing.
    ASSERT_TRUE (bar.lengthField.hasKeyboardFocus (false));
    // A loop shows no free length, so this click makes the field that was just focused disappear.
    tktest::click (bar.loopToggle);
    ASSERT_TRUE (bar.loopToggle.getToggleState());
    tktest::pump (100);
    // The argument true counts the box's children as well, so a focused label inside it would be
    // caught. The next check passes false and asks that the workbench itself has the focus, not
    // one of its children.
    EXPECT_FALSE (bar.modelBox.hasKeyboardFocus (true)) << "no accent outline on a box nobody chose";
    EXPECT_TRUE (wb().hasKeyboardFocus (false)) << "the keys go to the screen again";
    tktest::saveSnapshot (wb(), "play-loop-after-length");
}
