// Parameter controls and value fields under real mouse and key events: drags (logarithmic, fine,
// narrow), clicks on segments, the default on a double-click, typed values, and the reports they make.
#include "lab/mixer/views/LabParamControl.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/views/LabValueField.h"

#include <cmath>

using namespace tonekiln::lab;

namespace
{
// Both names have to exist in the catalogue: the spec pointer is dereferenced and the index used
// without a check.
const EffectParamSpec& param (const char* kind, const char* key)
{
    const auto* spec = findEffectSpec (kind);
    return spec->params[(size_t) spec->indexOf (key)];
}

// One call of an onChange. The value is a double so that the float of a parameter control and the
// double of a value field fit the same record without loss.
struct Reported
{
    double value;
    bool final;
};

// Every control a test creates appends to the one reports vector, in call order. A test with
// several controls therefore clears it before counting what a single gesture sent.
class ParamControlView : public tktest::EffectViewTest
{
protected:
    // The reference stays usable because the shown window keeps the control; it dangles once
    // windows is cleared. The handler is attached after construction, so nothing sent earlier
    // would be recorded.
    LabParamControl& control (const char* kind, const char* key, int width = 212, int height = 66)
    {
        auto& shown = show (std::make_unique<LabParamControl> (param (kind, key)), width, height);
        shown.onChange = [this] (float value, bool final) { reports.push_back ({value, final}); };
        return shown;
    }

    /** Right-click, the text typed over the selection, then the key. */
    void typeValue (LabParamControl& target, const juce::String& text, int keyCode = juce::KeyPress::returnKey)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        ASSERT_TRUE (tktest::typeIntoValueBox (target, text, keyCode));
        EXPECT_EQ (target.valueEditor(), nullptr) << "closed after the key";
    }

    std::vector<Reported> reports;
};
} // namespace

TEST_F (ParamControlView, aLogarithmicDragSweepsEvenlyInOctavesAndShiftMakesItFine)
{
    auto& cutoff = control ("stereo-filter", "cutoffHz", 300);
    // Starting at the bottom of the range lets one drag over the whole travel reach the top.
    cutoff.setValue (20.0f);
    // The full range takes the control's width less 28 pixels, here 272, so 136 pixels are half of
    // it.
    const auto travel = 300 - 28;
    {
        // The gesture holds the button until the block ends. Checks inside see a drag in progress,
        // and those after it see the release.
        tktest::MouseGesture drag (cutoff, {20, 34});
        drag.moveTo ({20 + travel / 2, 34});
        // Half the travel gives sqrt (20 * 20000), about 632 Hz; a linear scale would give about
        // 10010 Hz.
        EXPECT_NEAR (cutoff.getValue(), std::sqrt (20.0f * 20000.0f), 2.0f) << "halfway is the geometric middle";
        drag.moveTo ({20 + travel, 34});
        EXPECT_FLOAT_EQ (cutoff.getValue(), 20000.0f);
        EXPECT_TRUE (cutoff.isDragging());
        EXPECT_FALSE (reports.back().final);
    }
    EXPECT_FALSE (cutoff.isDragging());
    EXPECT_TRUE (reports.back().final);
    // However many steps the drag reports, exactly one report may be final. Owners can then treat
    // it as the end of the gesture.
    EXPECT_EQ (std::count_if (reports.begin(), reports.end(), [] (const Reported& r) { return r.final; }), 1);

    reports.clear();
    cutoff.setValue (20.0f);
    tktest::dragFromTo (cutoff, {20, 34}, {20 + travel, 34}, juce::ModifierKeys::shiftModifier);
    // The same 272 pixels cover only 0.15 of the logarithmic range: 20 * 1000^0.15 is about 56.4
    // Hz instead of 20000 Hz.
    EXPECT_NEAR (cutoff.getValue(), 20.0f * std::pow (1000.0f, 0.15f), 0.5f) << "Shift moves 0.15 of the range";
}

