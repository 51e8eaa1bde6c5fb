#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/ZoomSliderMapping.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (TimelineView, FramesAndXRoundTripAtEveryZoom)
{
    const auto project = tktest::makeProject();
    struct Case
    {
        double pps;
        juce::int64 viewStart;
        juce::int64 frameTolerance; // x is single precision: at 2 px/s one pixel spans 22050 frames
    };
    const Case cases[] = {
        {2.0, 0, 2}, {37.5, 12345, 0}, {100.0, 0, 0}, {1234.5, 44100 * 600, 0}, {20000.0, 987654321, 0},
    };
    for (const auto& c : cases)
    {
        auto view = tktest::makeView (&project);
        view.pixelsPerSecond = c.pps;
        view.viewStartFrame = c.viewStart;
        const auto framesPerPixel = 44100.0 / c.pps;

        for (const auto x : {370.0f, 371.25f, 800.0f, 1369.5f})
        {
            const auto frame = view.xToFrame (x);
            EXPECT_NEAR (view.sampleToX (frame), x, 0.5 / framesPerPixel + 1.0e-3) << c.pps << " " << x;
        }
        for (const auto offset : {(juce::int64) 0, (juce::int64) 1, (juce::int64) (framesPerPixel * 517.3)})
        {
            const auto frame = c.viewStart + offset;
            EXPECT_NEAR ((double) view.xToFrame (view.sampleToX (frame)), (double) frame, (double) c.frameTolerance)
                << c.pps << " " << offset;
        }
        EXPECT_EQ (view.sampleToX (c.viewStart), 370.0f);
    }

    // Without a project the timeline counts at 44.1 kHz; with one at the project's rate.
    auto view = tktest::makeView (nullptr);
    EXPECT_EQ (view.xToFrame (470.0f), 44100);
    auto at48k = tktest::makeProject();
    at48k.projectSampleRate = 48000;
    view.project = &at48k;
    EXPECT_EQ (view.xToFrame (470.0f), 48000);
    EXPECT_EQ (view.xToFrame (270.0f), -48000); // not clamped
    EXPECT_EQ (view.frameAtOrRightOfHeader (270.0f), 0);
}

TEST (TimelineView, ZoomLimitsAndAnchor)
{
    const auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);

    view.setZoom (1.0, 0);
    EXPECT_EQ (view.pixelsPerSecond, 2.0);
    view.setZoom (1.0e6, 0);
    EXPECT_EQ (view.pixelsPerSecond, 20000.0);

    // Zooming in with the anchor at the left edge keeps the left frame.
    view.pixelsPerSecond = 100.0;
    view.viewStartFrame = 441000;
    view.setZoom (250.0, 441000);
    EXPECT_EQ (view.viewStartFrame, 441000);

    // Zooming out near the project start clamps the left frame at 0.
    view.viewStartFrame = 4410;
    view.setZoom (10.0, 44100);
    EXPECT_EQ (view.viewStartFrame, 0);
    EXPECT_EQ (view.pixelsPerSecond, 10.0);

    // The zoom slider spans the same limits on a log scale.
    EXPECT_DOUBLE_EQ (zoomForSliderPosition (0.0), 2.0);
    EXPECT_DOUBLE_EQ (zoomForSliderPosition (1.0), 20000.0);
    EXPECT_DOUBLE_EQ (sliderPositionForZoom (200.0), 0.5);
}

