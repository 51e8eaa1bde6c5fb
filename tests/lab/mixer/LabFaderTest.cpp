// The fader and the pan knob on the test display, driven with real mouse and key events.
#include "lab/mixer/views/LabFader.h"
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/views/LabPanKnob.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
struct Report
{
    double value;
    bool final;
};

/** One control at fixed bounds in a window with room around it for drags. */
template <typename Control> class Bench : public juce::Component
{
public:
    explicit Bench (juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (control);
        control.setBounds (bounds);
        control.onChange = [this] (double value, bool final) { reports.push_back ({value, final}); };
    }

    Control control;
    std::vector<Report> reports;
};

// A fader 300 px high has a 280 px track: the law's breakpoints lie 40 px apart.
using FaderBench = Bench<LabFader>;
constexpr int faderTop = 200;
constexpr float trackPixels = 280.0f;

struct FaderWindow
{
    FaderWindow() : window (std::make_unique<FaderBench> (juce::Rectangle<int> (100, faderTop, 36, 300)), 240, 700) {}

    FaderBench& bench() { return window.as<FaderBench>(); }
    LabFader& fader() { return bench().control; }

    /** The cap's centre in the bench's coordinates. */
    juce::Point<int> cap() { return fader().capBounds().getCentre().toInt() + fader().getPosition(); }

    tktest::ViewWindow window;
};

juce::ModifierKeys keysOf (bool shift)
{
    return shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
}

int finalCount (const std::vector<Report>& reports)
{
    return (int) std::count_if (reports.begin(), reports.end(), [] (const Report& r) { return r.final; });
}
} // namespace

TEST (LabFader, TheLawThroughTheComponent)
{
    FaderWindow w;
    auto& fader = w.fader();
    const auto bottom = fader.trackBounds().getBottom();
    EXPECT_FLOAT_EQ (fader.trackBounds().getHeight(), trackPixels);

    // Gains to cap positions: the breakpoints sit 1/7 of the track apart; silence sits at the bottom.
    for (size_t k = 0; k < faderLawDb.size(); ++k)
    {
        fader.setValue (faderLawDb[k]);
        EXPECT_FLOAT_EQ (fader.capBounds().getCentreY(), bottom - (float) k * trackPixels / 7.0f) << faderLawDb[k];
    }
    fader.setValue (-120.0);
    EXPECT_FLOAT_EQ (fader.capBounds().getCentreY(), bottom);

    // Positions to gains: a drag up from silence by a share of the track gives the law's gain there.
    struct Case
    {
        int pixelsUp;
        double dB;
        bool shift;
    };
    const Case cases[] = {{40, -36.0, false},  {80, -24.0, false}, {120, -18.0, false}, {140, -15.0, false},
                          {160, -12.0, false}, {200, -6.0, false}, {240, 0.0, false},   {280, 6.0, false},
                          {400, 6.0, false},   {280, -31.2, true}, {2, -58.8, false}};
    for (const auto& c : cases)
    {
        fader.setValue (-120.0);
        w.bench().reports.clear();
        const auto start = w.cap();
        tktest::dragFromTo (w.bench(), start, start - juce::Point<int> (0, c.pixelsUp), keysOf (c.shift));
        tktest::pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // the next press is no second click
        const auto& reports = w.bench().reports;
        ASSERT_FALSE (reports.empty()) << c.pixelsUp;
        EXPECT_NEAR (reports.back().value, c.dB, 1e-9) << c.pixelsUp << (c.shift ? " with Shift" : "");
        EXPECT_TRUE (reports.back().final);
        EXPECT_EQ (finalCount (reports), 1);
        EXPECT_EQ (fader.getValue(), reports.back().value);
    }
}

