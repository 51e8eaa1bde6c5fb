#include "lab/workspace/timeline/TimelineSnapping.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/timeline/GridResolution.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tonekiln::lab;

namespace
{
Project projectAt (double bpm, int numerator, int denominator)
{
    auto project = tktest::makeProject();
    project.tempoBpm = bpm;
    project.hasTimeSignature = true;
    project.numerator = numerator;
    project.denominator = denominator;
    return project;
}

/** The nearest line of a grid of equal steps (a tie goes to the earlier one), each line rounded to a frame. */
juce::int64 nearestLine (double frame, double stepFrames)
{
    const auto below = std::floor (frame / stepFrames);
    const auto k = frame - below * stepFrames > (below + 1) * stepFrames - frame ? below + 1 : below;
    return (juce::int64) std::floor (k * stepFrames + 0.5);
}
} // namespace

TEST (TimelineSnapping, EveryGridSettingInFourFourAndSevenEight)
{
    struct Setting
    {
        const char* resolution;
        double beats; // the step in beats of the signature
    };
    struct Signature
    {
        int numerator, denominator;
        std::vector<Setting> settings;
    };
    const Signature signatures[] = {
        {4, 4, {{"BAR", 4}, {"BEAT", 1}, {"1/8", 0.5}, {"1/16", 0.25}, {"1/32", 0.125}}},
        {7, 8, {{"BAR", 7}, {"BEAT", 1}, {"1/8", 1}, {"1/16", 0.5}, {"1/32", 0.25}}},
    };

    for (const auto bpm : {120.0, 97.0, 174.0})
        for (const auto& signature : signatures)
        {
            const auto project = projectAt (bpm, signature.numerator, signature.denominator);
            auto view = tktest::makeView (&project);
            view.pixelsPerSecond = 37.0;
            const auto beatFrames = 44100.0 * 240.0 / bpm / signature.denominator;

            for (const auto& setting : signature.settings)
            {
                TimelineSnapping snapping;
                snapping.snapEnabled = true;
                snapping.applyGridResolution (setting.resolution, project.tempoGrid());
                const auto stepFrames = beatFrames * setting.beats;

                for (const auto frame : {(juce::int64) 1234567, (juce::int64) 987654, (juce::int64) 3000000})
                {
                    const auto result = snapSample (view, snapping, frame, {}, true, std::nullopt);
                    const auto expected = nearestLine ((double) frame, stepFrames);
                    const auto what = juce::String (bpm) + " " + juce::String (signature.numerator) + "/" +
                                      juce::String (signature.denominator) + " " + setting.resolution;
                    EXPECT_EQ (result.frame, expected) << what << " at " << frame;
                    EXPECT_EQ (result.label, juce::String (setting.resolution)) << what;
                    EXPECT_NEAR (result.distance, std::abs (view.sampleToX (expected) - view.sampleToX (frame)) + 0.02,
                                 1.0e-3)
                        << what;
                }
            }
        }
}

TEST (TimelineSnapping, GridStepsAndTheStoredResolution)
{
    EXPECT_EQ (gridStepWholeNotes ("BAR", {120.0, 6, 8}), 0.75);
    EXPECT_EQ (gridStepWholeNotes ("BEAT", {120.0, 6, 8}), 0.125);
    EXPECT_EQ (gridStepWholeNotes ("1/16", {120.0, 6, 8}), 0.0625);
    EXPECT_EQ (gridStepWholeNotes ("quarter", {120.0, 3, 4}), 0.25); // any other text is the beat

    // Without a tempo the step keeps its previous value, the name changes.
    TimelineSnapping snapping;
    snapping.applyGridResolution ("1/32", std::nullopt);
    EXPECT_EQ (snapping.gridResolution, "1/32");
    EXPECT_EQ (snapping.gridStepWholeNotes, 0.25);
    snapping.applyGridResolution ("BAR", TempoGrid{100.0, 7, 8});
    EXPECT_EQ (snapping.gridStepWholeNotes, 0.875);

    const auto& items = gridResolutionItems();
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items[0].menuId, 10);
    EXPECT_STREQ (items[0].value, "BAR");
    EXPECT_STREQ (items[4].menuLabel, "1/32 note");
}

