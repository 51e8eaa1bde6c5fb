// The effect editor as its window shows it: for every kind, opened from the effect browser, one
// parameter dragged and one typed, heard by the running node during the drag, recorded once at the
// end and rendered as the effect bench predicts; the header's buttons, RAMPART's modes and tabs, the
// notes of dimmed controls, and snapshots in both appearances.
#include "lab/mixer/views/LabEffectEditor.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/mixer/views/LabFxBrowser.h"

using namespace tonekiln::lab;

namespace
{
// Stands in for the owner of an editor window. Tests act on the view, the fixture stores, records
// and renders, and its refresh callback brings the result back to the view.
class EffectEditorView : public tktest::EffectViewTest
{
protected:
    /** The workspace's side of a window: the editor follows every change, and the window of an
        insert that disappeared is closed. */
    LabEffectEditor& openEditor (const juce::String& instanceId)
    {
        const auto* insert = fixture.insert (instanceId);
        const auto big = insert != nullptr && insert->kind == "rampart";
        auto& shown = show (std::make_unique<LabEffectEditor> (fixture.host), big ? 1000 : 900, big ? 680 : 600);
        shown.setInsert (instanceId);
        editor = &shown;
        fixture.onViewsRefresh = [this]
        {
            if (editor == nullptr)
                return;
            // A missing insert is only noted in windowClosed. The editor is not bound again, so it
            // keeps the old id and a test can still send reports for the removed insert.
            if (fixture.insert (editor->insertId()) != nullptr)
                editor->setInsert (editor->insertId());
            else
                windowClosed = true;
        };
        tktest::pump (50);
        return shown;
    }

    /** Picks the kind in the effect browser (its label typed, then Return) for the track; the
        browser's owner adds it and opens its window. */
    juce::String addThroughBrowser (const juce::String& kind)
    {
        // Returns the id of the insert whose window was asked for, or an empty string if none was.
        // The label has to narrow the list to one kind, so that Return can pick no other.
        auto& browser = show (std::make_unique<LabFxBrowser>(), 640, LabFxBrowser::wantedHeight());
        browser.onPick = [this] (const juce::String& picked) { fixture.host.addEffect (fixture.trackId(), picked); };
        browser.open ("ADD EFFECT" + dotSeparator() + "TRACK 01" + dotSeparator() + "BASS");
        tktest::pump (30);
        tktest::typeInto (browser.searchField(), findEffectSpec (kind)->label);
        EXPECT_EQ (browser.getKinds(), juce::StringArray (kind));
        browser.searchField().grabKeyboardFocus();
        tktest::pressKey (browser, juce::KeyPress (juce::KeyPress::returnKey));
        // Not an ASSERT, which cannot be used in a function that returns a value; the empty id
        // returned below lets the caller's own ASSERT stop the test.
        EXPECT_EQ (fixture.opened.size(), 1) << kind;
        return fixture.opened.isEmpty() ? juce::String() : fixture.opened[0];
    }

    /** A press on the control's value line, so a drag starts there. */
    static juce::Point<int> pressPoint (const LabParamControl& control) { return {control.getWidth() / 2, 34}; }

    // Not owning. Set it to null whenever the windows are cleared, because the refresh callback
    // uses it and does nothing only when it is null.
    LabEffectEditor* editor = nullptr;
    bool windowClosed = false;
};

// One row per effect kind: a parameter to drag by dx pixels, negative to the left, and another to
// type. The text is in the unit the control shows and typedValue is what gets stored, so "40" for
// resonance becomes 0.4 while "12" for delayMs stays 12.
struct KindCase
{
    const char* kind;
    const char* dragged;
    int dx;
    const char* typed;
    const char* text;
    float typedValue;
    bool freeRunning; // the kernel's modulation runs on through a reset, so a fresh one differs a little
};
} // namespace

