/*
 * Checks the project's split, trim and replace-under edits on projects built in memory. A test
 * builds a small project, runs an edit by clip id and reads back the timeline and source frames,
 * which must move together. Most refused edits are checked twice: by their exact sentence, and by
 * comparing the project's JSON text from before and after, since a refusal must leave the project
 * unchanged. Clips are looked up again after a split, because it adds a clip to the track's list.
 */
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
// Clip 2 is the one edited in nearly all the tests; makeClip (2, ...) has to match this id.
const juce::String clipId = fixedId (2);

/** Clip 2 at 1000..2000 playing source 5000..6000 of asset 'a'. */
Project single()
{
    // The arguments of makeClip are the id, timeline start, duration and source in point. Without
    // the last one, the source starts at 0.
    return tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 1000, 1000, 5000)})});
}

juce::String text (const Project& p)
{
    // Comparing the whole document as text catches a change in any field that is saved, not just
    // the ones a test thinks to check.
    return projectToJsonText (p);
}

void setProcessors (Project& p, const juce::String& id, const juce::var& parameters)
{
    // Replaces the clip's whole processor list. The clip must exist, because the result of
    // findClip is used without a check.
    p.findClip (id)->processors = tktest::pitchTimeProcessors (parameters);
}
} // namespace

TEST (SplitTrimEdits, SplitEdgesAndRefusals)
{
    struct Case
    {
        juce::int64 frame;
        const char* sentence;
    };
    // A split needs more than 16 frames on both sides. At 1016 the left piece would have 16 frames
    // and is refused, at 1017 it has 17; at 1983 the right piece has 17, at 1984 just 16. The
    // smallest 64-bit value checks that working out the distance from the clip start does not wrap
    // round into range.
    const Case cases[] = {
        {1016, "Put the playhead inside the clip to split it."},
        {1017, nullptr},
        {1983, nullptr},
        {1984, "Put the playhead inside the clip to split it."},
        {0, "Put the playhead inside the clip to split it."},
        {std::numeric_limits<juce::int64>::min(), "Put the playhead inside the clip to split it."},
    };
    for (const auto& c : cases)
    {
        auto p = single();
        const auto before = text (p);
        juce::String error, newId;
        const bool done = p.splitClip (clipId, c.frame, newId, error);
        EXPECT_EQ (done, c.sentence == nullptr) << c.frame << " " << error;
        if (c.sentence != nullptr)
        {
            EXPECT_EQ (error, c.sentence);
            EXPECT_EQ (text (p), before);
        }
    }

    auto p = single();
    juce::String error, newId;
    // An unknown id is reported as a missing clip, even though frame 1500 would be a good place to
    // split clip 2.
    EXPECT_FALSE (p.splitClip (fixedId (9), 1500, newId, error));
    EXPECT_EQ (error, "Clip no longer exists.");
}

TEST (SplitTrimEdits, SplitKeepsFadesOnTheirSides)
{
    auto p = single();
    p.tracks[0].clips[0].fadeInFrames = 300;
    p.tracks[0].clips[0].fadeOutFrames = 600;
    juce::String error, newId;
    ASSERT_TRUE (p.splitClip (clipId, 1200, newId, error)) << error;
    // Fetched after the split on purpose: adding the new clip can move the list's contents, so
    // references taken earlier could dangle.
    const auto& left = *p.findClip (clipId);
    const auto& right = *p.findClip (newId);
    EXPECT_EQ (left.timelineDurationFrames, 200);
    EXPECT_EQ (left.sourceOutFrame, 5200);
    EXPECT_EQ (left.fadeInFrames, 200); // cut to its piece
    // The new edges at the cut get no fade, so the two pieces join without a dip. The right piece
    // is 800 frames long, so its fade of 600 still fits.
    EXPECT_EQ (left.fadeOutFrames, 0);
    EXPECT_EQ (right.timelineStartFrame, 1200);
    EXPECT_EQ (right.sourceInFrame, 5200);
    EXPECT_EQ (right.fadeInFrames, 0);
    EXPECT_EQ (right.fadeOutFrames, 600);
    // The new piece goes to the end of the list, not next to the left one, so list order is not
    // timeline order.
    EXPECT_EQ (p.tracks[0].clips.back().clipId, newId);
}