TEST_F (ParamControlView, aDragReportsItsEndOnlyWhenAStepChangedTheValue)
{
    // Away and back: the steps changed the value, so the release reports where it ended.
    auto& ratio = control ("rampart", "ratio");
    const auto start = ratio.getValue();
    {
        tktest::MouseGesture drag (ratio, {100, 34});
        drag.moveTo ({140, 34});
        drag.moveTo ({100, 34});
    }
    // The comparison is exact on purpose: back at the press point the value must be the one the
    // drag began with, with no rounding left over from the steps between.
    EXPECT_EQ (ratio.getValue(), start);
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().value, start);
    EXPECT_TRUE (reports.back().final);

    // Past the end of the range no step changes anything, and the release reports nothing.
    auto& mix = control ("chorus", "mix");
    mix.setValue (1.0f);
    // The reports of the ratio drag are still in the shared vector and would hide whether mix sent
    // anything.
    reports.clear();
    tktest::dragFromTo (mix, {100, 34}, {180, 34});
    EXPECT_TRUE (reports.empty());

    // Nor does a press and release without movement (after the double-click time).
    tktest::pump (600);
    tktest::clickAt (mix, {100, 34});
    EXPECT_TRUE (reports.empty());
}

TEST_F (ParamControlView, aNarrowControlStillTakesSixtyPixelsForTheWholeRange)
{
    // At 40 pixels, the width less 28 would leave 12 pixels for the whole range. The lower limit
    // of 60 keeps the value controllable.
    auto& mix = control ("chorus", "mix", 40);
    mix.setValue (0.0f);
    {
        tktest::MouseGesture drag (mix, {5, 34});
        drag.moveTo ({35, 34});
        // 30 of 60 pixels, so half of a linear range from 0 to 1.
        EXPECT_NEAR (mix.getValue(), 0.5f, 1.0e-6f);
        // x 65 lies outside the 40 pixel control: a drag has to keep following the pointer beyond
        // the edges.
        drag.moveTo ({65, 34});
    }
    EXPECT_FLOAT_EQ (mix.getValue(), 1.0f);
}

TEST_F (ParamControlView, segmentsAreClickedAndContinuousControlsGoBackToTheirDefault)
{
    auto& type = control ("stereo-filter", "type", 440);
    EXPECT_EQ (type.choiceLabels().size(), 5);
    // The segments share 416 pixels from x 8, about 83 each. The integer sum gives x 277, some 20
    // pixels into the segment with index 3, and the reported value is that index.
    tktest::clickAt (type, {8 + 416 * 3 / 5 + 20, 66 - 20}); // NOTCH
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, 3.0);
    EXPECT_TRUE (reports[0].final);
    tktest::clickAt (type, {8 + 416 * 3 / 5 + 20, 66 - 20});
    EXPECT_EQ (reports.size(), 2u) << "the selected segment reports again";
    tktest::clickAt (type, {100, 10});
    tktest::rightClickAt (type, {50, 66 - 20});
    EXPECT_EQ (reports.size(), 2u) << "above the segments and right-clicks pick nothing";
    // A choice has no text entry, so the right-click that opens the value box elsewhere must leave
    // the editor null.
    EXPECT_EQ (type.valueEditor(), nullptr);

    reports.clear();
    // x 20 is in the first segment, so both clicks choose index 0 and each sends a report.
    tktest::doubleClickAt (type, {20, 66 - 20});
    EXPECT_EQ (reports.size(), 2u) << "a double-click on a choice is two clicks, no default";
    EXPECT_EQ (type.getValue(), 0.0f);

    auto& toggle = control ("rampart", "autoMakeup");
    EXPECT_EQ (toggle.choiceLabels(), juce::StringArray ({"OFF", "ON"}));
    reports.clear();
    // At the default width of 212 the two segments meet near the middle, so x 40 picks OFF.
    tktest::clickAt (toggle, {40, 66 - 20});
    EXPECT_EQ (toggle.getValue(), 0.0f);

    auto& knee = control ("rampart", "kneeDb");
    // Moves the value away from the default of 6, otherwise the double-click would have nothing to
    // restore.
    knee.setValue (20.0f);
    reports.clear();
    tktest::doubleClickAt (knee, {100, 34});
    EXPECT_EQ (knee.getValue(), 6.0f);
    // The two presses of the double-click send nothing themselves; the single report is the return
    // to the default.
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].final);

    // A dimmed control draws faded and still works.
    knee.setNote (true, "just a note");
    EXPECT_EQ (knee.getTooltip(), "just a note");
    tktest::dragFromTo (knee, {100, 34}, {160, 34});
    EXPECT_GT (knee.getValue(), 6.0f);
}

