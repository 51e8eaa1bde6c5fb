/*
 * Checks which zone of the timeline view a point falls in, which extra details the hit carries,
 * and which mouse cursor follows from it. One hand-built project supplies clips placed by pixel,
 * and the tests probe it through a view with known geometry, so expected zones can be worked out
 * from x and y alone. Cursor checks run through the hit test as well, so they depend on both
 * steps. Views hold only a pointer to their project, which therefore has to outlive them.
 */
#include "lab/workspace/timeline/TimelineHitTest.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/timeline/TimelineCursor.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
/** Lane 0 (clip rows y 89..143): clips 1 (x 470..670, fade-in to 480) and 2 (650..850) crossfading over 20 px,
    clip 3 20 px wide (970..990), clip 4 30 px wide (1070..1100), clip 5 (1200..1300).
    Lane 1 (rows 155..209): clip 7 (650..850, fade-in to 670, no crossfade).
    Lane 2 (rows 221..275): clips 8 (700..1000) and 9 (1000..1200) touching.
    Loop range x 500..800. */
Project hitProject()
{
    using tktest::clipBetween;
    // Positions are given in pixels and stored in frames: x 470 is 100 px into the clip area, so
    // this clip starts at frame 44100 and is 200 px, or 88200 frames, long.
    auto first = clipBetween (1, 470, 670);
    first.fadeInFrames = 4410;
    // 8820 frames are 20 px, so this fade-out covers x 650..670, exactly the overlap with the next
    // clip and its fade-in.
    first.fadeOutFrames = 8820;
    auto second = clipBetween (2, 650, 850);
    second.fadeInFrames = 8820;
    // Same place and fade-in as clip 2 but alone on its lane, so a different result at the same x
    // can only come from the crossfade.
    auto alone = clipBetween (7, 650, 850);
    alone.fadeInFrames = 8820;

    // The order of the tracks sets the lanes. Clips 3 and 4 are narrow on purpose, to show which
    // handles disappear on short clips, and clip 9 starts exactly where clip 8 ends, to show which
    // edge wins.
    auto project = tktest::makeProject ({
        tktest::makeTrack (
            1, {first, second, clipBetween (3, 970, 990), clipBetween (4, 1070, 1100), clipBetween (5, 1200, 1300)}),
        tktest::makeTrack (2, {alone}),
        tktest::makeTrack (3, {clipBetween (8, 700, 1000), clipBetween (9, 1000, 1200)}),
    });
    project.renderRange = RenderRange{tktest::frameAtPixel (500), tktest::frameAtPixel (800)};
    return project;
}
} // namespace

