/*
 * Checks what dragging a clip's handles would give, without changing the project: preview
 * functions turn a requested timeline frame into the nearest allowed edge or fade length, label
 * functions turn the result into overlay text, and the gain slider maps between x positions and
 * decibels. An edge is limited by the source material, the neighbouring clips, a 16-frame minimum
 * and the stretch range, and the tightest limit wins. The fixtures run at 44100 Hz, so frames
 * divided by 44100 give the seconds in the labels.
 */
#include "lab/workspace/timeline/ClipHandleDrag.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/timeline/TimelineDragLabels.h"
#include "lab/workspace/timeline/TrackGainSlider.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
/** One track: clip 1 at 1..3 s (source from 0), clip 2 at 4..5 s (source from 0.5 s), clip 3 at 6..7 s. */
Project dragProject()
{
    return tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (1, 44100, 88200), tktest::makeClip (2, 176400, 44100, 22050),
                                tktest::makeClip (3, 264600, 44100)})});
}

const Clip& clipOf (const Project& project, int id)
{
    return *project.findClip (tktest::fixedId (id));
}
} // namespace

TEST (ClipHandleDrag, TrimAndStretchLimits)
{
    const auto project = dragProject();
    using Preview = juce::int64 (*) (const Project&, const Track&, const Clip&, juce::int64);
    struct Case
    {
        Preview preview;
        int clip;
        juce::int64 requested, expected;
        const char* what;
    };
    // Trimming against a neighbour may overlap it but has to leave one of its frames uncovered,
    // hence 220500 - 1 for clip 1. The stretch of clip 1 meets two limits almost at once: 200 %
    // would end at 220500, the neighbour stops it at 220499. Clip 2's start can go back by its
    // 22050 unused source frames, from 176400 to 154350.
    const Case cases[] = {
        {trimStartPreview, 1, 0, 44100, "start: a source in point of 0 stops at the current start"},
        {trimStartPreview, 2, 100000, 154350, "start: the source's 0.5 s before the in point"},
        {trimStartPreview, 2, 170000, 170000, "start: inside the headroom"},
        {trimStartPreview, 2, 300000, 220500 - 16, "start: at least 16 frames stay"},
        {trimStartPreview, 1, 132300, 132300 - 16, "start: at the clip's end"},
        {trimEndPreview, 1, 1000000, 220500 - 1, "end: into the later clip, up to one frame before its end"},
        {trimEndPreview, 1, 0, 44100 + 16, "end: past the start gives start + 16"},
        {trimEndPreview, 1, 150000, 150000, "end: free"},
        {trimEndPreview, 3, 1000000, 264600 + 441000, "end: the source's end"},
        {trimEndPreview, 2, 1000000, 264600 + 44100 - 1, "end: source headroom beyond the next clip"},
        {stretchPreview, 1, 1000000, 220500 - 1, "stretch: before the next clip's end"},
        {stretchPreview, 1, 50000, 44100 + 44100, "stretch: 50 %"},
        {stretchPreview, 1, 150000, 150000, "stretch: free"},
        {stretchPreview, 3, 1000000, 264600 + 88200, "stretch: 200 %"},
        {stretchPreview, 3, 264600 + 22049, 264600 + 22050, "stretch: half of 44100 rounds up"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.preview (project, project.tracks[0], clipOf (project, c.clip), c.requested), c.expected) << c.what;

    // An earlier clip limits the start to one frame after that clip's start.
    auto crowded = project;
    // Added behind later clips in the list, so a neighbour has to be found by its position on the
    // timeline, not by its index.
    crowded.tracks[0].clips.push_back (tktest::makeClip (4, 160000, 10000));
    // The source alone would allow 154350; clip 4 starts at 160000 and is the tighter limit.
    EXPECT_EQ (trimStartPreview (crowded, crowded.tracks[0], clipOf (crowded, 2), 0), 160001);

    // When not even 50 % fits, the stretch does not move the end.
    auto inside = tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (1, 0, 88200), tktest::makeClip (2, 10000, 20000)})});
    // Half of 88200 is 44100, but clip 2 ends at 30000 and allows no more than 29999. No length
    // satisfies both, so the current end is kept.
    EXPECT_EQ (stretchPreview (inside, inside.tracks[0], clipOf (inside, 1), 200000), 88200);
}