TEST (LabFader, KeysDoubleClickAndPressesReportFinalValues)
{
    FaderWindow w;
    auto& fader = w.fader();
    auto& reports = w.bench().reports;

    struct Case
    {
        double from;
        int key;
        bool shift;
        double dB;
    };
    const Case cases[] = {
        {-59.6, juce::KeyPress::downKey, false, -120.0},   {-120.0, juce::KeyPress::upKey, false, -59.5},
        {-120.0, juce::KeyPress::pageUpKey, false, -57.0}, {10.0, juce::KeyPress::pageUpKey, false, 12.0},
        {-6.0, juce::KeyPress::pageDownKey, false, -9.0},  {0.0, juce::KeyPress::upKey, true, 0.1},
        {-20.3, juce::KeyPress::homeKey, false, 0.0},
    };
    for (const auto& c : cases)
    {
        fader.setValue (c.from);
        reports.clear();
        EXPECT_TRUE (fader.keyPressed (juce::KeyPress (c.key, keysOf (c.shift), 0)));
        ASSERT_EQ (reports.size(), 1u) << c.from << " key " << c.key;
        EXPECT_NEAR (reports[0].value, c.dB, 1e-9) << c.from << " key " << c.key;
        EXPECT_TRUE (reports[0].final);
    }

    // Other keys are left to the window.
    reports.clear();
    EXPECT_FALSE (fader.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (reports.empty());

    // A double-click brings 0 dB back with one final report, not a second one at the release.
    fader.setValue (-12.0);
    tktest::doubleClickAt (w.bench(), w.cap());
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, 0.0);
    EXPECT_TRUE (reports[0].final);

    // A drag back to where it started reports only its moves.
    reports.clear();
    const auto start = w.cap();
    tktest::pressAt (w.bench(), start);
    tktest::dragTo (w.bench(), start - juce::Point<int> (0, 30));
    tktest::dragTo (w.bench(), start);
    tktest::releaseAt (w.bench(), start);
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_FALSE (reports[0].final);
    EXPECT_FALSE (reports[1].final);
    EXPECT_EQ (fader.getValue(), 0.0);

    // A click takes the keyboard focus and reports nothing; keys then come through the window.
    reports.clear();
    tktest::pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // no second click of the drag's press
    tktest::clickAt (w.bench(), w.cap());
    EXPECT_TRUE (fader.hasKeyboardFocus (false));
    EXPECT_TRUE (reports.empty());
    tktest::pressKey (fader, juce::KeyPress (juce::KeyPress::pageDownKey));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, -3.0);
}

TEST (LabPanKnob, DragsKeysDoubleClickAndRightClick)
{
    using KnobBench = Bench<LabPanKnob>;
    tktest::ViewWindow window (std::make_unique<KnobBench> (juce::Rectangle<int> (184, 184, 32, 32)), 400, 400);
    auto& bench = window.as<KnobBench>();
    auto& knob = bench.control;
    auto& reports = bench.reports;
    int rightClicks = 0;
    knob.onRightClick = [&] { ++rightClicks; };
    const juce::Point<int> centre (200, 200);

    struct Case
    {
        juce::Point<int> travel;
        bool shift;
        double pan;
    };
    const Case cases[] = {{{-150, 0}, false, -1.0}, {{-190, 0}, false, -1.0}, {{0, -75}, false, 0.5},
                          {{30, 30}, false, 0.0},   {{150, 0}, true, 0.25},   {{-20, 10}, false, -0.2}};
    for (const auto& c : cases)
    {
        knob.setValue (0.0);
        reports.clear();
        tktest::dragFromTo (bench, centre, centre + c.travel, keysOf (c.shift));
        ASSERT_FALSE (reports.empty());
        EXPECT_NEAR (knob.getValue(), c.pan, 1e-9) << c.travel.toString();
        const auto changed = c.pan != 0.0;
        EXPECT_EQ (finalCount (reports), changed ? 1 : 0) << c.travel.toString();
        EXPECT_EQ (reports.back().final, changed);
        EXPECT_FALSE (reports.front().final);
    }

    // The Left key at full left stays there and still reports a final change.
    knob.setValue (-1.0);
    reports.clear();
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].value, -1.0);
    EXPECT_NEAR (reports[1].value, -0.99, 1e-9);
    EXPECT_TRUE (reports[0].final && reports[1].final);

    // A double-click centres it with one final report.
    reports.clear();
    tktest::pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // no pairing with the last drag's press
    tktest::doubleClickAt (bench, centre);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, 0.0);
    EXPECT_TRUE (reports[0].final);

    // A right-click asks for the typed pan and starts no drag.
    reports.clear();
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    tktest::pointerDown (bench, centre.toFloat(), rightButton);
    tktest::pointerDrag (bench, centre.toFloat() + juce::Point<float> (60.0f, 0.0f), rightButton);
    tktest::pointerUp (bench, centre.toFloat() + juce::Point<float> (60.0f, 0.0f), rightButton);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (knob.getValue(), 0.0);
}
