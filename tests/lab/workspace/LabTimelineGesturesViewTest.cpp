// The timeline's pointer gestures and handle drags through real mouse events, each from a table of points and
// modifiers to the project the workspace's operations make of it, refusals included.
#include "LabTimelineRig.h"

#include "lab/model/TempoGrid.h"
#include "lab/workspace/GridResolution.h"
#include "lab/workspace/TimelineFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::frameAtPixel;
using tktest::makeProject;
using tktest::makeTrack;
using tktest::TimelineRig;

namespace
{
using Keys = juce::ModifierKeys;
const Keys none, shift (Keys::shiftModifier), ctrl (Keys::commandModifier), alt (Keys::altModifier);

/** Lane centres and the fade handles' row of the fixture view. */
constexpr float lane0 = 116, lane1 = 182, lane2 = 248;
constexpr float fadeRow0 = 94, fadeRow1 = 160;

/** Track 1: clips 1 (its source starts 20 px in) and 2. Track 2: clips 3 and 4 crossfading over 30 px.
    Track 3: clips 5 and 6. */
Project gestureProject()
{
    auto c1 = clipBetween (1, 400, 600);
    c1.sourceInFrame = frameAtPixel (390);
    c1.sourceOutFrame = c1.sourceInFrame + c1.timelineDurationFrames;
    return tktest::withCrossfades (makeProject ({
        makeTrack (0x101, {c1, clipBetween (2, 800, 1000)}),
        makeTrack (0x102, {clipBetween (3, 450, 650), clipBetween (4, 620, 900)}),
        makeTrack (0x103, {clipBetween (5, 400, 500), clipBetween (6, 700, 800)}),
    }));
}

juce::String px (juce::int64 frame)
{
    const auto x = tktest::xOfFrame (frame);
    return x == std::floor (x) ? juce::String ((int) x) : juce::String (x, 2);
}

juce::String clipName (const juce::String& id)
{
    return id.startsWith ("00000000-0000-4000-8000-") ? juce::String (id.getHexValue32()) : juce::String ("+");
}

/** One line per track (clips by start in pixels, fades in pixels, solo, mute, gain), the selection, the loop
    range and the playhead. */
juce::StringArray describe (const Project& project, juce::int64 playhead)
{
    juce::StringArray lines;
    for (const auto& track : project.tracks)
    {
        auto clips = track.clips;
        const auto number = project.trackIndex (track.trackId) + 1;
        std::stable_sort (clips.begin(), clips.end(),
                          [] (const Clip& a, const Clip& b) { return a.timelineStartFrame < b.timelineStartFrame; });
        juce::String line = "T" + juce::String (number) + ":";
        if (track.solo)
            line << " solo";
        if (track.mute)
            line << " mute";
        if (track.gainDb != 0.0)
            line << " gain " << juce::String (track.gainDb, 1);
        for (const auto& clip : clips)
        {
            line << " " << clipName (clip.clipId) << "@" << px (clip.timelineStartFrame) << "-" << px (clip.endFrame());
            juce::StringArray fades;
            if (clip.fadeInFrames > 0)
                fades.add ("in " + juce::String (juce::roundToInt ((double) clip.fadeInFrames / 441.0)));
            if (clip.fadeOutFrames > 0)
                fades.add ("out " + juce::String (juce::roundToInt ((double) clip.fadeOutFrames / 441.0)));
            if (!fades.isEmpty())
                line << "(" << fades.joinIntoString (" ") << ")";
        }
        lines.add (line);
    }
    juce::StringArray selected;
    for (const auto& id : project.uiState.selectedClipIds)
        selected.add (clipName (id));
    lines.add ("sel " + selected.joinIntoString (","));
    if (project.renderRange.has_value())
        lines.add ("loop " + px (project.renderRange->startFrame) + "-" + px (project.renderRange->endFrame) +
                   (project.loopEnabled() ? " on" : " off"));
    lines.add ("at " + px (playhead));
    return lines;
}

/** The base description with the lines that start like a changed line replaced by it. */
juce::StringArray expectedAfter (juce::StringArray lines, const juce::StringArray& changes)
{
    for (const auto& change : changes)
    {
        const auto head = change.upToFirstOccurrenceOf (":", true, false).upToFirstOccurrenceOf (" ", true, false);
        auto replaced = false;
        for (auto& line : lines)
            if (line.startsWith (head))
            {
                line = change;
                replaced = true;
            }
        if (!replaced)
            lines.insert (lines.size() - 1, change);
    }
    return lines;
}

juce::StringArray ids (std::initializer_list<int> numbers)
{
    juce::StringArray result;
    for (const auto n : numbers)
        result.add (tktest::fixedId (n));
    return result;
}
} // namespace