TEST (SplitTrimEdits, SplitAcrossRatesMeetsExactly)
{
    auto p = tktest::makeProject ({tktest::makeTrack (1)});
    // One second is 48000 source frames but 44100 timeline frames, so most split points fall
    // between two source frames and have to be rounded.
    p.assets[0].sampleRate = 48000;
    auto clip = makeClip (2, 0, 0);
    clip.sourceOutFrame = 48000;
    clip.timelineDurationFrames = 44100;
    p.tracks[0].clips.push_back (clip);

    juce::String error, newId;
    ASSERT_TRUE (p.splitClip (clipId, 10001, newId, error)) << error;
    const auto& left = *p.findClip (clipId);
    const auto& right = *p.findClip (newId);
    EXPECT_EQ (left.sourceOutFrame, 10885); // 10001 x 48000 / 44100 = 10885.4
    EXPECT_EQ (right.timelineStartFrame, left.endFrame());
    // The left piece has 10001 frames and the right one 34099. Rounding in the source must not add
    // or lose a timeline frame, or the pieces would gap or overlap.
    EXPECT_EQ (left.timelineDurationFrames + right.timelineDurationFrames, 44100);
    EXPECT_TRUE (p.validate (error)) << error;
}

TEST (SplitTrimEdits, SplitReversedAndStretchedClips)
{
    auto reversed = single();
    // In reverse the clip plays from 6000 down to 5000. The left piece covers the first 300
    // timeline frames, so it takes source 5700..6000 and the right piece takes what lies below
    // 5700.
    setProcessors (reversed, clipId, tktest::jsonObject ({{"reverse", true}}));
    juce::String error, newId;
    ASSERT_TRUE (reversed.splitClip (clipId, 1300, newId, error)) << error;
    EXPECT_EQ (reversed.findClip (clipId)->sourceInFrame, 5700); // the left piece plays the later source
    EXPECT_EQ (reversed.findClip (clipId)->sourceOutFrame, 6000);
    EXPECT_EQ (reversed.findClip (newId)->sourceOutFrame, 5700);
    // The right piece starts as a copy of the clip's settings but needs a processor id of its own.
    EXPECT_NE (pitchTimeSettingsOf (*reversed.findClip (newId))->processorId,
               pitchTimeSettingsOf (*reversed.findClip (clipId))->processorId);

    auto stretched = single();
    // 1000 source frames now fill 1500 timeline frames, 1000..2500. The split at 1300 lies 300
    // frames in, so the target divides into 300 and 1200, which still add up to 1500.
    stretched.tracks[0].clips[0].timelineDurationFrames = 1500;
    setProcessors (stretched, clipId,
                   tktest::jsonObject ({{"targetFrames", 1500},
                                        {"processedSha256", tktest::fixedSha ('d')},
                                        {"processedFrames", 1500},
                                        {"custom", "kept"}}));
    ASSERT_TRUE (stretched.validate (error)) << error;
    ASSERT_TRUE (stretched.splitClip (clipId, 1300, newId, error)) << error;
    const auto left = *pitchTimeSettingsOf (*stretched.findClip (clipId));
    const auto right = *pitchTimeSettingsOf (*stretched.findClip (newId));
    EXPECT_EQ (left.targetFrames, 300); // its share of the natural length
    EXPECT_EQ (right.targetFrames, 1200);
    // The processed result was made for the uncut clip, so the left piece drops its hash.
    // Parameters the program does not know, such as custom, are carried over to the new piece.
    EXPECT_TRUE (left.processedSha256.isEmpty());
    EXPECT_EQ (stretched.findClip (newId)->processors[0]["parameters"]["custom"].toString(), "kept");
    EXPECT_EQ (stretched.findClip (newId)->timelineStartFrame, 1300);
}

TEST (SplitTrimEdits, SplitAtACrossfade)
{
    // Clip 2 1000..2000 crossfades with clip 3 1800..3000. Split inside the crossfade, the right piece
    // would lie inside clip 3.
    auto p = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 1000, 1000), makeClip (3, 1800, 1200, 10000)})});
    p.tracks[0].clips[0].fadeOutFrames = 200;
    p.tracks[0].clips[1].fadeInFrames = 200;
    const auto before = text (p);
    juce::String error, newId;
    EXPECT_FALSE (p.splitClip (clipId, 1900, newId, error));
    EXPECT_EQ (error, "Split outside a crossfade: a piece would lie completely over the neighbouring clip.");
    EXPECT_EQ (text (p), before);

    // The right piece is now 1500..2000 and starts before clip 3 does, so the overlap at
    // 1800..2000 stays partial and the fade of 200 still matches it.
    ASSERT_TRUE (p.splitClip (clipId, 1500, newId, error)) << error;
    EXPECT_EQ (p.findClip (newId)->fadeOutFrames, 200); // the right piece carries the crossfade
    EXPECT_EQ (p.findClip (clipId)->fadeOutFrames, 0);
}