TEST (ClipHandleDrag, SourceHeadroomOfReversedAndResampledClips)
{
    auto project = dragProject();
    auto& track = project.tracks[0];

    // Reversed, clip 2 (source 22050 .. 66150 of 441000) reaches past its out point at the start and before its
    // in point at the end.
    track.clips[1].processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"reverse", true}}));
    EXPECT_EQ (trimStartPreview (project, track, track.clips[1], 0), 44101); // 374850 frames of room: clip 1 limits
    // The source before the in point is 22050 frames, so the end moves from 220500 to 242550,
    // still short of clip 3.
    EXPECT_EQ (trimEndPreview (project, track, track.clips[1], 1000000), 176400 + 66150);

    // A 48 kHz asset's headroom in 44.1 kHz frames.
    auto asset = tktest::makeAsset ('c', 48000, 480000);
    project.assets.push_back (asset);
    auto resampled = tktest::makeClip (5, 441000, 44100);
    resampled.assetSha256 = asset.sha256;
    // One second is 48000 frames in this asset but 44100 on the timeline, so the out point is set
    // to match an unstretched clip.
    resampled.sourceOutFrame = 48000;
    // Adding a track may move the stored tracks, so the reference taken above is not used after
    // this.
    project.tracks.push_back (tktest::makeTrack (2, {resampled}));
    // The asset's 480000 frames last 10 s, which is 441000 frames on the timeline.
    EXPECT_EQ (trimEndPreview (project, project.tracks[1], resampled, 10000000), 441000 + 441000);

    // Without its asset a clip may only get shorter.
    auto orphan = tktest::makeClip (6, 0, 44100);
    orphan.assetSha256 = tktest::fixedSha ('f');
    // This track is never added to the project: the previews take neighbours from the track they
    // are given and only the asset from the project.
    const auto lonely = tktest::makeTrack (3, {orphan});
    EXPECT_EQ (trimEndPreview (project, lonely, orphan, 100000), 44100);
    EXPECT_EQ (trimStartPreview (project, lonely, orphan, -500), 0);
    // About 181 % would be within the stretch range, but without the asset the end stays where it
    // is.
    EXPECT_EQ (stretchPreview (project, lonely, orphan, 80000), 44100);
}

TEST (ClipHandleDrag, Fades)
{
    auto clip = tktest::makeClip (1, 44100, 88200);
    clip.fadeOutFrames = 22050;
    // The request is a timeline frame and the result a length counted from the clip's start. The
    // two fades may meet but not cross: 88200 - 22050 = 66150.
    EXPECT_EQ (fadeInPreview (clip, 44100 + 100000), 88200 - 22050); // stops where the fade-out begins
    EXPECT_EQ (fadeInPreview (clip, 40000), 0);                      // left of the clip
    EXPECT_EQ (fadeInPreview (clip, 44100 + 4410), 4410);

    clip.fadeInFrames = 30000;
    // A fade-out is measured back from the clip's end at 132300.
    EXPECT_EQ (fadeOutPreview (clip, 132300 - 5000), 5000);
    EXPECT_EQ (fadeOutPreview (clip, 0), 88200 - 30000);
    EXPECT_EQ (fadeOutPreview (clip, 200000), 0); // right of the clip
}