TEST (LabTimelineGestures, EachGestureToTheProjectItMakes)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<float>> points; // press, drag steps, release at the last
        Keys keys;
        std::initializer_list<int> selectedBefore;
        const char* edit; // the one edit asked for: the operation, or the model's refusal; empty for none
        juce::StringArray changes;
    };
    const auto coverRefusal = "That would cover a whole clip on this track. Only partial overlaps crossfade.";
    const auto crossfadeFade = "That fade is a crossfade: change its length by moving the clips or their edges, or "
                               "drag its diamond.";
    const Case cases[] = {
        {"a click on a clip selects it", {{500, lane0}}, none, {}, "", {"sel 1"}},
        {"a drag of 2 px is a click", {{500, lane0}, {502, lane0}}, none, {}, "", {"sel 1"}},
        {"a body drag moves the clip",
         {{500, lane0}, {520, lane0}, {550, lane0}},
         none,
         {},
         "moveClip",
         {"T1: 1@450-650 2@800-1000", "sel 1"}},
        {"a move onto a free spot of another lane changes the track",
         {{500, lane0}, {600, lane2}},
         none,
         {},
         "moveClip",
         {"T1: 2@800-1000", "T3: 5@400-500 1@500-700 6@700-800", "sel 1"}},
        {"a partial overlap crossfades",
         {{500, lane0}, {650, lane2}},
         none,
         {},
         "moveClip",
         {"T1: 2@800-1000", "T3: 5@400-500 1@550-750(out 50) 6@700-800(in 50)", "sel 1"}},
        {"a move that covers a whole clip is refused", {{500, lane0}, {500, lane2}}, none, {}, coverRefusal, {"sel 1"}},
        {"a move that would overlap three clips is refused",
         {{450, lane2}, {650, lane1}},
         none,
         {},
         "Three clips would overlap at once on this track.",
         {"sel 5"}},
        {"a moved clip stays on the last lane when dragged below it",
         {{850, lane0}, {1010, 390}},
         none,
         {},
         "moveClip",
         {"T1: 1@400-600", "T3: 5@400-500 6@700-800 2@960-1160", "sel 2"}},
        {"Alt-drag duplicates onto the lane under the pointer",
         {{900, lane0}, {900, lane2}},
         alt,
         {},
         "duplicate",
         {"T3: 5@400-500 6@700-800 +@800-1000", "sel 2"}},
        {"grabbing one clip of a selection moves them all",
         {{500, lane0}, {530, lane0}},
         none,
         {1, 5},
         "moveClips",
         {"T1: 1@430-630 2@800-1000", "T3: 5@430-530 6@700-800", "sel 1,5"}},
        {"Ctrl-click adds a clip and never drags", {{500, lane0}, {560, lane0}}, ctrl, {}, "", {"sel 1"}},
        {"Ctrl-click on a selected clip drops it", {{500, lane0}, {560, lane0}}, ctrl, {1, 5}, "", {"sel 5"}},
        {"Shift-click adds to the selection", {{450, lane2}}, shift, {1}, "", {"sel 1,5"}},
        {"a marquee selects every clip it touches, also live",
         {{1100, 100}, {1050, 200}, {880, 200}},
         none,
         {6},
         "",
         {"sel 2,4"}},
        {"a Shift marquee keeps the selection", {{1100, 100}, {880, 130}}, shift, {6}, "", {"sel 6,2"}},
        {"a click on empty lane space clears the selection and seeks",
         {{1100, lane0}},
         none,
         {1},
         "",
         {"sel ", "at 1100"}},
        {"a Shift-click there keeps the selection and still seeks",
         {{1100, lane0}},
         shift,
         {1},
         "",
         {"sel 1", "at 1100"}},
        {"the ruler seeks and scrubs", {{500, 70}, {650, 70}}, none, {}, "", {"at 650"}},
        {"the start edge trims into the source and stops where it begins",
         {{400, lane0}, {380, lane0}, {300, lane0}},
         none,
         {},
         "trimStart",
         {"T1: 1@380-600 2@800-1000", "sel 1"}},
        {"a start trim never leaves fewer than 16 frames",
         {{400, lane0}, {700, lane0}},
         none,
         {},
         "trimStart",
         {"T1: 1@599.96-600 2@800-1000", "sel 1"}},
        {"the end edge trims out into the source",
         {{600, lane0}, {650, lane0}},
         none,
         {},
         "trimEnd",
         {"T1: 1@400-650 2@800-1000", "sel 1"}},
        {"an end trim may run into the next clip, up to one frame before its end",
         {{600, lane0}, {1200, lane0}},
         none,
         {},
         "trimEnd",
         {"T1: 1@400-1000.00(out 200) 2@800-1000(in 200)", "sel 1"}},
        {"the fade-in handle",
         {{400, fadeRow0}, {450, fadeRow0}},
         none,
         {},
         "setFades",
         {"T1: 1@400-600(in 50) 2@800-1000", "sel 1"}},
        {"a fade-out stops at the clip's start",
         {{1000, fadeRow0}, {900, fadeRow0}, {700, fadeRow0}},
         none,
         {},
         "setFades",
         {"T1: 1@400-600 2@800-1000(out 200)", "sel 2"}},
        {"a fade over a crossfade side is refused",
         {{652, fadeRow1}, {700, fadeRow1}},
         none,
         {},
         crossfadeFade,
         {"sel 4"}},
        {"the diamond moves the crossfade and keeps its length",
         {{635, 202}, {645, 202}},
         none,
         {},
         "moveCrossfade",
         {"T2: 3@450-660(out 30) 4@630-900(in 30)"}},
        {"the stretch handle stretches the clip with its pitch",
         {{594, 140}, {694, 140}},
         none,
         {},
         "stretch",
         {"T1: 1@400-700 2@800-1000", "sel 1"}},
        {"a stretch stops at 200 % of the clip's own length",
         {{594, 140}, {1300, 140}},
         none,
         {},
         "stretch",
         {"T1: 1@400-800 2@800-1000", "sel 1"}},
        {"the loop strip draws a loop range",
         {{700, 42}, {600, 42}, {500, 42}},
         none,
         {},
         "loopRange",
         {"loop 500-700 on"}},
        {"a click on the loop strip seeks", {{700, 42}, {701, 42}}, none, {}, "", {"at 701"}},
        {"Alt-click splits the clip at the pointer",
         {{900, lane0}},
         alt,
         {},
         "split",
         {"T1: 1@400-600 2@800-900 +@900-1000", "sel 2"}},
        {"the S button solos", {{80, 134}}, none, {}, "solo", {"T1: solo 1@400-600 2@800-1000"}},
        {"the M button mutes", {{108, 134}}, none, {}, "mute", {"T1: mute 1@400-600 2@800-1000"}},
        {"the gain slider commits once at the release",
         {{217, 134}, {240, 134}, {268, 134}},
         none,
         {},
         "trackGain",
         {"T1: gain 6.0 1@400-600 2@800-1000"}},
    };

    const auto base = describe (gestureProject(), 0);
    for (const auto& c : cases)
    {
        auto project = gestureProject();
        project.uiState.selectedClipIds = ids (c.selectedBefore);
        TimelineRig rig (std::move (project));
        tktest::dragThrough (rig.timeline(), c.points, c.keys);

        const auto edits = rig.takeEdits();
        EXPECT_EQ (edits.joinIntoString ("\n"), juce::String (c.edit)) << c.what;
        EXPECT_EQ (describe (rig.project, rig.playhead).joinIntoString ("\n"),
                   expectedAfter (base, c.changes).joinIntoString ("\n"))
            << c.what;
        EXPECT_EQ (rig.timeline().currentDrag().kind, (int) hitNone) << c.what;
    }
}