TEST (SplitTrimEdits, TrimTable)
{
    struct Case
    {
        bool start;
        juce::int64 frame;
        bool reversed;
        const char* sentence;
        juce::int64 sourceIn, sourceOut, timelineStart, duration;
    };
    // Moving the start by 200 moves the source in point by 200 and shortens the clip to 800, while
    // the end stays put. A start of -4001 lies 5001 frames earlier and would need source frame -1.
    // An end 436001 frames after the start would need source out 441001. Unlike a split, a trim
    // may leave exactly 16 frames. The two extreme values check that the arithmetic does not
    // overflow. Refused rows hold zeros that are not read.
    const Case cases[] = {
        {true, 1200, false, nullptr, 5200, 6000, 1200, 800},
        {true, 900, false, nullptr, 4900, 6000, 900, 1100},
        {true, 1984, false, nullptr, 5984, 6000, 1984, 16}, // exactly 16 source frames are kept
        {true, 1985, false, "Trim start is outside the source.", 0, 0, 0, 0},
        {true, -4001, false, "Trim start is outside the source.", 0, 0, 0, 0},
        {true, 1200, true, nullptr, 5000, 5800, 1200, 800}, // reversed: the source out point moves
        {true, std::numeric_limits<juce::int64>::min(), false, "Trim start is outside the source.", 0, 0, 0, 0},
        {false, 1500, false, nullptr, 5000, 5500, 1000, 500},
        {false, 1016, false, nullptr, 5000, 5016, 1000, 16},
        {false, 1015, false, "Trim end is outside the source.", 0, 0, 0, 0},
        {false, 1500, true, nullptr, 5500, 6000, 1000, 500}, // reversed: the source in point moves
        {false, 1000 + 436001, false, "Trim end is outside the source.", 0, 0, 0, 0},
        {false, std::numeric_limits<juce::int64>::max(), false, "Trim end is outside the source.", 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        auto p = single();
        if (c.reversed)
            setProcessors (p, clipId, tktest::jsonObject ({{"reverse", true}}));
        // Taken after the processors are set, so that setting up a reversed row does not count as
        // a change.
        const auto before = text (p);
        juce::String error;
        const bool done = c.start ? p.trimClipStart (clipId, c.frame, error) : p.trimClipEnd (clipId, c.frame, error);
        EXPECT_EQ (done, c.sentence == nullptr) << c.frame << " " << error;
        if (c.sentence != nullptr)
        {
            EXPECT_EQ (error, c.sentence) << c.frame;
            EXPECT_EQ (text (p), before);
            continue;
        }
        const auto& clip = *p.findClip (clipId);
        EXPECT_EQ (clip.sourceInFrame, c.sourceIn) << c.frame;
        EXPECT_EQ (clip.sourceOutFrame, c.sourceOut) << c.frame;
        EXPECT_EQ (clip.timelineStartFrame, c.timelineStart) << c.frame;
        EXPECT_EQ (clip.timelineDurationFrames, c.duration) << c.frame;
    }
}

TEST (SplitTrimEdits, TrimRefusalsFromPlacementAndZero)
{
    // A clip at frame 200 whose source starts at 5000: growing its start past 0 is refused.
    auto p = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 200, 1000, 5000), makeClip (3, 3000, 500)})});
    juce::String error;
    // Frame -1 needs source frame 4799, which exists, so the refusal comes from the timeline rule
    // and not from the source.
    EXPECT_FALSE (p.trimClipStart (clipId, -1, error));
    EXPECT_EQ (error, "A clip cannot start before zero.");
    ASSERT_TRUE (p.trimClipStart (clipId, 0, error)) << error; // exactly to frame 0
    EXPECT_EQ (p.findClip (clipId)->sourceInFrame, 4800);

    // The clip would span 0..3600 and swallow clip 3 at 3000..3500. Ending at 3100 overlaps it by
    // 100 frames, and that overlap becomes the fade-in of clip 3.
    EXPECT_FALSE (p.trimClipEnd (clipId, 3600, error));
    EXPECT_EQ (error, "That would cover a whole clip on this track. Only partial overlaps crossfade.");
    ASSERT_TRUE (p.trimClipEnd (clipId, 3100, error)) << error; // into a crossfade
    EXPECT_EQ (p.findClip (fixedId (3))->fadeInFrames, 100);

    auto atSourceStart = single();
    // With the source starting at 0 there is nothing earlier to reveal: a start of 900 would need
    // source frame -100, although the timeline has room.
    atSourceStart.tracks[0].clips[0].sourceInFrame = 0;
    atSourceStart.tracks[0].clips[0].sourceOutFrame = 1000;
    EXPECT_FALSE (atSourceStart.trimClipStart (clipId, 900, error));
    EXPECT_EQ (error, "Trim start is outside the source.");
}