TEST_F (ParamControlView, typedValuesAreReadInTheParametersUnitAndMadeLegal)
{
    auto& cutoff = control ("stereo-filter", "cutoffHz");
    // A k after the number multiplies it by 1000, with or without a space and the unit, as the
    // next entry shows.
    typeValue (cutoff, "0.5k");
    EXPECT_FLOAT_EQ (cutoff.getValue(), 500.0f);
    typeValue (cutoff, "2 kHz");
    EXPECT_FLOAT_EQ (cutoff.getValue(), 2000.0f);
    // Each accepted entry sends exactly one report, and it is final because typing has no steps in
    // between.
    EXPECT_EQ (reports.size(), 2u);
    EXPECT_TRUE (reports.back().final);

    auto& crossover = control ("rampart", "highCrossoverHz");
    typeValue (crossover, "20000");
    // Numbers beyond the range are accepted and moved to its nearest end, here 8000, rather than
    // refused.
    EXPECT_FLOAT_EQ (crossover.getValue(), 8000.0f);

    auto& amount = control ("rampart", "amount");
    typeValue (amount, "50");
    // A percent parameter is typed as 0 to 100 but stored as a fraction: 50 becomes 0.5.
    EXPECT_FLOAT_EQ (amount.getValue(), 0.5f);

    // Text without a digit, Escape and a lost focus change nothing.
    reports.clear();
    typeValue (amount, "-inf");
    typeValue (amount, "80", juce::KeyPress::escapeKey);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.5f);
    EXPECT_TRUE (reports.empty());

    tktest::rightClickAt (amount, {100, 34});
    ASSERT_NE (amount.valueEditor(), nullptr);
    EXPECT_EQ (amount.valueEditor()->getText(), "50") << "percent opens as a whole number";
    amount.valueEditor()->setText ("10");
    // Moving the focus to the window takes it from the box while "10" is still uncommitted. The
    // pump then lets the focus change and the closing of the box be handled.
    amount.getTopLevelComponent()->grabKeyboardFocus();
    tktest::pump (50);
    EXPECT_EQ (amount.valueEditor(), nullptr);
    EXPECT_TRUE (reports.empty());

    // A control deleted before its box's posted deletion arrives is left alone.
    tktest::rightClickAt (amount, {100, 34});
    amount.closeEditorAsync();
    // This destroys the control while the closing message is still queued, so amount must not be
    // used from here on.
    windows.clear();
    // Nothing is asserted here: the test passes if the queued message runs without reaching into
    // the deleted control.
    tktest::pump (30);
}