TEST (LabTimelineGestures, PreviewsAndOverlayTextsWhileDragging)
{
    TimelineRig rig (gestureProject());
    auto& timeline = rig.timeline();

    // Clip 5 over the crossfade of track 2: three clips at once.
    tktest::pointerDown (timeline, {450, lane2});
    tktest::pointerDrag (timeline, {650, lane1});
    EXPECT_TRUE (timeline.currentDrag().overlaps);
    EXPECT_EQ (timeline.currentDrag().label, "0:02.300  (+2.000 s)  OVERLAPS: RELEASE TO CHOOSE");
    tktest::pointerDrag (timeline, {680, lane2}); // clip 5 over clip 6 in part: it will crossfade
    EXPECT_FALSE (timeline.currentDrag().overlaps);
    EXPECT_EQ (timeline.currentDrag().label, "CROSSFADE  0:02.600  (+2.300 s)");
    tktest::pointerDrag (timeline, {690, lane2}, alt);
    EXPECT_EQ (timeline.currentDrag().label, "DUPLICATE  0:02.700  (+2.400 s)  OVERLAPS: NEW TRACKS WHERE TAKEN");
    timeline.modifierKeysChanged ({}); // Alt let go without moving: a move again
    EXPECT_FALSE (timeline.currentDrag().duplicate);
    tktest::pointerUp (timeline, {690, lane2});
    EXPECT_EQ (rig.takeEdits().joinIntoString ("|"), "moveClip");

    // A group of three shows its count.
    rig.project = gestureProject();
    rig.project.uiState.selectedClipIds = ids ({1, 2, 5});
    tktest::pointerDown (timeline, {500, lane0});
    tktest::pointerDrag (timeline, {510, lane0});
    EXPECT_TRUE (timeline.currentDrag().label.endsWith ("  3 CLIPS")) << timeline.currentDrag().label;
    tktest::pointerUp (timeline, {510, lane0});
    EXPECT_EQ (rig.takeEdits().joinIntoString ("|"), "moveClips");

    // Handles tell the new edge or fade.
    rig.project = gestureProject();
    tktest::pointerDown (timeline, {600, lane0});
    tktest::pointerDrag (timeline, {650, lane0});
    EXPECT_EQ (timeline.currentDrag().label, "END 0:02.800  (+0.500 s)");
    EXPECT_TRUE (timeline.cancelDrag()); // Esc: nothing is committed
    tktest::pointerUp (timeline, {650, lane0});
    EXPECT_TRUE (rig.takeEdits().isEmpty());
    EXPECT_EQ (rig.project.tracks[0].clips[0].endFrame(), frameAtPixel (600));
    EXPECT_FALSE (timeline.cancelDrag());

    tktest::pointerDown (timeline, {400, fadeRow0});
    tktest::pointerDrag (timeline, {444.1f, fadeRow0});
    EXPECT_EQ (timeline.currentDrag().label, "FADE IN 441.0 ms");
    tktest::pointerDrag (timeline, {2000, fadeRow0});
    EXPECT_EQ (timeline.currentDrag().previewFadeIn, rig.project.tracks[0].clips[0].timelineDurationFrames);
    tktest::pointerDrag (timeline, {300, fadeRow0});
    tktest::pointerUp (timeline, {300, fadeRow0});
    EXPECT_EQ (rig.project.tracks[0].clips[0].fadeInFrames, 0); // dragged left of the clip: no fade

    tktest::pointerDown (timeline, {594, 140});
    tktest::pointerDrag (timeline, {694, 140});
    EXPECT_EQ (timeline.currentDrag().label, "STRETCH 150.0%  0:03.000  PITCH KEPT");
    tktest::pointerUp (timeline, {694, 140});
}

