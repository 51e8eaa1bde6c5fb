// The PLAY and KILN widgets on their own: the recipe bar's rules, the advanced card's checks and
// the region editor's drags, driven by their own events.
#include "engine/GenerationRequest.h"
#include "generate/AdvancedPanel.h"
#include "generate/KilnWaveEditor.h"
#include "generate/RecipeControls.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
/** Text editors report changes asynchronously. */
void enter (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    // Without these 20 ms of dispatching, the checks after enter() would run before the widget had
    // heard of the new text.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Calls the component's own mouse handlers, so no window or real pointer is needed. Positions are
// in the target's coordinates, at half its height; equal fromX and toX make a click.
void drag (juce::Component& target, float fromX, float toX)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto y = (float) target.getHeight() / 2.0f;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (source, {fromX, y}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &target,
                                 &target, now, {fromX, y}, now, 1, false);
    target.mouseDown (down);
    // Keeps the press position as its mouse-down point, so the component can tell where the drag
    // began. The same event serves as the release.
    const juce::MouseEvent moved (source, {toX, y}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &target,
                                  &target, now, {fromX, y}, now, 1, false);
    target.mouseDrag (moved);
    target.mouseUp (moved);
}
} // namespace

TEST (RecipeControls, musicalLengthLabelsAndDecimalFields)
{
    // Multiples of four beats read as bars, 20 / 4 = 5 bars, and other counts as beats. The plural
    // stays for one beat.
    EXPECT_EQ (musicalLengthLabel (1), "1 beats");
    EXPECT_EQ (musicalLengthLabel (4), "1 bar");
    EXPECT_EQ (musicalLengthLabel (6), "6 beats");
    EXPECT_EQ (musicalLengthLabel (8), "2 bars");
    EXPECT_EQ (musicalLengthLabel (20), "5 bars");
    EXPECT_DOUBLE_EQ (fieldDecimal ("2.5"), 2.5);
    // A malformed number gives 0 and not its readable start 1.2, so it ends up as a length error
    // instead of a wrong length.
    EXPECT_DOUBLE_EQ (fieldDecimal ("1.2.3"), 0.0);
    EXPECT_DOUBLE_EQ (fieldDecimal ("."), 0.0);
    EXPECT_DOUBLE_EQ (fieldDecimal (""), 0.0);
}

TEST (RecipeControls, editsReportTheRecipeAndALoopClassTakesItsTempo)
{
    RecipeControls bar;
    bar.setSize (1292, 116);
    GenerationOptions reported;
    double reportedLength = 0;
    int reports = 0;
    bar.onChange = [&] (GenerationOptions o, double length, int)
    {
        reported = o;
        reportedLength = length;
        ++reports;
    };

    bar.setRecipe ({}, 4.0, 4);
    EXPECT_EQ (reports, 0) << "setRecipe never reports";

    // The field reports 0, which is out of range and keeps the error, while the slider can only go
    // down to its minimum of 0.1.
    enter (bar.lengthField, "1.2.3");
    EXPECT_DOUBLE_EQ (reportedLength, 0.0);
    EXPECT_EQ (bar.lengthError(), "Choose a length from 0.1 to 120 seconds.");
    EXPECT_DOUBLE_EQ (bar.lengthSlider.getValue(), 0.1);

    // Item ids are the list index plus 2; a combo box keeps id 0 for no selection. The synchronous
    // notification makes onChange run before the next line.
    bar.classBox.setSelectedId (supportedSampleClasses().indexOf ("loop_tonal") + 2, juce::sendNotificationSync);
    EXPECT_EQ (reported.sampleClass, "loop_tonal");
    EXPECT_DOUBLE_EQ (reported.bpm, 120.0);
    EXPECT_TRUE (bar.loopToggle.getToggleState());
    EXPECT_FALSE (bar.loopToggle.isEnabled()) << "a loop class keeps Loop on";
    EXPECT_TRUE (bar.beatsBox.isVisible());
    EXPECT_FALSE (bar.lengthField.isVisible());

    enter (bar.tempoField, "10");
    // Item ids in this box are the beat counts. An item is enabled when beats * 60 / BPM is in
    // range: at 10 BPM 16 beats last 96 s, 24 last 144 s and 64 last 384 s.
    for (auto [beats, enabled] : std::initializer_list<std::pair<int, bool>>{{16, true}, {24, false}, {64, false}})
        EXPECT_EQ (bar.beatsBox.isItemEnabled (beats), enabled) << beats << " beats at 10 BPM";
    enter (bar.tempoField, "400");
    EXPECT_TRUE (bar.beatsBox.isItemEnabled (1)) << "one beat at 400 BPM lasts 0.15 s";

    const juce::String exceeds = "That musical length exceeds the 0.1-120 second range. Change tempo or length.";
    // One beat at 0.5 BPM lasts exactly 120 s, which is still allowed; two last 240 s. The recipe
    // is set from outside here, so the check cannot rest on the box having disabled the item.
    for (auto [beats, error] : std::initializer_list<std::pair<int, juce::String>>{{1, ""}, {2, exceeds}})
    {
        auto loop = reported;
        loop.bpm = 0.5;
        loop.beats = beats;
        bar.setRecipe (loop, 4.0, 4);
        EXPECT_EQ (bar.lengthError(), error) << beats << " beats at 0.5 BPM";
    }

    // Root ids are the MIDI note plus 2, so 62 reports note 60, and id 1 is No note, reported as
    // -1.
    bar.rootBox.setSelectedId (62, juce::sendNotificationSync);
    EXPECT_EQ (reported.rootMidi, 60);
    GenerationOptions corrected = reported;
    corrected.pitchCorrect = true;
    bar.setRecipe (corrected, 4.0, 4);
    bar.rootBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (reported.rootMidi, -1);
    EXPECT_FALSE (reported.pitchCorrect) << "No note switches pitch correction off";

    GenerationOptions odd;
    odd.beats = 20;
    bar.setRecipe (odd, 4.0, 4);
    EXPECT_EQ (bar.beatsBox.getText(), "5 bars");
}