TEST_F (ParamControlView, segmentColoursFollowTheAppearance)
{
    auto& algorithm = control ("reverb", "algorithm", 440);
    auto& dimmed = control ("distortion", "bitDepth", 212);
    dimmed.setNote (true, "BIT CRUSH only");
    snapshotBothAppearances (algorithm, "param-control-choice");
    snapshotBothAppearances (dimmed, "param-control-dimmed");

    // Takes a new snapshot at each call, so the same pixel can be compared before and after the
    // appearance changes.
    const auto unselected = [&]
    {
        const auto image = algorithm.createComponentSnapshot (algorithm.getLocalBounds());
        return image.getPixelAt (18, 66 - 28); // inside the first segment (HERITAGE), away from its label
    };
    const auto& light = tonekiln::visual::lightPalette();
    const auto& dark = tonekiln::visual::darkPalette();
    const auto lightShown = unselected();
    EXPECT_TRUE (
        tktest::colourNear (juce::Image (juce::Image::ARGB, 1, 1, true), {0, 0}, juce::Colours::transparentBlack));
    // 30 percent surface and 70 percent stone. The tolerance of 3 below absorbs rounding in the
    // blend and the drawing.
    const auto expectedLight = light.surface.interpolatedWith (light.stone, 0.7f);
    EXPECT_NEAR (lightShown.getRed(), expectedLight.getRed(), 3);
    EXPECT_NEAR (lightShown.getGreen(), expectedLight.getGreen(), 3);
    useAppearance (tonekiln::visual::darkAppearance);
    const auto darkShown = unselected();
    // In the dark appearance the segment has the plain button colour, not a blend, so a smaller
    // tolerance is enough.
    EXPECT_NEAR (darkShown.getRed(), dark.button.getRed(), 2);
    EXPECT_NEAR (darkShown.getBlue(), dark.button.getBlue(), 2);
}

TEST_F (ParamControlView, aValueFieldDragsUpTypesAndReportsThroughItsOwnersFunctions)
{
    auto& field = show (std::make_unique<LabValueField>(), 90, 28);
    EXPECT_EQ (field.valueText(), "0") << "the general number form without a text function";
    field.setValue (1000.0);
    field.textFunction = [] (double v) { return juce::String (v / 1000.0, 2) + "k"; };
    // The field passes the value at the press and the pixels moved upwards. From y 20 to y 10 up
    // is 10, so 1000 becomes 1100, or 1010 with fine.
    field.dragFunction = [] (double start, float up, bool fine) { return start + up * (fine ? 1.0 : 10.0); };
    // An empty optional refuses the text, which must be told apart from a parsed 0.
    field.parseFunction = [] (const juce::String& text) -> std::optional<double>
    {
        if (!text.containsAnyOf ("0123456789"))
            return std::nullopt;
        return text.getDoubleValue() * (text.containsIgnoreCase ("k") ? 1000.0 : 1.0);
    };
    field.onChange = [this] (double value, bool final) { reports.push_back ({value, final}); };

    {
        tktest::MouseGesture drag (field, {45, 20});
        drag.moveTo ({45, 10});
        EXPECT_EQ (field.getValue(), 1100.0);
        EXPECT_TRUE (field.isDragging());
        EXPECT_FALSE (reports.back().final);
    }
    EXPECT_TRUE (reports.back().final);
    EXPECT_EQ (reports.back().value, 1100.0);
    tktest::dragFromTo (field, {45, 20}, {45, 10}, juce::ModifierKeys::shiftModifier);
    // The second drag starts from the 1100 the first one left and adds 10 * 1 for the fine step.
    EXPECT_EQ (field.getValue(), 1110.0);

    reports.clear();
    tktest::doubleClickAt (field, {45, 14});
    auto* box = field.inlineEditor();
    ASSERT_NE (box, nullptr);
    // The box opens with the output of textFunction: 1110 / 1000 with two decimals and the k.
    EXPECT_EQ (box->getText(), "1.11k");
    EXPECT_EQ (box->getBounds(), field.getLocalBounds().reduced (2));
    box->setText ("2.5k");
    box->grabKeyboardFocus();
    tktest::pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
    // The closing of the box is finished by the message loop. The box pointer is stale after this,
    // so later checks ask the field again.
    tktest::pump (30);
    EXPECT_EQ (field.getValue(), 2500.0);
    EXPECT_EQ (field.inlineEditor(), nullptr);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].final);

    tktest::doubleClickAt (field, {45, 14});
    field.inlineEditor()->setText ("none");
    tktest::pressKey (*field.inlineEditor(), juce::KeyPress (juce::KeyPress::returnKey));
    tktest::pump (30);
    EXPECT_EQ (field.getValue(), 2500.0) << "a refused text keeps the value";
    EXPECT_EQ (reports.size(), 1u);
}
