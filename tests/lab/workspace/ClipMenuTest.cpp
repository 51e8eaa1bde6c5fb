/*
 * Builds the clip and timeline context menus for small projects and compares them as text.
 * clipMenuItems receives the project and a braced click: the clicked clip's id, empty for a bare
 * spot, and two flags, of which the first enables Paste here. What is selected comes from the
 * project's uiState, not from the click. menuText writes one line per item with its id in front,
 * [off] when disabled and [x] when ticked, and indents submenus by two spaces. allSelectedReversed
 * and pasteTargetAt are also called directly.
 */
#include "lab/workspace/menus/ClipMenu.h"
#include "MenuText.h"
#include "TimelineFixture.h"
#include "lab/model/ClipPitchTimeEdits.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::lines;
using tktest::menuText;

namespace
{
// Three clips on two tracks at 120 BPM 4/4; clip 1 is 88200 frames, one bar.
Project menuProject()
{
    // makeClip takes id, start frame and length. At 44100 frames a second a beat at 120 BPM is
    // 22050 frames, so four beats make 88200: clip 1 fills bar one, clip 2 its first half, clip 3
    // the first half of bar two.
    auto project = tktest::makeProject (
        {tktest::makeTrack (101, {tktest::makeClip (1, 0, 88200)}),
         tktest::makeTrack (102, {tktest::makeClip (2, 0, 44100), tktest::makeClip (3, 88200, 44100)})});
    project.tempoBpm = 120.0;
    project.uiState.selectedClipIds = {fixedId (1)};
    return project;
}

// Replaces the clip's processors as a whole, so settings from an earlier call do not survive. The
// result of findClip is dereferenced unchecked: clipId has to be in the project.
void setPitchTime (Project& project, int clipId, bool reverse, bool follow)
{
    PitchTimeSettings settings;
    settings.reverse = reverse;
    settings.followTempo = follow;
    // The source tempo equals menuProject's 120 BPM, so a following clip is already at the
    // project's speed.
    settings.sourceBpm = follow ? 120.0 : 0.0;
    project.findClip (fixedId (clipId))->processors = pitchTimeProcessors (settings);
}
} // namespace

TEST (ClipMenu, OneClipWithATempo)
{
    const auto project = menuProject();
    // The percentages are target length over clip length. For a clip of one bar, 1/2 bar is 50 %
    // and 2 bars 200 %, both still allowed, while 25 % and 400 % are out of range and disabled.
    EXPECT_EQ (menuText (clipMenuItems (project, {fixedId (1), false, false})),
               lines ({"# CLIP",
                       "1 Split at playhead",
                       "2 Duplicate",
                       "3 Copy",
                       "4 Cut",
                       "5 Paste here [off]",
                       "--",
                       "6 Pitch / Time...",
                       "> Fit to bars",
                       "  20 Nearest: 1 bar (100.0 %)",
                       "  --",
                       "  21 1/4 bar  (25.0 %, out of range) [off]",
                       "  22 1/2 bar  (50.0 %)",
                       "  23 1 bar  (100.0 %)",
                       "  24 2 bars  (200.0 %)",
                       "  25 4 bars  (400.0 %, out of range) [off]",
                       "  26 8 bars  (800.0 %, out of range) [off]",
                       "  27 16 bars  (1600.0 %, out of range) [off]",
                       "30 Follow tempo",
                       "31 Reverse",
                       "45 AI: Variation / Inpaint / Continue...",
                       "9 Set loop to selection",
                       "--",
                       "40 Bounce in place  (B)",
                       "41 Bounce in place, mute source tracks",
                       "42 Render selection",
                       "43 Float clip for dragging",
                       "44 Copy clip as file",
                       "--",
                       "7 Delete",
                       "--",
                       "10 Loop on",
                       "11 Clear loop range [off]"}));
}

// The steps share one project: its tempo is removed once and stays away, and each later step only
// replaces the selection.
TEST (ClipMenu, SelectionSizeTempoAndRenderState)
{
    auto project = menuProject();
    project.uiState.selectedClipIds = {fixedId (1), fixedId (2), fixedId (3)};
    project.tempoBpm.reset();
    // With three clips selected the heading counts them, and the fit submenu and Follow tempo are
    // missing altogether rather than disabled.
    EXPECT_EQ (menuText (clipMenuItems (project, {fixedId (2), true, true})),
               lines ({"# 3 CLIPS",
                       "1 Split at playhead",
                       "2 Duplicate",
                       "3 Copy",
                       "4 Cut",
                       "5 Paste here",
                       "--",
                       "6 Pitch / Time... [off]",
                       "31 Reverse",
                       "45 AI: Variation / Inpaint / Continue... [off]",
                       "9 Set loop to selection",
                       "--",
                       "40 Bounce in place  (B) [off]",
                       "41 Bounce in place, mute source tracks [off]",
                       "42 Render selection [off]",
                       "43 Float clip for dragging [off]",
                       "44 Copy clip as file [off]",
                       "--",
                       "7 Delete",
                       "--",
                       "10 Loop on",
                       "11 Clear loop range [off]"}));

    // One clip without a tempo: the fit submenu and Follow tempo are there but disabled.
    project.uiState.selectedClipIds = {fixedId (3)};
    const auto text = menuText (clipMenuItems (project, {fixedId (3), false, false}));
    EXPECT_TRUE (text.contains ("> Fit to bars [off]\n  # SET A PROJECT TEMPO TO FIT TO BARS\n  20 Nearest bars [off]"))
        << text;
    // The line breaks on both sides pin a whole line, so an added tick or suffix would fail the
    // search.
    EXPECT_TRUE (text.contains ("\n30 Follow tempo [off]\n")) << text;

    // One selected id that is no clip: the fit items are left out.
    project.uiState.selectedClipIds = {fixedId (9)};
    // The clicked clip 3 does exist here; the items go because the selection decides what can be
    // fitted.
    EXPECT_FALSE (menuText (clipMenuItems (project, {fixedId (3), false, false})).contains ("Fit to bars"));

    project.uiState.selectedClipIds.clear(); // the clip vanished after the click
    // The click still names a clip, so the clip menu is built and not the timeline one, but with
    // nothing selected its first command is disabled.
    EXPECT_TRUE (menuText (clipMenuItems (project, {fixedId (3), false, false}))
                     .startsWith ("# CLIP\n1 Split at playhead [off]"));
}