TEST (RecipeControls, musicItemFollowsTheEngine)
{
    RecipeControls bar;
    GenerationOptions music;
    music.modelId = "small-music";
    bar.setRecipe (music, 4.0, 4);
    bar.setMusicAvailable (true);
    EXPECT_EQ (bar.modelBox.getSelectedId(), 2);
    // Starts as a value no model has, so that an empty reported id can be told from no report at
    // all.
    juce::String reportedModel = "unset";
    bar.onChange = [&] (GenerationOptions o, double, int) { reportedModel = o.modelId; };
    // Losing the music model while it is selected must move the box back to item 1 and report the
    // change, or the recipe would still ask for a model the engine no longer offers.
    bar.setMusicAvailable (false);
    EXPECT_EQ (bar.modelBox.getSelectedId(), 1);
    EXPECT_EQ (reportedModel, "");
}

TEST (AdvancedPanel, seedAndPitchCorrectionChecks)
{
    AdvancedPanel panel;
    panel.setSize (1440, 900);
    GenerationOptions options;
    // An unlocked seed is held as -1 but shown as 0 in a disabled field, so the seed must be read
    // through currentOptions() and not from the text.
    panel.setOptions (options, false);
    EXPECT_FALSE (panel.lockToggle.getToggleState());
    EXPECT_EQ (panel.seedField.getText(), "0");
    EXPECT_FALSE (panel.seedField.isEnabled());
    EXPECT_FALSE (panel.strengthSlider.isEnabled());
    EXPECT_EQ (panel.currentOptions().seed, -1);

    panel.lockToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (panel.currentOptions().seed, 0);
    const juce::String bad = "Enter a nonnegative seed or turn Lock off.";
    // The value limit is the largest signed 64-bit integer; one more is refused. Length counts as
    // well: 1 written with 19 digits passes, with 20 digits it does not.
    for (const auto& [seed, error] :
         std::initializer_list<std::pair<const char*, juce::String>>{{"9223372036854775807", ""},
                                                                     {"9223372036854775808", bad},
                                                                     {"", bad},
                                                                     {"0000000000000000001", ""},
                                                                     {"00000000000000000001", bad}})
    {
        enter (panel.seedField, seed);
        EXPECT_EQ (panel.validationError(), error) << seed;
        EXPECT_EQ (panel.applyButton.isEnabled(), error.isEmpty()) << seed;
    }

    // A valid seed first, so that the missing root note is the only error left.
    enter (panel.seedField, "7");
    panel.pitchCorrectionToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (panel.validationError(), "Choose a root note on the recipe for correction.");
    EXPECT_FALSE (panel.applyButton.isEnabled());

    GenerationOptions variation;
    variation.operation = "variation";
    variation.pitchCorrect = true;
    variation.loopRepair = true;
    // The seam toggle shows off although loopRepair is stored as true. currentOptions() must
    // therefore not take the value from the toggle here, or opening the panel on a variation would
    // wipe it.
    panel.setOptions (variation, true);
    EXPECT_FALSE (panel.pitchCorrectionToggle.isEnabled());
    EXPECT_FALSE (panel.seamRepairToggle.getToggleState());
    EXPECT_TRUE (panel.currentOptions().pitchCorrect) << "a source operation keeps the stored values";
    EXPECT_TRUE (panel.currentOptions().loopRepair);

    int closes = 0;
    panel.onClose = [&] { ++closes; };
    // Escape is consumed and closes the panel; the space key is returned as not handled, so it can
    // travel on to the parent components.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (closes, 1);
}