TEST (TimelineView, CtrlWheelKeepsTheFrameUnderThePointer)
{
    const auto project = tktest::makeProject();
    struct Case
    {
        double pps;
        juce::int64 viewStart;
        float x;
        float deltaY;
    };
    const Case cases[] = {
        {100.0, 441000, 800.0f, 1.0f},      {100.0, 441000, 800.0f, -1.0f},    {19000.0, 123456, 1369.0f, 0.5f},
        {2.5, 44100 * 3600, 371.0f, -1.0f}, {3000.0, 5000000, 1000.0f, -0.2f}, {100.0, 441000, 200.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        auto view = tktest::makeView (&project);
        view.pixelsPerSecond = c.pps;
        view.viewStartFrame = c.viewStart;
        view.scrollY = 40.0f;
        const auto pointerX = std::max (c.x, 370.0f); // left of the clip area the anchor is its left edge
        const auto frame = view.xToFrame (pointerX);

        EXPECT_EQ (view.applyWheel (c.x, 0.0f, c.deltaY, true, false), WheelOutcome::viewChanged);
        const auto expected = juce::jlimit (2.0, 20000.0, c.deltaY > 0 ? c.pps * 1.18 : c.pps / 1.18);
        EXPECT_DOUBLE_EQ (view.pixelsPerSecond, expected);
        EXPECT_NEAR (view.sampleToX (frame), pointerX, (expected + 0.5 * c.pps) / 44100.0 + 1.0e-3) << c.pps;
        EXPECT_EQ (view.scrollY, 40.0f); // Ctrl+wheel never scrolls
    }

    // Zooming out about a frame near the start clamps the left frame instead.
    auto view = tktest::makeView (&project);
    view.viewStartFrame = 4410;
    view.applyWheel (1000.0f, 0.0f, -1.0f, true, false);
    EXPECT_EQ (view.viewStartFrame, 0);
}

TEST (TimelineView, WheelScrolls)
{
    auto project = tktest::makeProject();
    for (int i = 0; i < 10; ++i)
        project.tracks.push_back (tktest::makeTrack (i + 1));

    auto view = tktest::makeView (&project); // 10 lanes of 66 px, 314 px visible: scrolls up to 346
    view.viewStartFrame = 441000;

    // Shift: sideways by the vertical delta (400 px per unit at this zoom).
    EXPECT_EQ (view.applyWheel (800.0f, 0.0f, 0.25f, false, true), WheelOutcome::viewChanged);
    EXPECT_EQ (view.viewStartFrame, 441000 - 441000 / 10);
    // A mainly sideways wheel scrolls sideways; never before frame 0.
    view.applyWheel (800.0f, -0.5f, 0.1f, false, false);
    EXPECT_EQ (view.viewStartFrame, 396900 + 88200);
    view.applyWheel (800.0f, 100.0f, 0.0f, false, false);
    EXPECT_EQ (view.viewStartFrame, 0);
    EXPECT_EQ (view.scrollY, 0.0f);

    // Otherwise the lanes scroll, within their overflow.
    EXPECT_EQ (view.applyWheel (800.0f, 0.1f, -1.0f, false, false), WheelOutcome::lanesScrolled);
    EXPECT_EQ (view.scrollY, 220.0f);
    view.applyWheel (800.0f, 0.0f, -1.0f, false, false);
    EXPECT_EQ (view.scrollY, 346.0f);
    view.applyWheel (800.0f, 0.0f, 5.0f, false, false);
    EXPECT_EQ (view.scrollY, 0.0f);
    EXPECT_EQ (view.viewStartFrame, 0);
}

TEST (TimelineView, ZoomToFit)
{
    auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);
    view.viewStartFrame = 99999;

    view.zoomToFit(); // an empty project shows 4 seconds
    EXPECT_EQ (view.viewStartFrame, 0);
    EXPECT_DOUBLE_EQ (view.pixelsPerSecond, 250.0);

    project.tracks.push_back (tktest::makeTrack (1, {tktest::makeClip (1, 0, 441000)}));
    view.zoomToFit(); // 10 seconds take about 93 % of the clip area
    EXPECT_DOUBLE_EQ (view.pixelsPerSecond, 1000.0 / 10.8);
    EXPECT_NEAR (view.sampleToX (project.endFrame()) - 370.0f, 1000.0f / 1.08f, 1.0e-3);

    view.width = 300.0f; // no room: the least zoom
    view.zoomToFit();
    EXPECT_EQ (view.pixelsPerSecond, 2.0);

    auto noProject = tktest::makeView (nullptr);
    noProject.zoomToFit();
    EXPECT_DOUBLE_EQ (noProject.pixelsPerSecond, 250.0);
}

