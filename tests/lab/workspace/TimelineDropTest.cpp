/*
 * Checks what may be dropped on the timeline and where it lands. A drag text is first turned into
 * a source key; the pointer then gives a start frame, which snapping may move, and the span from
 * that start decides the lane. Lane -1 stands for a new track, used when the span would overlap a
 * clip or the pointer is on no lane.
 */
#include "lab/workspace/timeline/TimelineDrop.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/timeline/TimelineDragLabels.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

// An empty key means the drag is not accepted. File drags lose their prefix, while artifact drags
// keep "artifact:", the form that addSourcesByKey takes.
TEST (TimelineDrop, AcceptedDrags)
{
    struct Case
    {
        const char* description;
        const char* key;
    };
    const Case cases[] = {
        {"lab-file:/home/me/kick.wav", "/home/me/kick.wav"},
        {"lab-artifact:abc123", "artifact:abc123"},
        {"tk-artifact:abc123", ""}, // the Library's own drag
        {"lab-clip:00000000-0000-4000-8000-000000000001", ""},
        {"lab-stem:track", ""},
        {"/home/me/kick.wav", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (sourceKeyOf (c.description), c.key) << c.description;

    // The extension is compared without regard to case, and "/a/wav" fails because it has no
    // extension.
    EXPECT_TRUE (isDroppableFileList ({"/a/KICK.WAV"}));
    EXPECT_TRUE (isDroppableFileList ({"/a/one.wav", "/b/two.Wav"}));
    EXPECT_FALSE (isDroppableFileList ({"/a/one.wav", "/a/two.mp3"})); // refused as a whole
    EXPECT_FALSE (isDroppableFileList ({}));
    EXPECT_FALSE (isDroppableFileList ({"/a/wav"}));
}

TEST (TimelineDrop, Targets)
{
    // Lane 0 holds a clip at x 600..700; lane 1 is empty; lanes begin at y 86 and are 66 px high.
    auto project =
        tktest::makeProject ({tktest::makeTrack (1, {tktest::clipBetween (1, 600, 700)}), tktest::makeTrack (2)});
    const auto view = tktest::makeView (&project);
    TimelineSnapping snapping;
    const auto at = tktest::frameAtPixel;

    struct Case
    {
        float x, y;
        juce::int64 length;
        int lane;
        juce::int64 start;
        const char* what;
    };
    // Lane 0 covers y 86 to 152 and lane 1 y 152 to 218. A span may end exactly where a clip
    // starts, but one frame more overlaps it and gives -1. The start frame is kept even when no
    // lane fits.
    const Case cases[] = {
        {200, 100, 4410, 0, 0, "over the header column: frame 0"},
        {450, 100, at (600) - at (450), 0, at (450), "up to the clip's start"},
        {450, 100, at (600) - at (450) + 1, -1, at (450), "into the clip: a new track"},
        {650, 100, 0, -1, at (650), "onto the clip, unknown length"},
        {700, 100, 44100, 0, at (700), "after the clip"},
        {650, 170, 441000, 1, at (650), "an empty lane"},
        {650, 300, 100, -1, at (650), "below the last lane"},
        {650, 60, 100, -1, at (650), "over the ruler"},
    };
    for (const auto& c : cases)
    {
        const auto target = dropTargetAt (view, snapping, {c.x, c.y}, c.length, std::nullopt);
        EXPECT_EQ (target.lane, c.lane) << c.what;
        EXPECT_EQ (target.startFrame, c.start) << c.what;
        EXPECT_EQ (target.snapLabel, "") << c.what;
    }

    EXPECT_EQ (dropTargetAt (tktest::makeView (nullptr), snapping, {650, 100}, 100, {}).startFrame, 0);
    // The largest possible length must not overflow when added to the start; the empty lane still
    // takes it.
    EXPECT_EQ (dropTargetAt (view, snapping, {650, 170}, std::numeric_limits<juce::int64>::max(), {}).lane, 1);
}

TEST (TimelineDrop, SnappedTargets)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::clipBetween (1, 600, 700)})});
    TimelineSnapping snapping;
    snapping.snapEnabled = true;
    const auto at = tktest::frameAtPixel;

    // No tempo: where the pointer is unless a magnet is within 8 px.
    auto view = tktest::makeView (&project);
    auto target = dropTargetAt (view, snapping, {900, 100}, 100, std::nullopt);
    EXPECT_EQ (target.startFrame, at (900));
    EXPECT_EQ (target.snapLabel, "");
    // The pointer is 5 px past the clip's end at 700, within reach of the 8 px magnet. In the
    // playhead check below the distance is 2 px.
    target = dropTargetAt (view, snapping, {705, 100}, 100, std::nullopt);
    EXPECT_EQ (target.startFrame, at (700));
    EXPECT_EQ (target.snapLabel, "CLIP EDGE");
    EXPECT_EQ (target.lane, 0);
    EXPECT_EQ (dropTargetAt (view, snapping, {905, 100}, 100, at (903)).snapLabel, "PLAYHEAD");

    // A tempo: 30 px from any grid line still lands on the nearest one (bars every 200 px).
    project.tempoBpm = 120.0;
    snapping.applyGridResolution ("BAR", project.tempoGrid());
    // The bar line at 970 is 30 px away and the next, at 1170, is 170 px away, so the nearer one
    // wins.
    target = dropTargetAt (view, snapping, {1000, 100}, 100, std::nullopt);
    EXPECT_EQ (target.startFrame, at (970));
    EXPECT_EQ (target.snapLabel, "BAR");

    // The snapped span decides the lane: snapped onto the clip's start, the drop goes to a new track.
    EXPECT_EQ (dropTargetAt (view, snapping, {590, 100}, at (600) - at (590), std::nullopt).lane, 0);
    // From 596 the clip's start is 4 px away and pulls the drop to 600, where the span now lies on
    // the clip. From 590 it is 10 px away, out of reach, and lane 0 still has room.
    target = dropTargetAt (view, snapping, {596, 100}, at (600) - at (596), std::nullopt);
    EXPECT_EQ (target.startFrame, at (600));
    EXPECT_EQ (target.snapLabel, "CLIP EDGE");
    EXPECT_EQ (target.lane, -1);

    const PositionFormat format{&project, false};
    // Pixel 600 is 2.3 s on this view. "NEW TRACK" appears for lane -1 and "SNAP" only with a snap
    // label, so the last case shows the time alone.
    EXPECT_EQ (dropGhostLabel (format, target.startFrame, target.lane, target.snapLabel),
               "0:02.300  NEW TRACK  SNAP CLIP EDGE");
    EXPECT_EQ (dropGhostLabel (format, 44100, 2, {}), "0:01.000");
}