TEST (LabTimelineGestures, SnappingAtEveryGridSetting)
{
    // One clip alone on its track, the playhead far away: only the grid and zero attract a move's start.
    auto project = makeProject ({makeTrack (0x101, {clipBetween (1, 400, 500)}), makeTrack (0x102)});
    project.tempoBpm = 120.0;
    const auto tempo = *project.tempoGrid();

    for (const auto& item : gridResolutionItems())
    {
        TimelineRig rig (project);
        rig.playhead = frameAtPixel (1350);
        auto& timeline = rig.timeline();
        timeline.snapping.snapEnabled = true;
        timeline.snapping.applyGridResolution (item.value, project.tempoGrid());

        // The start would land 237 px right of where it was, between grid lines at every setting.
        const auto requested = frameAtPixel (637);
        const auto expected = snapFrameToGrid (tempo, 44100, requested, gridStepWholeNotes (item.value, tempo));
        tktest::pointerDown (timeline, {450, lane0});
        tktest::pointerDrag (timeline, {687, lane0});
        EXPECT_TRUE (timeline.currentDrag().label.endsWith (juce::String ("  SNAP ") + item.value))
            << item.value << ": " << timeline.currentDrag().label;
        tktest::pointerUp (timeline, {687, lane0});
        EXPECT_EQ (rig.project.tracks[0].clips[0].timelineStartFrame, expected) << item.value;

        // Shift bypasses snapping for the step.
        rig.project = project;
        tktest::dragThrough (timeline, {{450, lane0}, {687, lane0}}, shift);
        EXPECT_EQ (rig.project.tracks[0].clips[0].timelineStartFrame, requested) << item.value;

        // The end of a trim snaps the same way, the clip's own edges aside.
        rig.project = project;
        tktest::dragThrough (timeline, {{500, lane0}, {737, lane0}});
        EXPECT_EQ (rig.project.tracks[0].clips[0].endFrame(),
                   snapFrameToGrid (tempo, 44100, frameAtPixel (737), gridStepWholeNotes (item.value, tempo)))
            << item.value;
    }

    // A clip edge within 8 px beats the grid; a moved clip's end snaps to edges too, never to the grid.
    project.tracks[1].clips.push_back (clipBetween (2, 640, 1000));
    TimelineRig rig (project);
    auto& timeline = rig.timeline();
    timeline.snapping.snapEnabled = true;
    timeline.snapping.applyGridResolution ("BAR", project.tempoGrid());
    tktest::pointerDown (timeline, {450, lane0});
    tktest::pointerDrag (timeline, {687, lane0});
    EXPECT_TRUE (timeline.currentDrag().label.endsWith ("  SNAP CLIP EDGE")) << timeline.currentDrag().label;
    tktest::pointerUp (timeline, {687, lane0});
    EXPECT_EQ (rig.project.tracks[0].clips[0].timelineStartFrame, frameAtPixel (640));

    rig.project = project;
    tktest::dragThrough (timeline, {{450, lane0}, {585, lane0}}); // the end lands 5 px from the edge at 640
    EXPECT_EQ (rig.project.tracks[0].clips[0].endFrame(), frameAtPixel (640));
}