TEST (KilnWaveEditor, inpaintDragsStayInsideTheSource)
{
    KilnWaveEditor editor;
    editor.setSize (314, 200); // a wave area of 300 px: one second is 100 px on a 3 s source
    editor.setSource ("inpaint", 3.0, 0.0, 1.0, {});
    std::pair<double, double> reported;
    editor.onRegionChange = [&] (double a, double b) { reported = {a, b}; };

    // The wave area starts 7 px in, so the press is at 2.5 s and the release at 0.5 s. The editor
    // has to swap them to report start before end.
    drag (editor, 7.0f + 250.0f, 7.0f + 50.0f);
    EXPECT_NEAR (reported.first, 0.5, 1e-9);
    EXPECT_NEAR (reported.second, 2.5, 1e-9) << "dragging left selects leftwards";

    drag (editor, 7.0f + 120.0f, 7.0f + 120.0f);
    EXPECT_NEAR (editor.getEndSec() - editor.getStartSec(), 0.01, 1e-9) << "a click still selects 0.01 s";

    // 900 px is far outside the component; the end is held at the source length.
    drag (editor, 7.0f + 120.0f, 900.0f);
    EXPECT_NEAR (editor.getEndSec(), 3.0, 1e-9);

    // A stored region wholly past the source is pulled back to the last 0.01 s instead of being
    // left empty or out of range.
    editor.setSource ("inpaint", 3.0, 5.0, 8.0, {});
    EXPECT_NEAR (editor.getStartSec(), 2.99, 1e-9);
    EXPECT_NEAR (editor.getEndSec(), 3.0, 1e-9);
}

TEST (KilnWaveEditor, continueExtendsOnlyTheNewAudio)
{
    KilnWaveEditor editor;
    editor.setSize (314, 200);
    editor.setSource ("continue", 4.0, 4.0, 6.0, {0.0f, 0.0f});
    EXPECT_NEAR (editor.getViewLengthSec(), 6.5, 1e-9);
    int reports = 0;
    editor.onRegionChange = [&] (double, double) { ++reports; };

    // The view spans 6.5 s over 300 px, so this press is at about 0.22 s, well inside the 4 s
    // source.
    drag (editor, 7.0f + 10.0f, 7.0f + 40.0f);
    EXPECT_EQ (reports, 0) << "the source side cannot be grabbed";

    const auto sourceEnd = 7.0f + (float) (4.0 / 6.5 * 300.0);
    // The pointer ends 3 px, about 0.065 s, before the source end. The start stays fixed and the
    // end stops 0.01 s after it.
    drag (editor, sourceEnd, sourceEnd - 3.0f);
    EXPECT_NEAR (editor.getStartSec(), 4.0, 1e-9);
    EXPECT_GE (editor.getEndSec(), 4.01 - 1e-9);

    editor.setSource ("continue", 120.0, 120.0, 120.0, {});
    // Cleared because the drag above may have reported.
    reports = 0;
    drag (editor, 300.0f, 310.0f);
    EXPECT_EQ (reports, 0) << "a source of 120 s takes no drag";
}

TEST (KilnWaveEditor, arrowKeysNudgeTheHandleLastTakenWithinTheDragClamps)
{
    KilnWaveEditor editor;
    editor.setSize (314, 200);
    editor.setSource ("inpaint", 3.0, 1.0, 2.0, {});
    auto key = [&] (int code, bool shift = false)
    { return editor.keyPressed (juce::KeyPress (code, shift ? juce::ModifierKeys::shiftModifier : 0, 0)); };

    // A plain arrow moves by 0.1 s and one with shift by 0.01 s: 2.0, then 2.1, then 2.09.
    EXPECT_TRUE (key (juce::KeyPress::rightKey));
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 2.1) << "the end until the start handle is taken";
    EXPECT_TRUE (key (juce::KeyPress::leftKey, true));
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 2.09);
    EXPECT_FALSE (key (juce::KeyPress::upKey));
    // Twelve steps from 2.09 would reach 3.29, so the clamp at 3.0 is really hit.
    for (int i = 0; i < 12; ++i)
        key (juce::KeyPress::rightKey);
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 3.0) << "never past the source";

    // Taking the start handle with the mouse also makes it the one the arrows move. Twenty steps
    // from 1.5 would give 3.5, beyond the end at 3.0.
    drag (editor, 7.0f + 100.0f, 7.0f + 150.0f); // the start handle, from 1.0 s to 1.5 s
    EXPECT_NEAR (editor.getStartSec(), 1.5, 1e-9);
    for (int i = 0; i < 20; ++i)
        key (juce::KeyPress::rightKey);
    EXPECT_NEAR (editor.getStartSec(), 2.99, 1e-9) << "the start stops 0.01 s before the end";

    // The start was the last handle taken, yet in continue the arrows move the end, since the
    // start is tied to the source end.
    editor.setSource ("continue", 4.0, 4.0, 6.0, {});
    key (juce::KeyPress::leftKey);
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 5.9);
    // Thirty steps from 5.9 would land at 2.9, inside the source; the end stops at 4.01.
    for (int i = 0; i < 30; ++i)
        key (juce::KeyPress::leftKey);
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 4.01);
    EXPECT_DOUBLE_EQ (editor.getStartSec(), 4.0);

    editor.setSource ("continue", 119.95, 119.95, 120.0, {});
    key (juce::KeyPress::rightKey);
    EXPECT_DOUBLE_EQ (editor.getEndSec(), 120.0);
}