// Each kind starts from a restarted fixture, so the counts of reports and history entries begin
// anew: two entries after adding, three after the drag, four after the typed value.
TEST_F (EffectEditorView, everyKindIsHeardDuringADragRecordedOnceAndRenderedAsTheBenchPredicts)
{
    const KindCase cases[] = {
        {"rampart", "thresholdDb", -60, "driveDb", "6", 6.0f, false},
        {"stereo-filter", "cutoffHz", -60, "resonance", "40", 0.4f, false},
        {"distortion", "driveDb", 60, "mix", "50", 0.5f, false},
        {"chorus", "depth", 60, "delayMs", "12", 12.0f, false},
        {"reverb", "size", 150, "mix", "60", 0.6f, true},
        {"delay", "mix", 60, "tone", "0.9", 0.9f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // The previous kind's view and the pointer to it go before the fixture restarts, so that
        // no refresh reaches a view of the old project.
        windows.clear();
        editor = nullptr;
        fixture.restart();
        // At 150 BPM a beat is 400 ms, an eighth 200 ms and a dotted eighth 300 ms. At 120 BPM the
        // dotted eighth would equal the stored 375 ms, and a node that ignored the tempo would go
        // unnoticed.
        fixture.project().tempoBpm = 150.0; // the delay's synced 1/8D is 300 ms, not its stored 375 ms
        // Taken while the track has no effect, as the reference that the finished effect must
        // differ from.
        const auto dryRender = fixture.render();

        const auto id = addThroughBrowser (c.kind);
        ASSERT_NE (fixture.insert (id), nullptr);
        EXPECT_EQ (fixture.project().tracks[0].inserts.back().instanceId, id) << "added at the end of the chain";
        EXPECT_EQ (fixture.history.size(), 2u);
        auto& view = openEditor (id);
        EXPECT_TRUE (view.isTimerRunning());
        const auto before = fixture.render();
        // Checks the untouched defaults first, so a later mismatch points to the edits and not to
        // the starting state.
        EXPECT_LT (tktest::largestDifference (before, fixture.predictedRender()), 2.0e-5f);

        // A drag: the node hears each step at once, nothing is recorded until the release.
        auto* dragged = view.controlFor (c.dragged);
        ASSERT_NE (dragged, nullptr);
        // The dragged parameter must be on the section shown at opening, since a hidden control
        // cannot take the mouse.
        ASSERT_TRUE (dragged->isShowing());
        const auto start = fixture.storedValue (id, c.dragged);
        const auto heardBefore = fixture.throughLiveNode (id);
        // The prediction for the old value is needed only by the free-running case, as the
        // yardstick for how far the sound has moved.
        const auto predictedBefore = fixture.predictedForStoredValues (id);
        {
            // The gesture ends with this scope. Everything inside sees the button still held, and
            // the counts after the brace see the release.
            tktest::MouseGesture drag (*dragged, pressPoint (*dragged));
            drag.moveTo (pressPoint (*dragged) + juce::Point<int> (c.dx, 0));
            const auto live = fixture.storedValue (id, c.dragged);
            EXPECT_NE (live, start);
            EXPECT_EQ (dragged->getValue(), live);
            // More than one report shows that the move arrives in steps and not as a single jump
            // to the end.
            EXPECT_GT (fixture.reports.size(), 1u);
            EXPECT_EQ (fixture.finalReports(), 0);
            EXPECT_EQ (fixture.history.size(), 2u) << "no edit is recorded during the gesture";

            const auto heard = fixture.throughLiveNode (id);
            const auto predicted = fixture.predictedForStoredValues (id);
            // A free-running kernel cannot be matched sample by sample. Its sound must instead be
            // at least twice as close to the live value's prediction as to the old one's: with an
            // RMS distance of 0.01 to the old, the distance to the new must stay under 0.005.
            if (c.freeRunning)
                EXPECT_LT (tktest::rmsDifference (heard, predicted),
                           0.5 * tktest::rmsDifference (heard, predictedBefore))
                    << "the running node sounds like the live value";
            else
                EXPECT_LT (tktest::largestDifference (heard, predicted), 1.0e-5f)
                    << "the running node holds the live value";
            // Without this, a parameter that has no audible effect would pass the comparison
            // above.
            EXPECT_GT (tktest::largestDifference (heard, heardBefore), 1.0e-3f);
        }
        EXPECT_EQ (fixture.finalReports(), 1);
        EXPECT_TRUE (fixture.reports.back().final);
        EXPECT_EQ (fixture.history.size(), 3u) << "one edit for the whole gesture";
        // Index 0 is the insert under test, the only one on the track since the restart.
        EXPECT_EQ (fixture.history.back().tracks[0].inserts[0].parameterValue (c.dragged), dragged->getValue());

        // A typed value after a right-click.
        auto* typed = view.controlFor (c.typed);
        ASSERT_NE (typed, nullptr);
        ASSERT_TRUE (tktest::typeIntoValueBox (*typed, c.text));
        // The text box is gone once the value is accepted.
        EXPECT_EQ (typed->valueEditor(), nullptr);
        EXPECT_FLOAT_EQ (fixture.storedValue (id, c.typed), c.typedValue);
        EXPECT_FLOAT_EQ (typed->getValue(), c.typedValue);
        // The typed value is an edit of its own, with its own final report, and does not join the
        // drag's entry.
        EXPECT_EQ (fixture.finalReports(), 2);
        EXPECT_EQ (fixture.history.size(), 4u);

        // The rendered project follows the kernels of the bench with the stored values.
        const auto after = fixture.render();
        EXPECT_LT (tktest::largestDifference (after, fixture.predictedRender()), 2.0e-5f);
        // The match with the prediction alone would also hold if neither edit had reached the
        // render, so the result must differ from the defaults and from the dry track too.
        EXPECT_GT (tktest::largestDifference (after, before), 1.0e-3f);
        EXPECT_GT (tktest::largestDifference (after, dryRender), 1.0e-3f);

        // Only the reverb has to wait, because its decay curve is rendered on another thread and
        // the snapshot would otherwise miss it. For the other kinds the second condition is true
        // at once.
        ASSERT_TRUE (tktest::pumpUntil (
            [&] { return view.getPlot().showsCurrentDecay() || c.kind != juce::String ("reverb"); }, 5000));

        // Some sound through the node fills the meters before the snapshots.
        ASSERT_TRUE (tktest::pumpUntil (
            [&]
            {
                // Nothing is playing here, so every poll sends sound through the node itself.
                fixture.feedLiveNode (id);
                return view.getMeters().getLevels().inputDb > -60.0f;
            },
            2000));
        snapshotBothAppearances (view, juce::String ("effect-editor-") + c.kind);
    }
}

// Follows one insert through tabs and modes. Tabs are view state and leave the history alone;
// modes are stored values that decide which controls are dimmed and what their notes say.
TEST_F (EffectEditorView, rampartModesTabsAndTheNotesOfDimmedControls)
{
    const auto id = fixture.addInsert ("rampart");
    auto& view = openEditor (id);

    auto* limit = tktest::findButton (view, "LIMIT");
    auto* punch = tktest::findButton (view, "PUNCH");
    ASSERT_NE (limit, nullptr);
    ASSERT_NE (punch, nullptr);
    EXPECT_TRUE (tktest::findButton (view, "CLEAN")->getToggleState());
    EXPECT_EQ (view.controlFor ("mode"), nullptr) << "the mode buttons stand in for a control";

    // Only the PRIMARY controls show until another tab is chosen.
    EXPECT_TRUE (view.controlFor ("thresholdDb")->isShowing());
    // Controls on the other tabs exist but are hidden, so controlFor finds them and only isShowing
    // tells them apart.
    EXPECT_FALSE (view.controlFor ("bandMode")->isShowing());
    tktest::click (*tktest::findButton (view, "BANDS"));
    EXPECT_EQ (view.getSelectedSection(), 2);
    EXPECT_TRUE (view.controlFor ("bandMode")->isShowing());
    EXPECT_FALSE (view.controlFor ("thresholdDb")->isShowing());
    EXPECT_EQ (fixture.history.size(), 2u) << "a tab is no edit";

    tktest::click (*limit);
    EXPECT_EQ (fixture.storedValue (id, "mode"), 4.0f);
    EXPECT_TRUE (limit->getToggleState());
    EXPECT_TRUE (view.controlFor ("lowTrimDb")->isDimmed());
    EXPECT_EQ (view.controlFor ("lowTrimDb")->getNote(), "LIMIT is full-band");
    EXPECT_EQ (view.controlFor ("upDownBalance")->getNote(), "LIMIT is full-band");
    // The plot gets the new mode through the same refresh as the controls.
    EXPECT_EQ (view.getPlot().paramValue ("mode"), 4.0f);

    tktest::click (*tktest::findButton (view, "UP/DOWN MB"));
    EXPECT_FALSE (view.controlFor ("bandMode")->isDimmed());
    // A note does not imply dimming: this control stays usable and the note only tells how the
    // mode treats it.
    EXPECT_EQ (view.controlFor ("bandMode")->getNote(), "runs 3-band in UP/DOWN");
    EXPECT_FALSE (view.controlFor ("upDownBalance")->isDimmed());

    // The selected mode clicked again is still one recorded edit.
    const auto entries = fixture.history.size();
    tktest::click (*tktest::findButton (view, "UP/DOWN MB"));
    EXPECT_EQ (fixture.history.size(), entries + 1);
    // The entry before the click is at entries - 1. A higher revision in the new one shows a real
    // edit, although the stored mode is the same as before.
    EXPECT_GT (fixture.history.back().revision, fixture.history[entries - 1].revision);
    EXPECT_EQ (view.getSelectedSection(), 2) << "edits keep the tab";
}

TEST_F (EffectEditorView, delayAndFilterNotesFollowTheirSwitches)
{
    // An uneven tempo makes the note's figure telling: 60000 / 90.5 is 662.983 ms per beat, half
    // of that 331.492 ms, and dotted 497.238 ms.
    fixture.project().tempoBpm = 90.5;
    const auto delay = fixture.addInsert ("delay");
    auto& view = openEditor (delay);
    EXPECT_TRUE (view.controlFor ("timeMs")->isDimmed());
    EXPECT_EQ (view.controlFor ("timeMs")->getNote(), "synced: 497.238 ms at 90.5 BPM");
    EXPECT_FALSE (view.controlFor ("division")->isDimmed());

    // Tempo Sync off: the time is free, the division dimmed.
    auto& sync = *view.controlFor ("sync");
    // A quarter of the way across hits the left half of the switch, which is off; 20 px above the
    // bottom edge is the row of choices.
    tktest::clickAt (sync, {sync.getWidth() / 4, sync.getHeight() - 20});
    EXPECT_EQ (fixture.storedValue (delay, "sync"), 0.0f);
    EXPECT_FALSE (view.controlFor ("timeMs")->isDimmed());
    EXPECT_EQ (view.controlFor ("timeMs")->getNote(), "");
    EXPECT_EQ (view.controlFor ("division")->getNote(), "Tempo Sync off");
    EXPECT_TRUE (view.controlFor ("division")->isDimmed());

    // The delay's view is destroyed here, so its references must not be used below, and the
    // refresh callback rests until the next openEditor.
    windows.clear();
    editor = nullptr;
    const auto filter = fixture.addInsert ("stereo-filter");
    auto& filterView = openEditor (filter);
    EXPECT_EQ (filterView.controlFor ("drive")->getNote(), "CLEAN has no drive");
    auto& character = *filterView.controlFor ("character");
    // Three tenths of the width lands on the second choice, value 1, which has drive and so lifts
    // the dimming.
    tktest::clickAt (character, {character.getWidth() * 3 / 10, character.getHeight() - 20});
    EXPECT_EQ (fixture.storedValue (filter, "character"), 1.0f);
    EXPECT_FALSE (filterView.controlFor ("drive")->isDimmed());
    EXPECT_TRUE (tktest::findButton (filterView, "PRIMARY") == nullptr) << "one section, no tabs";
    EXPECT_EQ (filterView.getMeters().getWidth(), 84);
    EXPECT_FALSE (filterView.getMeters().showsGainReduction());
}

TEST_F (EffectEditorView, onBypassesAndRemoveAsksTheOwnerToCloseTheWindow)
{
    const auto distortion = fixture.addInsert ("distortion");
    auto& view = openEditor (distortion);
    // The render with the effect on, to compare with after bypass has been switched on and off
    // again.
    const auto processed = fixture.render();

    auto* on = tktest::findButton (view, "ON");
    ASSERT_NE (on, nullptr);
    EXPECT_TRUE (on->getToggleState());
    tktest::click (*on);
    EXPECT_TRUE (fixture.insert (distortion)->bypass);
    EXPECT_EQ (on->getButtonText(), "BYPASSED");
    EXPECT_FALSE (on->getToggleState());
    // The start, the added insert and the bypass: switching it is recorded like any other edit.
    EXPECT_EQ (fixture.history.size(), 3u);
    EXPECT_LT (tktest::largestDifference (fixture.render(), {fixture.dry[0], fixture.dry[1]}), 1.0e-6f)
        << "a bypassed insert renders dry";
    tktest::click (*on);
    EXPECT_FALSE (fixture.insert (distortion)->bypass);
    EXPECT_LT (tktest::largestDifference (fixture.render(), processed), 1.0e-6f);

    tktest::click (*tktest::findButton (view, "REMOVE"));
    EXPECT_EQ (fixture.removed, juce::StringArray (distortion));
    EXPECT_EQ (fixture.insert (distortion), nullptr);
    // The flag is all that happens here. The view stays open and bound to the removed id, which
    // the next steps rely on.
    EXPECT_TRUE (windowClosed) << "the owner learns that the window's insert is gone";

    // Until its window goes, a report for the removed insert changes nothing and says so.
    const auto entries = fixture.history.size();
    auto& drive = *view.controlFor ("driveDb");
    // The drag still produces reports, and it is the host that turns them down: a warning in the
    // status line and no history entry.
    tktest::dragFromTo (drive, {drive.getWidth() / 2, 34}, {drive.getWidth() / 2 + 40, 34});
    EXPECT_EQ (fixture.statusText, "That effect no longer exists.");
    EXPECT_TRUE (fixture.statusWarning);
    EXPECT_EQ (fixture.history.size(), entries);

    // An editor bound to nothing sends nothing.
    view.setInsert (distortion);
    // Binding to an id that no longer exists leaves the editor with an empty one.
    EXPECT_EQ (view.insertId(), "");
    const auto reports = fixture.reports.size();
    tktest::click (*tktest::findButton (view, "REMOVE"));
    tktest::click (*tktest::findButton (view, "ON"));
    // Called directly, as the plot of a distortion has no handle to drag; even a final drag must
    // send no report.
    view.getPlot().applyFilterDrag ({100.0f, 100.0f}, true);
    EXPECT_EQ (fixture.reports.size(), reports);
    EXPECT_EQ (fixture.removed.size(), 1);
}

// Two parameters move in one gesture. Both are reported while it runs, but only one final report
// and one history entry come out of it.
TEST_F (EffectEditorView, theFilterHandleDragsCutoffAndResonanceAsOneEdit)
{
    const auto filter = fixture.addInsert ("stereo-filter");
    auto& view = openEditor (filter);
    auto& plot = view.getPlot();
    const auto area = plot.plotArea();

    {
        tktest::MouseGesture drag (plot, area.getCentre().toInt());
        // A quarter of the area to the right and up, so cutoff and resonance both change while the
        // end of either range is still some way off.
        drag.moveTo (
            (area.getCentre() + juce::Point<float> (area.getWidth() / 4.0f, -area.getHeight() / 4.0f)).toInt());
        EXPECT_EQ (fixture.finalReports(), 0);
        EXPECT_EQ (fixture.history.size(), 2u);
        EXPECT_LT (
            tktest::largestDifference (fixture.throughLiveNode (filter), fixture.predictedForStoredValues (filter)),
            1.0e-5f);
        // Ends 40 px beyond the top right corner, where both values must stop at their upper
        // limits, 20000 Hz and 1.
        drag.moveTo ({juce::roundToInt (area.getRight()) + 40, juce::roundToInt (area.getY()) - 40});
    }
    EXPECT_EQ (fixture.finalReports(), 1);
    EXPECT_EQ (fixture.history.size(), 3u);
    EXPECT_EQ (fixture.reports.back().key, "resonance");
    EXPECT_FLOAT_EQ (fixture.storedValue (filter, "cutoffHz"), 20000.0f);
    EXPECT_FLOAT_EQ (fixture.storedValue (filter, "resonance"), 1.0f) << "above the top edge is resonance 1";
    EXPECT_FLOAT_EQ (plot.paramValue ("cutoffHz"), 20000.0f) << "the handle follows the pointer";

    // A bypassed filter takes no drag, but a double-click still restores the defaults.
    tktest::click (*tktest::findButton (view, "ON"));
    // Counted after the click on ON, so that only reports from the plot can change the number.
    const auto reports = fixture.reports.size();
    tktest::dragFromTo (plot, area.getCentre().toInt(), area.getCentre().toInt() + juce::Point<int> (30, 30));
    EXPECT_EQ (fixture.reports.size(), reports);
    tktest::doubleClickAt (plot, area.getCentre().toInt());
    EXPECT_FLOAT_EQ (fixture.storedValue (filter, "cutoffHz"), 2000.0f);
    EXPECT_FLOAT_EQ (fixture.storedValue (filter, "resonance"), 0.01f);
    EXPECT_TRUE (fixture.reports.back().final);
}

// One editor is bound in turn to a chorus, to RAMPART and to an unknown id. Each binding must drop
// what belonged to the one before.
TEST_F (EffectEditorView, anInsertOfAnotherKindRebuildsTheControlsAndResetsTheMeters)
{
    const auto chorus = fixture.addInsert ("chorus");
    const auto rampart = fixture.addInsert ("rampart");
    auto& view = openEditor (chorus);
    // The meters need a level first, or the reset checked further down would prove nothing.
    ASSERT_TRUE (tktest::pumpUntil (
        [&]
        {
            fixture.feedLiveNode (chorus);
            return view.getMeters().getLevels().inputDb > -60.0f;
        },
        2000));
    EXPECT_NE (view.controlFor ("rateHz"), nullptr);

    view.setInsert (rampart);
    EXPECT_EQ (view.getKind(), "rampart");
    EXPECT_EQ (view.controlFor ("rateHz"), nullptr);
    EXPECT_NE (view.controlFor ("thresholdDb"), nullptr);
    // Read right after the switch, with no message loop in between, so this is the reset value and
    // not a new reading.
    EXPECT_EQ (view.getMeters().getLevels().inputDb, -120.0f);
    EXPECT_TRUE (view.getMeters().showsGainReduction());
    EXPECT_EQ (view.getPlot().getKind(), "rampart");

    view.setInsert ("no-such-insert");
    EXPECT_EQ (view.insertId(), "");
    // With no insert there is nothing to poll, so the timer stops.
    EXPECT_FALSE (view.isTimerRunning());
}
