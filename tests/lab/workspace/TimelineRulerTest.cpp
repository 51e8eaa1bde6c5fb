/*
 * Checks the ticks and labels of the timeline ruler in its two forms, time and bars with beats,
 * and the tempo text. Each test sets zoom, scale, scroll position or tempo on a fixture view and
 * compares the resulting ticks with positions worked out by hand. The clip area is 1000 px wide,
 * which is 10 seconds at the default 100 pixels per second, so most expected counts follow from
 * that width.
 */
#include "lab/workspace/timeline/TimelineRuler.h"
#include "lab/workspace/TimelineFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// Minor ticks are skipped, so index i here is the i-th label and not the i-th tick.
juce::StringArray labelsOf (const std::vector<RulerTick>& ticks)
{
    juce::StringArray labels;
    for (const auto& tick : ticks)
        if (tick.major)
            labels.add (tick.label);
    return labels;
}
} // namespace

TEST (TimelineRuler, TimeSteps)
{
    const auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);

    struct Case
    {
        double pps;
        float scale;
        double labelStep;
    };
    // The expected steps keep labels at least 170 px apart, times the scale: 170 px/s just allows
    // one second, 169.9 needs two. At scale 2 the minimum is 340 px, so 100 px/s goes from 2 to 5
    // seconds.
    const Case cases[] = {
        {100, 1, 2}, {100, 2, 5}, {20000, 1, 0.01}, {2, 1, 120}, {1.0, 1, 300}, {170, 1, 1}, {169.9, 1, 2},
    };
    for (const auto& c : cases)
    {
        view.pixelsPerSecond = c.pps;
        view.scaleX = c.scale;
        EXPECT_EQ (timeRulerLabelStep (view), c.labelStep) << c.pps << " " << c.scale;
    }
}

TEST (TimelineRuler, TimeTicks)
{
    const auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);

    // At 100 px/s: labels every 2 seconds, ticks every half second, over the 10 seconds in view.
    auto ticks = timeRulerTicks (view);
    // Twenty half-second steps plus the tick at the start. This has to stop the test on failure,
    // because tick 20 is read below.
    ASSERT_EQ (ticks.size(), 21u);
    EXPECT_EQ (ticks[1].frame, 22050);
    EXPECT_FALSE (ticks[1].major);
    EXPECT_EQ (ticks[20].x, 1370.0f);
    EXPECT_EQ (labelsOf (ticks),
               juce::StringArray ({"0:00.000", "0:02.000", "0:04.000", "0:06.000", "0:08.000", "0:10.000"}));

    // Ticks left of the clip area are left out.
    view.viewStartFrame = 57330; // 1.3 s
    // Ticks count from the project's start, not from the view's: the first one after 1.3 s is 1.5
    // s, or frame 66150, and it carries no label.
    ticks = timeRulerTicks (view);
    EXPECT_EQ (ticks.front().frame, 66150);
    EXPECT_EQ (labelsOf (ticks)[0], "0:02.000");

    // Ten hours in, the label ticks still fall on their seconds.
    view.viewStartFrame = 44100LL * 36000;
    EXPECT_EQ (labelsOf (timeRulerTicks (view)), juce::StringArray ({"600:00.000", "600:02.000", "600:04.000",
                                                                     "600:06.000", "600:08.000", "600:10.000"}));

    // The view is still ten hours in, so it goes back to the start before the zoom changes; the
    // second label is then 10 ms, 200 px along.
    view.viewStartFrame = 0;
    view.pixelsPerSecond = 20000.0;
    EXPECT_EQ (labelsOf (timeRulerTicks (view))[1], "0:00.010");
}