TEST (ClipMenu, TicksForReverseAndFollowTempo)
{
    auto project = menuProject();
    setPitchTime (project, 1, true, true);
    auto text = menuText (clipMenuItems (project, {fixedId (1), false, false}));
    EXPECT_TRUE (text.contains ("\n30 Follow tempo [x]\n31 Reverse [x]\n")) << text;

    // Clip 2 is reversed without following the tempo and sits on another track; neither matters
    // for the reverse tick.
    setPitchTime (project, 2, true, false);
    project.uiState.selectedClipIds = {fixedId (1), fixedId (2)};
    EXPECT_TRUE (allSelectedReversed (project));
    project.uiState.selectedClipIds.add (fixedId (3)); // not reversed
    EXPECT_FALSE (allSelectedReversed (project));
    text = menuText (clipMenuItems (project, {fixedId (1), false, false}));
    // The line break straight after the word shows that a mixed selection leaves the item unticked
    // yet enabled.
    EXPECT_TRUE (text.contains ("\n31 Reverse\n")) << text;

    project.uiState.selectedClipIds = {fixedId (1), fixedId (9)}; // a missing clip
    // Clip 1 is still reversed, so the unknown id alone turns the answer to false.
    EXPECT_FALSE (allSelectedReversed (project));
    project.uiState.selectedClipIds.clear();
    // An empty selection counts as not reversed, although no selected clip contradicts it.
    EXPECT_FALSE (allSelectedReversed (project));
}

TEST (ClipMenu, EmptySpotAndLoopItems)
{
    auto project = menuProject();
    project.uiState.selectedClipIds.clear();
    // An empty clip id asks for the timeline menu. Without a render range there is nothing to loop
    // or clear, so both loop items are disabled.
    EXPECT_EQ (menuText (clipMenuItems (project, {{}, false, false})),
               lines ({"# TIMELINE", "5 Paste here [off]", "8 Select all", "9 Set loop to selection [off]", "--",
                       "10 Loop on [off]", "11 Clear loop range [off]"}));

    juce::String error;
    // The loop items depend on this range, so the test stops here with ASSERT if it is refused.
    ASSERT_TRUE (project.setRenderRange (RenderRange{0, 44100}, error));
    // The range enables the loop items, but item 9 needs selected clips and stays disabled.
    EXPECT_TRUE (menuText (clipMenuItems (project, {{}, true, false}))
                     .endsWith ("5 Paste here\n8 Select all\n9 Set loop to selection [off]\n--\n10 Loop on\n"
                                "11 Clear loop range"));

    project.setLoopEnabled (true);
    EXPECT_TRUE (menuText (clipMenuItems (project, {{}, false, false})).endsWith ("10 Loop off\n11 Clear loop range"));
}

TEST (ClipMenu, PasteHereTarget)
{
    const auto project = menuProject();
    auto view = tktest::makeView (&project);
    // Lanes begin at y 86 and are 66 px high; one pixel is 441 frames from x 370.
    EXPECT_EQ (pasteTargetAt (view, {470.0f, 160.0f}).lane, 1);
    // x 470 lies 100 px right of 370, and 100 * 441 = 44100. For the lane above, (160 - 86) / 66
    // is 1.12, so lane 1.
    EXPECT_EQ (pasteTargetAt (view, {470.0f, 160.0f}).frame, 44100);
    // Unlimited, x 100 would give (100 - 370) * 441, a negative frame; the result stops at 0.
    EXPECT_EQ (pasteTargetAt (view, {100.0f, 90.0f}).frame, 0); // left of the clip area
    // (400 - 86) / 66 is 4.76, hence lane 4, though the project has only lanes 0 and 1.
    EXPECT_EQ (pasteTargetAt (view, {470.0f, 400.0f}).lane, 4); // below the tracks: the paste clamps it

    view.viewStartFrame = 441000;
    view.scrollY = 66.0f;
    const auto scrolled = pasteTargetAt (view, {470.0f, 100.0f});
    // The scroll offset is added to y: (100 - 86 + 66) / 66 is 1.21, lane 1. Without the scroll
    // the same point would be in lane 0.
    EXPECT_EQ (scrolled.lane, 1);
    EXPECT_EQ (scrolled.frame, 441000 + 44100);
}
