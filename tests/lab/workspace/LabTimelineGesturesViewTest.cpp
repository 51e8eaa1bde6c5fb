// The timeline's pointer gestures and handle drags through real mouse events into the LAB workspace's own
// timeline and the callbacks the workspace connects to it: each from a table of points and modifiers to the
// project, playhead and screen the workspace makes of it, the undo steps it records and what it says of a refusal.
#include "LabTimelineRig.h"

#include "lab/model/TempoGrid.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/ZoomSliderMapping.h"
#include "lab/workspace/timeline/GridResolution.h"

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::frameAtPixel;
using tktest::makeProject;
using tktest::makeTrack;

namespace
{
using Keys = juce::ModifierKeys;
const Keys none, shift (Keys::shiftModifier), ctrl (Keys::commandModifier), alt (Keys::altModifier);

/** Lane centres and the fade handles' row of the fixture view; the workspace shows its timeline at that scale on
    the reference grid. */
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

class LabTimelineGestures : public tktest::TimelineWorkspaceTest
{
protected:
    juce::StringArray described() { return describe (lab().getProject(), lab().playheadFrame()); }
};
} // namespace

TEST_F (LabTimelineGestures, EachGestureToTheProjectItMakes)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<float>> points; // press, drag steps, release at the last
        Keys keys;
        std::initializer_list<int> selectedBefore;
        int steps;        // undo steps recorded
        const char* said; // the heading of the choice menu offered ("menu: ..."), or the warning shown; else empty
        juce::StringArray changes;
    };
    const auto coverChoice = "menu: THAT WOULD COVER A WHOLE CLIP ON THIS TRACK";
    const auto crossfadeFade = "That fade is a crossfade: change its length by moving the clips or their edges, or "
                               "drag its diamond.";
    const Case cases[] = {
        {"a click on a clip selects it", {{500, lane0}}, none, {}, 0, "", {"sel 1"}},
        {"a drag of 2 px is a click", {{500, lane0}, {502, lane0}}, none, {}, 0, "", {"sel 1"}},
        {"a body drag moves the clip",
         {{500, lane0}, {520, lane0}, {550, lane0}},
         none,
         {},
         1,
         "",
         {"T1: 1@450-650 2@800-1000", "sel 1"}},
        {"a move onto a free spot of another lane changes the track",
         {{500, lane0}, {600, lane2}},
         none,
         {},
         1,
         "",
         {"T1: 2@800-1000", "T3: 5@400-500 1@500-700 6@700-800", "sel 1"}},
        {"a partial overlap crossfades",
         {{500, lane0}, {650, lane2}},
         none,
         {},
         1,
         "",
         {"T1: 2@800-1000", "T3: 5@400-500 1@550-750(out 50) 6@700-800(in 50)", "sel 1"}},
        {"a move that covers a whole clip offers the choice",
         {{500, lane0}, {500, lane2}},
         none,
         {},
         0,
         coverChoice,
         {"sel 1"}},
        {"a move that would overlap three clips offers the choice",
         {{450, lane2}, {650, lane1}},
         none,
         {},
         0,
         "menu: THREE CLIPS WOULD OVERLAP AT ONCE ON THIS TRACK",
         {"sel 5"}},
        {"a moved clip stays on the last lane when dragged below it",
         {{850, lane0}, {1010, 390}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-600", "T3: 5@400-500 6@700-800 2@960-1160", "sel 2"}},
        {"Alt-drag duplicates onto the lane under the pointer and selects the copy",
         {{900, lane0}, {900, lane2}},
         alt,
         {},
         1,
         "",
         {"T3: 5@400-500 6@700-800 +@800-1000", "sel +"}},
        {"grabbing one clip of a selection moves them all",
         {{500, lane0}, {530, lane0}},
         none,
         {1, 5},
         1,
         "",
         {"T1: 1@430-630 2@800-1000", "T3: 5@430-530 6@700-800", "sel 1,5"}},
        {"Ctrl-click adds a clip and never drags", {{500, lane0}, {560, lane0}}, ctrl, {}, 0, "", {"sel 1"}},
        {"Ctrl-click on a selected clip drops it", {{500, lane0}, {560, lane0}}, ctrl, {1, 5}, 0, "", {"sel 5"}},
        {"Shift-click adds to the selection", {{450, lane2}}, shift, {1}, 0, "", {"sel 1,5"}},
        {"a marquee selects every clip it touches, also live",
         {{1100, 100}, {1050, 200}, {880, 200}},
         none,
         {6},
         0,
         "",
         {"sel 2,4"}},
        {"a Shift marquee keeps the selection", {{1100, 100}, {880, 130}}, shift, {6}, 0, "", {"sel 6,2"}},
        {"a click on empty lane space clears the selection and seeks",
         {{1100, lane0}},
         none,
         {1},
         0,
         "",
         {"sel ", "at 1100"}},
        {"a Shift-click there keeps the selection and still seeks",
         {{1100, lane0}},
         shift,
         {1},
         0,
         "",
         {"sel 1", "at 1100"}},
        {"the ruler seeks and scrubs", {{500, 70}, {650, 70}}, none, {}, 0, "", {"at 650"}},
        {"the start edge trims into the source and stops where it begins",
         {{400, lane0}, {380, lane0}, {300, lane0}},
         none,
         {},
         1,
         "",
         {"T1: 1@380-600 2@800-1000", "sel 1"}},
        {"a start trim never leaves fewer than 16 frames",
         {{400, lane0}, {700, lane0}},
         none,
         {},
         1,
         "",
         {"T1: 1@599.96-600 2@800-1000", "sel 1"}},
        {"the end edge trims out into the source",
         {{600, lane0}, {650, lane0}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-650 2@800-1000", "sel 1"}},
        {"an end trim may run into the next clip, up to one frame before its end",
         {{600, lane0}, {1200, lane0}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-1000.00(out 200) 2@800-1000(in 200)", "sel 1"}},
        {"the fade-in handle",
         {{400, fadeRow0}, {450, fadeRow0}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-600(in 50) 2@800-1000", "sel 1"}},
        {"a fade-out stops at the clip's start",
         {{1000, fadeRow0}, {900, fadeRow0}, {700, fadeRow0}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-600 2@800-1000(out 200)", "sel 2"}},
        {"a fade over a crossfade side is refused",
         {{652, fadeRow1}, {700, fadeRow1}},
         none,
         {},
         0,
         crossfadeFade,
         {"sel 4"}},
        {"the diamond moves the crossfade and keeps its length",
         {{635, 202}, {645, 202}},
         none,
         {},
         1,
         "",
         {"T2: 3@450-660(out 30) 4@630-900(in 30)"}},
        {"the stretch handle stretches the clip with its pitch",
         {{594, 140}, {694, 140}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-700 2@800-1000", "sel 1"}},
        {"a stretch stops at 200 % of the clip's own length",
         {{594, 140}, {1300, 140}},
         none,
         {},
         1,
         "",
         {"T1: 1@400-800 2@800-1000", "sel 1"}},
        {"the loop strip draws a loop range and switches the loop on",
         {{700, 42}, {600, 42}, {500, 42}},
         none,
         {},
         1,
         "",
         {"loop 500-700 on"}},
        {"a click on the loop strip seeks", {{700, 42}, {701, 42}}, none, {}, 0, "", {"at 701"}},
        {"Alt-click splits the clip at the pointer and selects the right part",
         {{900, lane0}},
         alt,
         {},
         1,
         "",
         {"T1: 1@400-600 2@800-900 +@900-1000", "sel +"}},
        {"the S button solos", {{80, 134}}, none, {}, 1, "", {"T1: solo 1@400-600 2@800-1000"}},
        {"the M button mutes", {{108, 134}}, none, {}, 1, "", {"T1: mute 1@400-600 2@800-1000"}},
        {"the gain slider records one step at the release",
         {{217, 134}, {240, 134}, {268, 134}},
         none,
         {},
         1,
         "",
         {"T1: gain 6.0 1@400-600 2@800-1000"}},
    };

    const auto base = describe (gestureProject(), 0);
    for (const auto& c : cases)
    {
        auto project = gestureProject();
        project.uiState.selectedClipIds = ids (c.selectedBefore);
        open (project);
        tktest::dragThrough (timeline(), c.points, c.keys);
        lab().waitForJobs (30000);

        EXPECT_EQ (answer (c.said), juce::String (c.said)) << c.what;
        EXPECT_EQ (stepsSinceInstall(), c.steps) << c.what;
        EXPECT_EQ (described().joinIntoString ("\n"), expectedAfter (base, c.changes).joinIntoString ("\n")) << c.what;
        EXPECT_EQ (timeline().currentDrag().kind, (int) hitNone) << c.what;
    }
}

TEST_F (LabTimelineGestures, PreviewsAndOverlayTextsWhileDragging)
{
    open (gestureProject());

    // Clip 5 over the crossfade of track 2: three clips at once.
    tktest::pointerDown (timeline(), {450, lane2});
    tktest::pointerDrag (timeline(), {650, lane1});
    EXPECT_TRUE (timeline().currentDrag().overlaps);
    EXPECT_EQ (timeline().currentDrag().label, "0:02.300  (+2.000 s)  OVERLAPS: RELEASE TO CHOOSE");
    tktest::pointerDrag (timeline(), {680, lane2}); // clip 5 over clip 6 in part: it will crossfade
    EXPECT_FALSE (timeline().currentDrag().overlaps);
    EXPECT_EQ (timeline().currentDrag().label, "CROSSFADE  0:02.600  (+2.300 s)");
    tktest::pointerDrag (timeline(), {690, lane2}, alt);
    EXPECT_EQ (timeline().currentDrag().label, "DUPLICATE  0:02.700  (+2.400 s)  OVERLAPS: NEW TRACKS WHERE TAKEN");
    timeline().modifierKeysChanged ({}); // Alt let go without moving: a move again
    EXPECT_FALSE (timeline().currentDrag().duplicate);
    tktest::pointerUp (timeline(), {690, lane2});
    EXPECT_EQ (stepsSinceInstall(), 1);
    EXPECT_EQ (lab().getProject().tracks[2].clips.size(), 2u) << "moved, not duplicated";
    EXPECT_TRUE (lab().getStatusText().startsWith ("Crossfade")) << lab().getStatusText();

    // A group of three shows its count.
    auto three = gestureProject();
    three.uiState.selectedClipIds = ids ({1, 2, 5});
    install (three);
    tktest::pointerDown (timeline(), {500, lane0});
    tktest::pointerDrag (timeline(), {510, lane0});
    EXPECT_TRUE (timeline().currentDrag().label.endsWith ("  3 CLIPS")) << timeline().currentDrag().label;
    tktest::pointerUp (timeline(), {510, lane0});
    EXPECT_EQ (stepsSinceInstall(), 1);

    // Handles tell the new edge or fade.
    install (gestureProject());
    tktest::pointerDown (timeline(), {600, lane0});
    tktest::pointerDrag (timeline(), {650, lane0});
    EXPECT_EQ (timeline().currentDrag().label, "END 0:02.800  (+0.500 s)");
    EXPECT_TRUE (tktest::pressKeyOn (timeline(), juce::KeyPress (juce::KeyPress::escapeKey))) << "Esc cancels";
    tktest::pointerUp (timeline(), {650, lane0});
    EXPECT_EQ (stepsSinceInstall(), 0) << "nothing is committed";
    EXPECT_EQ (lab().getProject().tracks[0].clips[0].endFrame(), frameAtPixel (600));
    EXPECT_FALSE (tktest::pressKeyOn (timeline(), juce::KeyPress (juce::KeyPress::escapeKey)))
        << "no drag left to cancel";

    tktest::pointerDown (timeline(), {400, fadeRow0});
    tktest::pointerDrag (timeline(), {444.1f, fadeRow0});
    EXPECT_EQ (timeline().currentDrag().label, "FADE IN 441.0 ms");
    tktest::pointerDrag (timeline(), {2000, fadeRow0});
    EXPECT_EQ (timeline().currentDrag().previewFadeIn, lab().getProject().tracks[0].clips[0].timelineDurationFrames);
    tktest::pointerDrag (timeline(), {300, fadeRow0});
    tktest::pointerUp (timeline(), {300, fadeRow0});
    EXPECT_EQ (lab().getProject().tracks[0].clips[0].fadeInFrames, 0); // dragged left of the clip: no fade

    tktest::pointerDown (timeline(), {594, 140});
    tktest::pointerDrag (timeline(), {694, 140});
    EXPECT_EQ (timeline().currentDrag().label, "STRETCH 150.0%  0:03.000  PITCH KEPT");
    tktest::pointerUp (timeline(), {694, 140});
    EXPECT_TRUE (lab().getStatusText().startsWith ("Stretched to 150.0 %")) << lab().getStatusText();
}

TEST_F (LabTimelineGestures, SnappingAtEveryGridSetting)
{
    // One clip alone on its track, the playhead far away: only the grid and zero attract a move's start.
    auto project = makeProject ({makeTrack (0x101, {clipBetween (1, 400, 500)}), makeTrack (0x102)});
    project.tempoBpm = 120.0;
    const auto tempo = *project.tempoGrid();
    open (project);
    tktest::click (*tktest::findButton (lab(), "SNAP v"));
    ASSERT_TRUE (timeline().snapping.snapEnabled);
    const auto& start = [this] { return lab().getProject().tracks[0].clips[0].timelineStartFrame; };
    const auto& end = [this] { return lab().getProject().tracks[0].clips[0].endFrame(); };

    for (const auto& item : gridResolutionItems())
    {
        const auto reset = [&]
        {
            install (project);
            lab().setGridResolution (item.value);
            lab().getEngine().getClock().seek (frameAtPixel (1350));
        };
        reset();

        // The start would land 237 px right of where it was, between grid lines at every setting.
        const auto requested = frameAtPixel (637);
        const auto expected = snapFrameToGrid (tempo, 44100, requested, gridStepWholeNotes (item.value, tempo));
        tktest::pointerDown (timeline(), {450, lane0});
        tktest::pointerDrag (timeline(), {687, lane0});
        EXPECT_TRUE (timeline().currentDrag().label.endsWith (juce::String ("  SNAP ") + item.value))
            << item.value << ": " << timeline().currentDrag().label;
        tktest::pointerUp (timeline(), {687, lane0});
        EXPECT_EQ (start(), expected) << item.value;

        // Shift bypasses snapping for the step.
        reset();
        tktest::dragThrough (timeline(), {{450, lane0}, {687, lane0}}, shift);
        EXPECT_EQ (start(), requested) << item.value;

        // The end of a trim snaps the same way, the clip's own edges aside.
        reset();
        tktest::dragThrough (timeline(), {{500, lane0}, {737, lane0}});
        EXPECT_EQ (end(), snapFrameToGrid (tempo, 44100, frameAtPixel (737), gridStepWholeNotes (item.value, tempo)))
            << item.value;
    }

    // A clip edge within 8 px beats the grid; a moved clip's end snaps to edges too, never to the grid.
    project.tracks[1].clips.push_back (clipBetween (2, 640, 1000));
    install (project);
    lab().setGridResolution ("BAR");
    tktest::pointerDown (timeline(), {450, lane0});
    tktest::pointerDrag (timeline(), {687, lane0});
    EXPECT_TRUE (timeline().currentDrag().label.endsWith ("  SNAP CLIP EDGE")) << timeline().currentDrag().label;
    tktest::pointerUp (timeline(), {687, lane0});
    EXPECT_EQ (start(), frameAtPixel (640));

    install (project);
    lab().setGridResolution ("BAR");
    tktest::dragThrough (timeline(), {{450, lane0}, {585, lane0}}); // the end lands 5 px from the edge at 640
    EXPECT_EQ (end(), frameAtPixel (640));
}

TEST_F (LabTimelineGestures, WheelZoomKeepsTheFrameUnderThePointerAndMovesTheZoomSlider)
{
    std::vector<Track> tracks;
    for (int i = 1; i <= 10; ++i)
        tracks.push_back (makeTrack (0x100 + i, {clipBetween (i, 400, 900)}));
    open (makeProject (tracks));
    auto& view = timeline().view;
    view.viewStartFrame = 441000;
    auto* zoom = dynamic_cast<juce::Slider*> (tktest::findTitled (lab(), "Timeline zoom"));
    ASSERT_NE (zoom, nullptr);

    for (const auto x : {800.0f, 371.0f, 1300.0f})
        for (const auto delta : {0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f, -0.5f})
        {
            const auto before = view.xToFrame (x);
            const auto pps = view.pixelsPerSecond;
            tktest::wheelAt (timeline(), {x, 200}, 0.0f, delta, ctrl);
            const auto framesPerPixel = 44100.0 / view.pixelsPerSecond;
            EXPECT_NEAR ((double) view.xToFrame (x), (double) before, framesPerPixel + 1.0) << x;
            EXPECT_NE (view.pixelsPerSecond, pps) << x;
            EXPECT_NEAR (zoom->getValue(), sliderPositionForZoom (view.pixelsPerSecond), zoom->getInterval()) << x;
            EXPECT_EQ (view.scrollY, 0.0f); // Ctrl+wheel never scrolls
        }
    EXPECT_EQ (stepsSinceInstall(), 0) << "the view is no edit";

    // Shift turns the vertical delta sideways; a plain wheel scrolls the lanes.
    view.pixelsPerSecond = 100.0;
    const auto left = view.viewStartFrame;
    tktest::wheelAt (timeline(), {800, 200}, 0.0f, -0.25f, shift);
    EXPECT_EQ (view.viewStartFrame, left + 44100);
    tktest::wheelAt (timeline(), {800, 200}, 0.0f, -0.25f);
    EXPECT_EQ (view.scrollY, 55.0f);
    tktest::wheelAt (timeline(), {800, 200}, 0.0f, 5.0f);
    EXPECT_EQ (view.scrollY, 0.0f);
}

TEST_F (LabTimelineGestures, MenusHeaderButtonsAndTheLoopSwitch)
{
    auto project = gestureProject();
    project.renderRange = RenderRange{frameAtPixel (500), frameAtPixel (700)};
    open (project);
    const auto right = Keys (Keys::rightButtonModifier);
    const auto& t1 = tktest::fixedId (0x101);
    // A gesture that opens a menu, repeated while the menu closes before it is read (it closes whenever the program
    // is not in front on the display, as when the window that had the focus went).
    const auto menuShows = [] (const std::function<void()>& open, const char* item)
    { return !tktest::readMenu (open, {item})[0].endsWith (" [none]"); };
    const auto gesture = [this] (std::vector<juce::Point<float>> points, Keys keys = {})
    { return [this, points, keys] { tktest::dragThrough (timeline(), points, keys); }; };

    // Right-clicks: inside a crossfade's overlap the crossfade menu, on a clip its menu (selecting it first), on
    // empty lane space the timeline's menu.
    EXPECT_TRUE (menuShows (gesture ({{640, lane1}}, right), "Remove crossfade (cut at its centre)"));
    EXPECT_TRUE (menuShows (gesture ({{500, lane0}}, right), "Split at playhead"));
    EXPECT_EQ (lab().getProject().uiState.selectedClipIds, ids ({1}));
    EXPECT_TRUE (menuShows (gesture ({{1200, lane0}}, right), "Select all"));

    // The header: a click selects the track, the FX badge opens its Channel Settings, the chevron its track menu,
    // the grip drags its stem out (rendered first).
    tktest::dragThrough (timeline(), {{150, 100}, {170, 100}});
    EXPECT_EQ (lab().getSelectedTrackId(), t1);
    EXPECT_EQ (timeline().getSelectedTrackId(), t1);
    tktest::dragThrough (timeline(), {{290, 96}});
    EXPECT_TRUE (lab().getChannelSettings().isVisible());
    EXPECT_EQ (lab().getChannelSettings().getChannelId(), t1);
    lab().closeChannelSettings();
    EXPECT_TRUE (menuShows (gesture ({{299, 130}}), "Rename track..."));
    tktest::dragThrough (timeline(), {{25, 115}, {30, 117}, {45, 120}});
    EXPECT_TRUE (
        tktest::pumpUntil ([this] { return lab().getStatusText().startsWith ("The Track 257 stem is ready"); }))
        << lab().getStatusText();
    EXPECT_EQ (stepsSinceInstall(), 0);

    // BARS without a tempo is refused with a warning; a double click inside the loop range switches looping,
    // which is view state: no undo step.
    tktest::dragThrough (timeline(), {{100, 60}});
    EXPECT_FALSE (timeline().barsRuler);
    EXPECT_EQ (lab().getStatusText(), "Set a project tempo (next to the clock) to use the bars and beats ruler.");
    tktest::dragThrough (timeline(), {{600, 42}});
    tktest::dragThrough (timeline(), {{600, 42}});
    EXPECT_TRUE (lab().getProject().loopEnabled());
    EXPECT_TRUE (timeline().loopEnabled);
    EXPECT_TRUE (lab().getStatusText().startsWith ("Loop on")) << lab().getStatusText();
    EXPECT_EQ (stepsSinceInstall(), 0);
    EXPECT_EQ (lab().getProject().renderRange->startFrame, frameAtPixel (500));

    // Dragging the range's start handle keeps its end; its body moves it whole.
    tktest::dragThrough (timeline(), {{500, 42}, {450, 42}});
    tktest::dragThrough (timeline(), {{600, 42}, {650, 42}});
    EXPECT_EQ (stepsSinceInstall(), 2);
    EXPECT_EQ (lab().getProject().renderRange->startFrame, frameAtPixel (500));
    EXPECT_EQ (lab().getProject().renderRange->endFrame, frameAtPixel (750));
}

TEST_F (LabTimelineGestures, CursorsFollowTheZoneAndAlt)
{
    open (gestureProject());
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
        tktest::pointerMove (timeline(), c.at, c.keys);
        EXPECT_TRUE (timeline().getMouseCursor() == juce::MouseCursor (c.cursor)) << c.at.toString();
    }

    // Alt over a clip body shows the scissors: a cursor of its own.
    tktest::pointerMove (timeline(), {500, lane0}, alt);
    EXPECT_FALSE (timeline().getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_FALSE (timeline().getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