TEST (LabTimelineGestures, WheelZoomKeepsTheFrameUnderThePointer)
{
    std::vector<Track> tracks;
    for (int i = 1; i <= 10; ++i)
        tracks.push_back (makeTrack (0x100 + i, {clipBetween (i, 400, 900)}));
    TimelineRig rig (makeProject (tracks));
    auto& timeline = rig.timeline();
    timeline.view.viewStartFrame = 441000;

    for (const auto x : {800.0f, 371.0f, 1300.0f})
        for (const auto delta : {0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f, -0.5f})
        {
            const auto before = timeline.view.xToFrame (x);
            const auto changes = rig.zoomChanges;
            tktest::wheelAt (timeline, {x, 200}, 0.0f, delta, ctrl);
            const auto framesPerPixel = 44100.0 / timeline.view.pixelsPerSecond;
            EXPECT_NEAR ((double) timeline.view.xToFrame (x), (double) before, framesPerPixel + 1.0) << x;
            EXPECT_EQ (rig.zoomChanges, changes + 1);
            EXPECT_EQ (timeline.view.scrollY, 0.0f); // Ctrl+wheel never scrolls
        }

    // Shift turns the vertical delta sideways; a plain wheel scrolls the lanes.
    timeline.view.pixelsPerSecond = 100.0;
    const auto left = timeline.view.viewStartFrame;
    tktest::wheelAt (timeline, {800, 200}, 0.0f, -0.25f, shift);
    EXPECT_EQ (timeline.view.viewStartFrame, left + 44100);
    tktest::wheelAt (timeline, {800, 200}, 0.0f, -0.25f);
    EXPECT_EQ (timeline.view.scrollY, 55.0f);
    tktest::wheelAt (timeline, {800, 200}, 0.0f, 5.0f);
    EXPECT_EQ (timeline.view.scrollY, 0.0f);
}