// Many rows come in neighbouring pairs that pin a boundary to the pixel. Moving a zone in the view
// means recalculating these points, not just changing the expected kinds.
TEST (TimelineHitTest, ZonesFromATable)
{
    const auto project = hitProject();
    const auto view = tktest::makeView (&project);
    // Tracks and clips draw their ids from the same function, so track (1) equals clip (1); the
    // two names only show which field of the hit is meant.
    const auto track = [] (int n) { return tktest::fixedId (n); };
    const auto clip = [] (int n) { return tktest::fixedId (n); };

    struct Case
    {
        float x, y;
        int kind;
        // An empty id is an expectation too: the hit must not name a clip or track there. A
        // crossfade leaves the clip id empty because two clips take part, and they are reported in
        // fields of their own.
        juce::String clipId;
        juce::String trackId;
        const char* what;
    };
    // Edge zones reach 8 px to both sides of a clip's end. On the 20 px clip at 970..990 the end
    // zone therefore begins at 982, and 981 is still body. Where zones overlap, the rows also fix
    // which one wins.
    const Case cases[] = {
        {500, 20, hitNone, {}, {}, "the title row"},
        {30, 60, hitRulerMode, {}, {}, "TIME"},
        {73, 60, hitRulerMode, {}, {}, "TIME, grown"},
        {74, 60, hitRulerMode, {}, {}, "where the grown buttons meet: BARS"},
        {200, 60, hitNone, {}, {}, "the ruler's header part beside the buttons"},
        {365, 60, hitNone, {}, {}, "5 px left of the header boundary"},
        {367, 60, hitLane, {}, {}, "3 px left of it: the ruler"},
        {367, 45, hitLoopStrip, {}, {}, "3 px left of it: the loop strip"},
        {400, 83, hitLane, {}, {}, "the ruler's bottom"},
        {400, 85, hitLane, {}, {}, "just above the first lane"},
        {80, 130, hitMuteSolo, {}, track (1), "S"},
        {105, 130, hitMuteSolo, {}, track (1), "M"},
        {200, 130, hitTrackGain, {}, track (1), "gain slider"},
        {280, 100, hitChannelButton, {}, track (1), "FX badge"},
        {300, 125, hitTrackMenu, {}, track (1), "menu chevron"},
        {30, 100, hitTrackHeader, {}, track (1), "the rest of the header"},
        {365, 120, hitNone, {}, {}, "between the header and the clip area"},
        {380, 120, hitLane, {}, track (1), "empty lane space"},
        {1150, 120, hitLane, {}, track (1), "between clips"},
        {472, 120, hitClipStart, clip (1), track (1), "start edge"},
        {478, 120, hitClipStart, clip (1), track (1), "start edge, below the fade handle's row"},
        {481, 95, hitFadeIn, clip (1), track (1), "fade-in handle"},
        {560, 120, hitClipBody, clip (1), track (1), "body"},
        {655, 135, hitCrossfade, {}, track (1), "the diamond beats the incoming start edge 5 px away"},
        {666, 95, hitClipEnd, clip (1), track (1), "the incoming fade-in is not offered inside a crossfade"},
        {666, 161, hitFadeIn, clip (7), track (2), "the same handle without a crossfade"},
        {845, 140, hitStretch, clip (2), track (1), "stretch handle"},
        {845, 120, hitClipEnd, clip (2), track (1), "end edge above the stretch handle"},
        {845, 100, hitFadeOut, clip (2), track (1), "a zero fade-out's handle at the clip end"},
        {974, 120, hitClipStart, clip (3), track (1), "20 px clip, 4 px in"},
        {982, 120, hitClipEnd, clip (3), track (1), "20 px clip, 12 px in"},
        {981, 120, hitClipBody, clip (3), track (1), "20 px clip, 11 px in"},
        {1072, 92, hitClipStart, clip (4), track (1), "30 px clip: no fade handle"},
        {1098, 140, hitClipEnd, clip (4), track (1), "30 px clip: no stretch handle"},
        {1203, 92, hitFadeIn, clip (5), track (1), "a zero fade-in's handle at the clip start"},
        {1192, 120, hitClipStart, clip (5), track (1), "8 px outside the start"},
        {1191, 120, hitLane, {}, track (1), "9 px outside the start"},
        {999, 250, hitClipStart, clip (9), track (3), "a later clip's edge beats an earlier one's"},
        {400, 300, hitLane, {}, {}, "below the last lane"},
        {300, 300, hitNone, {}, {}, "below the last lane, in the header column"},
    };
    for (const auto& c : cases)
    {
        // The row's description is attached to each check, since the numbers alone would not tell
        // which zone failed.
        const auto hit = hitTestTimeline (view, {c.x, c.y});
        EXPECT_EQ (hit.kind, c.kind) << c.what;
        EXPECT_EQ (hit.clipId, c.clipId) << c.what;
        EXPECT_EQ (hit.trackId, c.trackId) << c.what;
    }
}

TEST (TimelineHitTest, DetailsOfTheZones)
{
    const auto project = hitProject();
    const auto view = tktest::makeView (&project);

    // The flag's meaning depends on the kind of hit: on the ruler buttons it is set for BARS, on
    // the mute and solo buttons for solo.
    EXPECT_FALSE (hitTestTimeline (view, {30, 60}).sideFlag);
    EXPECT_TRUE (hitTestTimeline (view, {74, 60}).sideFlag);
    EXPECT_TRUE (hitTestTimeline (view, {80, 130}).sideFlag); // solo
    EXPECT_FALSE (hitTestTimeline (view, {105, 130}).sideFlag);
    // The ruler and the gap above the first lane both report hitLane without a track, so this flag
    // is what tells them apart.
    EXPECT_TRUE (hitTestTimeline (view, {367, 60}).inRuler);
    EXPECT_FALSE (hitTestTimeline (view, {400, 85}).inRuler);

    // Loop strip parts against the range at x 500 .. 800.
    for (const auto& [x, part] : std::vector<std::pair<float, int>>{{503, 1}, {494, 1}, {795, 2}, {600, 3}, {900, 0}})
        EXPECT_EQ (hitTestTimeline (view, {x, 45}).loopPart, part) << x;
    // A copy keeps the shared project intact. With its range removed, x 600 changes from part 3,
    // inside the range, to part 0.
    auto withoutRange = project;
    withoutRange.renderRange.reset();
    EXPECT_EQ (hitTestTimeline (tktest::makeView (&withoutRange), {600, 45}).loopPart, 0);

    // The track menu's target is the button on the screen.
    EXPECT_EQ (hitTestTimeline (view, {300, 125}, {100, 50}).menuTarget, juce::Rectangle<int> (388, 169, 22, 22));

    // The diamond and the overlap area both record the crossfade; a point outside it records none.
    for (const auto& p : {juce::Point<float> (655, 135), juce::Point<float> (666, 95), juce::Point<float> (652, 100)})
    {
        // The three points all lie within the overlap at x 650..670, but hit different things: the
        // diamond, clip 1's end edge and a spot further up. The pair is recorded whatever the
        // kind, outgoing clip first.
        const auto hit = hitTestTimeline (view, p);
        EXPECT_EQ (hit.crossfadeOutgoingId, tktest::fixedId (1));
        EXPECT_EQ (hit.crossfadeIncomingId, tktest::fixedId (2));
    }
    // x 560 is in clip 1 but 90 px before the overlap starts, so belonging to a crossfading clip
    // is not enough.
    EXPECT_TRUE (hitTestTimeline (view, {560, 120}).crossfadeOutgoingId.isEmpty());
}