TEST (TimelineView, EnsureFrameVisible)
{
    const auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);
    view.viewStartFrame = 441000; // x 370 .. 1370 show 10 .. 20 s

    EXPECT_FALSE (view.ensureFrameVisible (441000));
    EXPECT_FALSE (view.ensureFrameVisible (tktest::frameAtPixel (1361.0) + 441000)); // 9 px from the right end
    EXPECT_EQ (view.viewStartFrame, 441000);

    // Past right - 8 or left of the clip area: the frame lands at a tenth of the clip area.
    const auto late = tktest::frameAtPixel (1363.0) + 441000;
    EXPECT_TRUE (view.ensureFrameVisible (late));
    EXPECT_EQ (view.viewStartFrame, late - 44100);
    EXPECT_NEAR (view.sampleToX (late), 470.0f, 1.0e-3);

    EXPECT_TRUE (view.ensureFrameVisible (100000));
    EXPECT_EQ (view.viewStartFrame, 100000 - 44100);
    EXPECT_TRUE (view.ensureFrameVisible (0));
    EXPECT_EQ (view.viewStartFrame, 0);
}

TEST (TimelineView, ScrollClampsAndLanes)
{
    auto project = tktest::makeProject();
    for (int i = 0; i < 10; ++i)
        project.tracks.push_back (tktest::makeTrack (i + 1));
    auto view = tktest::makeView (&project);
    EXPECT_EQ (view.totalLaneHeight(), 660.0f);
    EXPECT_EQ (view.visibleLaneHeight(), 314.0f);
    EXPECT_TRUE (view.hasScrollBar());

    view.scrollY = -5.0f;
    view.clampScroll();
    EXPECT_EQ (view.scrollY, 0.0f);
    view.scrollY = 1000.0f;
    view.clampScroll();
    EXPECT_EQ (view.scrollY, 346.0f);

    // The least scroll that shows the whole lane.
    view.scrollToLane (0);
    EXPECT_EQ (view.scrollY, 0.0f);
    view.scrollToLane (3); // 198 .. 264 is in view
    EXPECT_EQ (view.scrollY, 0.0f);
    view.scrollToLane (5); // 330 .. 396
    EXPECT_EQ (view.scrollY, 82.0f);
    view.scrollToLane (9);
    EXPECT_EQ (view.scrollY, 346.0f);
    view.scrollToLane (2);
    EXPECT_EQ (view.scrollY, 132.0f);
    EXPECT_EQ (view.laneAt (86.0f), 2);
    EXPECT_EQ (view.laneTop (2), 86.0f);
    view.scrollToLane (40);
    EXPECT_EQ (view.scrollY, 346.0f);

    // The scroll bar: the pointer takes the middle of the view.
    view.dragScrollBarTo (86.0f + 157.0f);
    EXPECT_EQ (view.scrollY, 660.0f / 2.0f - 157.0f);
    view.dragScrollBarTo (0.0f);
    EXPECT_EQ (view.scrollY, 0.0f);
    EXPECT_EQ (view.scrollBarThumb().getHeight(), 314.0f * 314.0f / 660.0f);
    EXPECT_EQ (view.scrollBarThumb().getY(), 86.0f);

    // Lanes that fit never scroll.
    project.tracks.resize (2);
    view.scrollY = 50.0f;
    view.clampScroll();
    EXPECT_EQ (view.scrollY, 0.0f);
    EXPECT_FALSE (view.hasScrollBar());
}

TEST (TimelineView, ScaledGeometry)
{
    auto project = tktest::makeProject();
    project.tracks.push_back (tktest::makeTrack (1));
    auto view = tktest::makeView (&project, 800.0f);
    view.width = 2000.0f;
    view.scaleX = 0.5f;
    view.scaleY = 0.5f;

    EXPECT_EQ (view.clipAreaLeft(), 185.0f);
    EXPECT_EQ (view.clipAreaRight(), 1983.0f);
    EXPECT_EQ (view.rulerBottom(), 43.0f);
    EXPECT_EQ (view.laneHeight(), 54.0f); // never below 54
    EXPECT_EQ (view.loopStrip(), juce::Rectangle<float> (185.0f, 18.5f, 1798.0f, 10.0f));
    EXPECT_EQ (view.rulerModeButton (true), juce::Rectangle<float> (38.0f, 24.0f, 29.0f, 18.0f));
    EXPECT_EQ (view.clipRect (0, 0, 1), juce::Rectangle<float> (185.0f, 44.5f, 2.0f, 48.0f)); // at least 2 px wide
    EXPECT_EQ (view.stemGripRect (0), juce::Rectangle<float> (2.0f, 43.0f + 0.45f * 54.0f - 14.0f, 28.0f, 28.0f));
}