TEST (TimelineSnapping, MagnetsAndTheirOrder)
{
    // Clips at x 570..670 and 700..800; 441 frames per pixel.
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::clipBetween (1, 570, 670)}),
                                         tktest::makeTrack (2, {tktest::clipBetween (2, 700, 800)})});
    const auto view = tktest::makeView (&project);
    TimelineSnapping snapping;
    const auto at = tktest::frameAtPixel;

    struct Case
    {
        double x;
        std::optional<double> playheadX;
        const char* ignored;
        juce::int64 expected;
        const char* label;
    };
    const Case cases[] = {
        {378, {}, "", 0, "ZERO"}, // 8 px from zero
        {378.5, {}, "", 0, ""},   // beyond the tolerance
        {575, {}, "", at (570), "CLIP EDGE"},
        {575, {}, "1", 0, ""}, // the ignored clip's own edges are no candidates
        {685, {}, "", 0, ""},  // 15 px from 670 and from 700
        {676, {}, "", at (670), "CLIP EDGE"},
        {685, {686}, "", at (686), "PLAYHEAD"},
        {674, {678}, "", at (670), "CLIP EDGE"}, // equal distance: the edge beats the playhead
        {374, {374}, "", at (374), "PLAYHEAD"},  // nearer than zero
    };
    for (const auto& c : cases)
    {
        std::optional<juce::int64> playhead;
        if (c.playheadX.has_value())
            playhead = at (*c.playheadX);
        const juce::String ignored = juce::String (c.ignored).isEmpty() ? juce::String() : tktest::fixedId (1);
        const auto result = snapSample (view, snapping, at (c.x), ignored, true, playhead);
        EXPECT_EQ (result.frame, juce::String (c.label).isEmpty() ? at (c.x) : c.expected) << c.x;
        EXPECT_EQ (result.label, juce::String (c.label)) << c.x;
    }

    // At equal distance zero beats an edge and an earlier edge a later one.
    auto touching = tktest::makeProject ({tktest::makeTrack (1, {tktest::clipBetween (1, 374, 380)}),
                                          tktest::makeTrack (2, {tktest::clipBetween (2, 390, 400)})});
    auto close = tktest::makeView (&touching);
    EXPECT_EQ (snapSample (close, snapping, at (372), {}, false, {}).label, "ZERO");
    EXPECT_EQ (snapSample (close, snapping, at (385), {}, false, {}).frame, at (380));
}

TEST (TimelineSnapping, TheGridNeedsNoToleranceButMagnetsBeatIt)
{
    auto project = projectAt (120.0, 4, 4); // a bar is 88200 frames, 200 px at 100 px/s: lines at x 570, 770, 970
    project.tracks.push_back (tktest::makeTrack (1, {tktest::clipBetween (1, 966, 1100)}));
    const auto view = tktest::makeView (&project);
    TimelineSnapping snapping;
    snapping.applyGridResolution ("BAR", project.tempoGrid());

    // 30 px from any bar line, still on one; without the grid it stays.
    const auto far = snapSample (view, snapping, tktest::frameAtPixel (600), {}, true, {});
    EXPECT_EQ (far.frame, tktest::frameAtPixel (570));
    EXPECT_EQ (far.label, "BAR");
    EXPECT_EQ (snapSample (view, snapping, tktest::frameAtPixel (600), {}, false, {}).label, "");

    // At equal distance a clip edge beats a bar line (by the grid's 0.02 px); a nearer line still wins.
    const auto equal = snapSample (view, snapping, tktest::frameAtPixel (968), {}, true, {});
    EXPECT_EQ (equal.frame, tktest::frameAtPixel (966));
    EXPECT_EQ (equal.label, "CLIP EDGE");
    const auto line = snapSample (view, snapping, tktest::frameAtPixel (969), {}, true, {});
    EXPECT_EQ (line.frame, tktest::frameAtPixel (970));
    EXPECT_EQ (line.label, "BAR");
    const auto edge = snapSample (view, snapping, tktest::frameAtPixel (1097), {}, true, {});
    EXPECT_EQ (edge.frame, tktest::frameAtPixel (1100));
    EXPECT_EQ (edge.label, "CLIP EDGE");

    // Without a tempo nothing but the magnets.
    auto untimed = project;
    untimed.tempoBpm.reset();
    EXPECT_EQ (snapSample (tktest::makeView (&untimed), snapping, tktest::frameAtPixel (600), {}, true, {}).label, "");
}