// Three lanes of 66 px below y 86 end at y 284: they fit a height of 400 but overflow 200. Only
// then does the right margin turn into a scroll bar, and x 1380 is still left of it.
TEST (TimelineHitTest, ScrollBarOnlyWhenLanesOverflow)
{
    const auto project = hitProject();
    EXPECT_EQ (hitTestTimeline (tktest::makeView (&project), {1390, 120}).kind, hitLane);
    EXPECT_EQ (hitTestTimeline (tktest::makeView (&project, 200.0f), {1390, 120}).kind, hitScrollBar);
    EXPECT_EQ (hitTestTimeline (tktest::makeView (&project, 200.0f), {1380, 120}).kind, hitLane);

    // Scrolled lanes move the zones with them.
    auto scrolled = tktest::makeView (&project, 200.0f);
    // One lane height of scroll brings lane 1 to where lane 0 was. The point at y 95 then means y
    // 161 unscrolled, which is clip 7's fade-in handle in the table above.
    scrolled.scrollY = 66.0f;
    const auto hit = hitTestTimeline (scrolled, {666, 95});
    EXPECT_EQ (hit.kind, hitFadeIn);
    EXPECT_EQ (hit.clipId, tktest::fixedId (7));
}

// With a project, these points hit a ruler button, the loop strip, a clip body and empty lane
// space. A null project must give hitNone for them, even for the button, which needs no track or
// clip.
TEST (TimelineHitTest, NothingWithoutAProject)
{
    const auto view = tktest::makeView (nullptr);
    for (const auto& p : {juce::Point<float> (30, 60), juce::Point<float> (600, 45), juce::Point<float> (560, 120),
                          juce::Point<float> (400, 300)})
        EXPECT_EQ (hitTestTimeline (view, p).kind, hitNone);
}

// The three points at y 45 share one kind of hit and differ only in their loop part, so the cursor
// has to look at more than the kind.
TEST (TimelineHitTest, Cursors)
{
    const auto project = hitProject();
    const auto view = tktest::makeView (&project);
    struct Case
    {
        float x, y;
        bool alt;
        TimelineCursor cursor;
    };
    // Alt turns the hand over a clip body into scissors, but has no effect over empty lane space,
    // where there is nothing to cut.
    const Case cases[] = {
        {845, 140, false, TimelineCursor::bottomRightCornerResize},
        {655, 135, false, TimelineCursor::leftRightResize},
        {503, 45, false, TimelineCursor::leftRightResize},
        {600, 45, false, TimelineCursor::draggingHand},
        {900, 45, false, TimelineCursor::iBeam},
        {472, 120, false, TimelineCursor::leftRightResize},
        {481, 95, false, TimelineCursor::crosshair},
        {560, 120, false, TimelineCursor::draggingHand},
        {560, 120, true, TimelineCursor::scissors},
        {200, 130, false, TimelineCursor::pointingHand},
        {80, 130, false, TimelineCursor::pointingHand},
        {380, 120, true, TimelineCursor::normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ (cursorForHit (hitTestTimeline (view, {c.x, c.y}), c.alt), c.cursor) << c.x << " " << c.y;
}