TEST (TimelineRuler, BarsAndBeats)
{
    struct Case
    {
        double bpm;
        int numerator, denominator;
        double pps;
        juce::StringArray firstLabels;
        int ticksPerLabel;
        int ticksPerBar; // 0: no bar lines
    };
    // At 120 BPM in 4/4 a bar lasts 2 seconds. At 100 px/s that is 200 px with sixteenths 12.5 px
    // apart; at 2 px/s it is only 4 px, so ticks stand 16 px apart.
    const Case cases[] = {
        {120, 4, 4, 100, {"1", "2", "3"}, 16, 16},                  // label every bar, tick every 1/16
        {120, 4, 4, 200, {"1.1", "1.2", "1.3"}, 8, 32},             // label every beat, tick every 1/32
        {120, 4, 4, 400, {"1.1.000", "1.1.240", "1.2.000"}, 4, 32}, // label every eighth
        {140, 7, 8, 100, {"1", "2", "3"}, 14, 14},                  // 7/8: bars of 14 sixteenths
        {120, 4, 4, 2, {"1", "33", "65"}, 8, 0},                    // ticks every 4 bars, labels every 32
    };
    for (const auto& c : cases)
    {
        auto project = tktest::makeProject();
        project.tempoBpm = c.bpm;
        project.hasTimeSignature = true;
        project.numerator = c.numerator;
        project.denominator = c.denominator;
        auto view = tktest::makeView (&project);
        view.pixelsPerSecond = c.pps;

        const auto ticks = barsRulerTicks (view, *project.tempoGrid());
        // Three labels are compared, and the third sits at index 2 * ticksPerLabel, so the list
        // must be longer than that.
        ASSERT_GT (ticks.size(), (size_t) (2 * c.ticksPerLabel)) << c.pps;
        const auto labels = labelsOf (ticks);
        for (int i = 0; i < c.firstLabels.size(); ++i)
            EXPECT_EQ (labels[i], c.firstLabels[i]) << c.bpm << " " << c.pps;

        // Counting by index works because the view starts at frame 0, which makes tick 0 the start
        // of bar 1.
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            EXPECT_EQ (ticks[i].major, i % (size_t) c.ticksPerLabel == 0) << c.pps << " " << i;
            EXPECT_EQ (ticks[i].barLine, c.ticksPerBar > 0 && i % (size_t) c.ticksPerBar == 0) << c.pps << " " << i;
        }
        // Together these two checks say that the ticks fill the width: the last is at most one
        // pixel past the right edge, and one more would lie beyond it.
        EXPECT_LE (ticks.back().x, view.clipAreaRight() + 1.0f);
        EXPECT_GT (ticks.back().x + (ticks[1].x - ticks[0].x), view.clipAreaRight() + 1.0f);
    }
}

TEST (TimelineRuler, BarsTicksStartAtTheLeftEdge)
{
    auto project = tktest::makeProject();
    project.tempoBpm = 120.0;
    auto view = tktest::makeView (&project);
    // Bar 2 runs from frame 88200 to 176400. The next sixteenth after 100000 is at frame 104737.5,
    // about x 380.7, and the first label is bar 3 because bar 2 began left of the view.
    view.viewStartFrame = 100000; // inside bar 2

    const auto ticks = barsRulerTicks (view, *project.tempoGrid());
    EXPECT_GE (ticks.front().x, 369.0f);
    EXPECT_LT (ticks.front().x, 370.0f + 12.5f);
    EXPECT_EQ (labelsOf (ticks)[0], "3");
}

// A missing project reads like a missing tempo. Whole tempos show no decimals and others show two,
// and 4/4 stands in until a time signature is set.
TEST (TimelineRuler, TempoText)
{
    auto project = tktest::makeProject();
    EXPECT_EQ (rulerTempoText (&project), "TEMPO NOT SET");
    EXPECT_EQ (rulerTempoText (nullptr), "TEMPO NOT SET");
    project.tempoBpm = 120.0;
    EXPECT_EQ (rulerTempoText (&project), "120 BPM  4/4");
    project.tempoBpm = 97.5;
    project.hasTimeSignature = true;
    project.numerator = 7;
    project.denominator = 8;
    EXPECT_EQ (rulerTempoText (&project), "97.50 BPM  7/8");
}