TEST (TimelineSnapping, ToleranceFollowsTheLayoutScale)
{
    const auto project = tktest::makeProject();
    auto view = tktest::makeView (&project);
    TimelineSnapping snapping;
    for (const auto& [scale, tolerance] :
         std::vector<std::pair<float, float>>{{0.5f, 8.0f}, {1.0f, 8.0f}, {1.5f, 12.0f}})
    {
        view.scaleX = scale;
        EXPECT_EQ (snapThresholdPixels (view), tolerance);
        const auto framesPerPixel = 441.0;
        const auto inside = (juce::int64) ((tolerance - 0.25) * framesPerPixel);
        const auto outside = (juce::int64) ((tolerance + 0.25) * framesPerPixel);
        EXPECT_EQ (snapSample (view, snapping, inside, {}, true, {}).frame, 0) << scale;
        EXPECT_EQ (snapSample (view, snapping, outside, {}, true, {}).frame, outside) << scale;
    }
}

TEST (TimelineSnapping, PressesAndMoves)
{
    auto project = projectAt (120.0, 4, 4); // beat lines every 50 px
    project.tracks.push_back (tktest::makeTrack (1, {tktest::clipBetween (1, 1000, 1100)}));
    project.tracks.push_back (tktest::makeTrack (2, {tktest::clipBetween (2, 400, 450)}));
    const auto view = tktest::makeView (&project);
    TimelineSnapping snapping;
    snapping.applyGridResolution ("BEAT", project.tempoGrid());
    const auto at = tktest::frameAtPixel;

    // A press: off, bypassed, left of the clip area, snapped.
    EXPECT_EQ (xToFrameSnapped (view, snapping, 590, false, {}).frame, at (590));
    snapping.snapEnabled = true;
    EXPECT_EQ (xToFrameSnapped (view, snapping, 590, true, {}).frame, at (590));
    EXPECT_EQ (xToFrameSnapped (view, snapping, 300, false, {}).frame, 0);
    const auto pressed = xToFrameSnapped (view, snapping, 590, false, {});
    EXPECT_EQ (pressed.frame, at (570));
    EXPECT_EQ (pressed.label, "BEAT");

    // Clip 2 (50 px) moved: its start 23 px from a beat line, its end 3 px before clip 1: the end wins.
    const auto duration = at (450) - at (400);
    const auto byEnd = snapMovedClipStart (view, snapping, at (947), duration, tktest::fixedId (2), {});
    EXPECT_EQ (byEnd.frame, at (1000) - duration);
    EXPECT_EQ (byEnd.label, "CLIP EDGE");

    // The start 3 px after a beat line: an end 3 px from the edge is still strictly nearer (3 < 3.02), 4 px not.
    const auto nearer = snapMovedClipStart (view, snapping, at (923), at (997) - at (923), tktest::fixedId (2), {});
    EXPECT_EQ (nearer.frame, at (1000) - (at (997) - at (923)));
    const auto further = snapMovedClipStart (view, snapping, at (923), at (996) - at (923), tktest::fixedId (2), {});
    EXPECT_EQ (further.frame, at (920));
    EXPECT_EQ (further.label, "BEAT");

    // The end never snaps to the grid: a start 20 px off the grid with an end 2 px before a beat line stays on
    // the start's nearest line.
    const auto gridOnly = snapMovedClipStart (view, snapping, at (590), at (668) - at (590), tktest::fixedId (2), {});
    EXPECT_EQ (gridOnly.frame, at (570));
    EXPECT_EQ (gridOnly.label, "BEAT");

    // Never before frame 0.
    EXPECT_EQ (snapMovedClipStart (view, snapping, 0, duration, tktest::fixedId (2), {}).frame, 0);
}

TEST (TimelineSnapping, Descriptions)
{
    EXPECT_EQ (snapDescription (true, "1/16"),
               "Snap on: 1/16 grid, plus clip edges, zero and playhead within 8 px (Shift bypasses)");
    EXPECT_EQ (snapDescription (false, "BEAT"),
               "Snap on: clip edges, zero and playhead. Set a project tempo for a bars/beats grid.");
    EXPECT_EQ (snapOffDescription(), "Snap off: free frame placement");
}