TEST (LabTimelineGestures, MenusHeaderButtonsAndTheLoopSwitch)
{
    auto project = gestureProject();
    project.renderRange = RenderRange{frameAtPixel (500), frameAtPixel (700)};
    TimelineRig rig (project);
    auto& timeline = rig.timeline();
    const auto right = Keys (Keys::rightButtonModifier);
    const auto& t1 = tktest::fixedId (0x101);

    // Right-clicks: inside a crossfade's overlap the crossfade menu, on a clip its menu (selecting it first).
    tktest::dragThrough (timeline, {{640, lane1}}, right);
    tktest::dragThrough (timeline, {{500, lane0}}, right);
    tktest::dragThrough (timeline, {{1200, lane0}}, right);
    EXPECT_EQ (rig.events.joinIntoString ("|"), "crossfadeMenu " + tktest::fixedId (3) + " " + tktest::fixedId (4) +
                                                    "|clipMenu " + tktest::fixedId (1) + "|clipMenu ");
    EXPECT_EQ (rig.project.uiState.selectedClipIds, ids ({1}));

    // The header: the FX badge opens the channel, the chevron the track menu, the grip drags the stem.
    rig.events.clear();
    tktest::dragThrough (timeline, {{290, 96}});
    tktest::dragThrough (timeline, {{299, 130}});
    tktest::dragThrough (timeline, {{25, 115}, {30, 117}, {45, 120}});
    tktest::dragThrough (timeline, {{150, 100}, {170, 100}});
    EXPECT_EQ (rig.events.joinIntoString ("|"), "selectTrack " + t1 + "|openChannel " + t1 + "|trackMenu " + t1 +
                                                    "|selectTrack " + t1 + "|stemDrag " + t1 + "|selectTrack " + t1);

    // BARS without a tempo asks for the mode; a double click inside the loop range switches looping.
    tktest::dragThrough (timeline, {{100, 60}});
    EXPECT_TRUE (timeline.barsRuler);
    tktest::dragThrough (timeline, {{600, 42}});
    tktest::dragThrough (timeline, {{600, 42}});
    EXPECT_EQ (rig.takeEdits().joinIntoString ("|"), "toggleLoop");
    EXPECT_TRUE (rig.project.loopEnabled());
    EXPECT_EQ (rig.project.renderRange->startFrame, frameAtPixel (500));

    // Dragging the range's start handle keeps its end; its body moves it whole.
    juce::Thread::sleep (500);
    tktest::dragThrough (timeline, {{500, 42}, {450, 42}});
    tktest::dragThrough (timeline, {{600, 42}, {650, 42}});
    EXPECT_EQ (rig.takeEdits().joinIntoString ("|"), "loopRange|loopRange");
    EXPECT_EQ (rig.project.renderRange->startFrame, frameAtPixel (500));
    EXPECT_EQ (rig.project.renderRange->endFrame, frameAtPixel (750));
}

TEST (LabTimelineGestures, CursorsFollowTheZoneAndAlt)
{
    TimelineRig rig (gestureProject());
    auto& timeline = rig.timeline();
    const struct
    {
        juce::Point<float> at;
        Keys keys;
        juce::MouseCursor::StandardCursorType cursor;
    } cases[] = {
        {{400, lane0}, none, juce::MouseCursor::LeftRightResizeCursor},
        {{500, lane0}, none, juce::MouseCursor::DraggingHandCursor},
        {{400, fadeRow0}, none, juce::MouseCursor::CrosshairCursor},
        {{594, 140}, none, juce::MouseCursor::BottomRightCornerResizeCursor},
        {{635, 202}, none, juce::MouseCursor::LeftRightResizeCursor},
        {{80, 134}, none, juce::MouseCursor::PointingHandCursor},
        {{1100, 42}, none, juce::MouseCursor::IBeamCursor},
        {{1100, lane0}, none, juce::MouseCursor::NormalCursor},
    };
    for (const auto& c : cases)
    {
        tktest::pointerMove (timeline, c.at, c.keys);
        EXPECT_TRUE (timeline.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.at.toString();
    }

    // Alt over a clip body shows the scissors: a cursor of its own.
    tktest::pointerMove (timeline, {500, lane0}, alt);
    EXPECT_FALSE (timeline.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_FALSE (timeline.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