TEST (SplitTrimEdits, ReplaceUnder)
{
    // Clip 2 at 0..10000 on track 1; clip 3 (5000 long) on track 4 is dropped into its middle.
    auto p = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 10000), makeClip (5, 20000, 1000, 20000),
                                                          makeClip (6, 21500, 500, 30000)}),
                                   tktest::makeTrack (4, {makeClip (3, 0, 5000, 50000)})});
    p.uiState.selectedClipIds = {fixedId (3)};
    juce::String error;
    // The dropped clip takes 2000..7000, which cuts clip 2 into a head at 0..2000 and a tail at
    // 7000..10000.
    ASSERT_TRUE (p.replaceUnder (fixedId (3), fixedId (1), 2000, error)) << error;

    const auto& lane = p.tracks[0].clips;
    ASSERT_EQ (lane.size(), 5u);
    EXPECT_EQ (p.findClip (fixedId (2))->endFrame(), 2000); // the head keeps the old id
    EXPECT_EQ (lane.back().clipId, fixedId (3));
    EXPECT_EQ (lane.back().timelineStartFrame, 2000);
    // Copied by value because the edits below change the list. The tail follows clips 2, 5 and 6,
    // and the dropped clip is added after it.
    const auto tail = lane[3];
    EXPECT_EQ (tail.timelineStartFrame, 7000);
    EXPECT_EQ (tail.endFrame(), 10000);
    EXPECT_EQ (tail.sourceInFrame, 7000);
    EXPECT_TRUE (p.tracks[1].clips.empty());
    EXPECT_EQ (p.uiState.selectedClipIds, juce::StringArray{fixedId (3)});

    // Clips completely under the new span go; one that sticks out is trimmed.
    ASSERT_TRUE (p.replaceUnder (fixedId (3), fixedId (1), 19500, error)) << error;
    EXPECT_EQ (p.findClip (fixedId (5)), nullptr);
    EXPECT_EQ (p.findClip (fixedId (6)), nullptr);

    // A clip that sticks out at the far end loses its end; one that sticks out at the near end its start.
    const auto tailId = tail.clipId;
    ASSERT_TRUE (p.moveClip (fixedId (3), fixedId (4), 0, error)) << error;
    // The span is now 8000..13000, so the tail at 7000..10000 keeps 7000..8000. The next call
    // places the clip at 2500..7500 and cuts the tail's first 500 frames, moving its source in
    // point to 7500 as well.
    ASSERT_TRUE (p.replaceUnder (fixedId (3), fixedId (1), 8000, error)) << error;
    EXPECT_EQ (p.findClip (tailId)->endFrame(), 8000);
    ASSERT_TRUE (p.replaceUnder (fixedId (3), fixedId (1), 2500, error)) << error;
    EXPECT_EQ (p.findClip (tailId)->timelineStartFrame, 7500);
    EXPECT_EQ (p.findClip (tailId)->sourceInFrame, 7500);

    // A head too short to keep: the inner refusal with its prefix, nothing changed.
    const auto before = text (p);
    // Clip 2 would keep 0..10, below the 16 frames a trim must leave. The text comparison shows
    // that no part of the edit remains.
    EXPECT_FALSE (p.replaceUnder (fixedId (3), fixedId (1), 10, error));
    EXPECT_EQ (error, "Replace under failed: Trim end is outside the source.");
    EXPECT_EQ (text (p), before);

    // A negative start has a different sentence from the failed trim above, and an unknown track
    // is reported like an unknown clip.
    EXPECT_FALSE (p.replaceUnder (fixedId (3), fixedId (1), -5, error));
    EXPECT_EQ (error, "Replace under could not make room exactly there.");
    EXPECT_FALSE (p.replaceUnder (fixedId (3), fixedId (9), 0, error));
    EXPECT_EQ (error, "Clip or track no longer exists.");
}