TEST (ClipHandleDrag, OverlayTexts)
{
    auto project = dragProject();
    // Holds a pointer to the project, so the tempo set further down changes what this same format
    // prints.
    const PositionFormat format{&project, false};
    const auto& first = clipOf (project, 1);

    EXPECT_EQ (trimDragLabel (format, true, 154350, 176400, "ZERO"), "START 0:03.500  (-0.500 s)  SNAP ZERO");
    // 220499 frames are 4.99998 s; times are rounded, not cut, to milliseconds.
    EXPECT_EQ (trimDragLabel (format, false, 220499, 132300, {}), "END 0:05.000  (+2.000 s)");
    EXPECT_EQ (fadeDragLabel (format, true, 4410), "FADE IN 100.0 ms");
    EXPECT_EQ (fadeDragLabel (format, false, 1), "FADE OUT 0.0 ms");
    // The time shown is the new length, 176400 - 44100 = 132300 frames or 3 s, not the position of
    // the end.
    EXPECT_EQ (stretchDragLabel (format, first, 176400, {}), "STRETCH 150.0%  0:03.000  PITCH KEPT");
    EXPECT_EQ (crossfadeDragLabel (format, -11025), "MOVE CROSSFADE -0.250 s  (LENGTH KEPT)");
    EXPECT_EQ (crossfadeDragLabel (format, 0), "MOVE CROSSFADE +0.000 s  (LENGTH KEPT)");
    // The bytes are an en dash in UTF-8; juce::String needs to be told the encoding for text
    // beyond ASCII.
    EXPECT_EQ (loopDragLabel (format, 44100, 154350),
               juce::String (juce::CharPointer_UTF8 ("LOOP 0:01.000 \xe2\x80\x93 0:03.500  (2.500 s)")));

    // One label is changed step by step, so flags have to be switched off again before the next
    // case. With an overlap the ending depends on the kind of move: a single clip asks, a
    // duplicate uses new tracks, several clips crossfade.
    MoveLabel move;
    move.previewFrame = 88200;
    move.originalStart = 44100;
    EXPECT_EQ (moveDragLabel (format, move), "0:02.000  (+1.000 s)");
    move.crossfadeHint = true;
    EXPECT_EQ (moveDragLabel (format, move), "CROSSFADE  0:02.000  (+1.000 s)");
    move.crossfadeHint = false;
    move.overlaps = true;
    EXPECT_EQ (moveDragLabel (format, move), "0:02.000  (+1.000 s)  OVERLAPS: RELEASE TO CHOOSE");
    move.duplicate = true;
    EXPECT_EQ (moveDragLabel (format, move), "DUPLICATE  0:02.000  (+1.000 s)  OVERLAPS: NEW TRACKS WHERE TAKEN");
    move.duplicate = false;
    move.movingClips = 3;
    move.snapLabel = "BEAT";
    EXPECT_EQ (moveDragLabel (format, move),
               "0:02.000  (+1.000 s)  SNAP BEAT  3 CLIPS  OVERLAPS: PARTIAL ONES CROSSFADE");

    // With a tempo: positions in bars while the bars ruler is on, the stretch in bars either way.
    project.tempoBpm = 120.0;
    EXPECT_EQ (stretchDragLabel (format, first, 176400, "BEAT"),
               "STRETCH 150.0%  0:03.000  1.50 BARS  SNAP BEAT  PITCH KEPT");
    const PositionFormat bars{&project, true};
    // A beat is 22050 frames, so 66150 is the fourth beat of bar one. The difference stays in
    // seconds even with the bars ruler on.
    EXPECT_EQ (trimDragLabel (bars, true, 66150, 44100, {}), "START 1.4.000  (+0.500 s)");
}

TEST (TrackGainSlider, LinearInAmplitude)
{
    const auto project = tktest::makeProject();
    const auto view = tktest::makeView (&project); // the slider spans x 166 .. 268
    struct Case
    {
        float x;
        double db;
    };
    // Amplitude is twice the position: the middle is 1, or 0 dB, and a quarter is 0.5, or -6.0206
    // dB. The right end is held at 6 dB. Very close to the left end the result drops to -120:
    // 0.102 of 102 pixels still gives -53.9794, 0.04 does not give a small gain.
    const Case cases[] = {
        {165, -120}, {166, -120}, {166.04f, -120},          {166 + 51, 0}, {166 + 25.5f, -6.0206},
        {268, 6},    {400, 6},    {166 + 0.102f, -53.9794},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (trackGainAtX (view, c.x), c.db, 1.0e-3) << c.x;

    EXPECT_FLOAT_EQ (trackGainSliderPosition (0.0), 0.5f);
    EXPECT_FLOAT_EQ (trackGainSliderPosition (-120.0), 0.0f);
    // Gains above the slider's top, such as 12 dB, are shown at the right end.
    EXPECT_FLOAT_EQ (trackGainSliderPosition (12.0), 1.0f);
    // The points avoid both ends, where limiting would keep the position from coming back
    // unchanged.
    for (const auto x : {170.0f, 200.0f, 230.0f, 265.0f})
        EXPECT_NEAR (trackGainSliderPosition (trackGainAtX (view, x)), (x - 166.0f) / 102.0f, 1.0e-5) << x;
}
