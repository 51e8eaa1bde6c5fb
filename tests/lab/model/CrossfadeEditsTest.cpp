/*
 * Exercises the edits that act on a crossfade as a whole: moving it, changing its curve, and
 * setting fades on clips that take part in one. Most cases start from the same three-clip project
 * and compare its full JSON text before and after, so a refused edit must leave no trace. Each
 * refusal is also checked by its exact sentence, since the wording tells which clip or rule
 * stopped the edit.
 */
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
/** Clip 2 at 1000..2000 (source 5000..6000) crossfades over 200 frames with clip 3 at 1800..3000
    (source 10000..11200); clip 4 lies at 4000..5000. */
Project crossfade()
{
    auto p = tktest::makeProject ({tktest::makeTrack (
        1, {makeClip (2, 1000, 1000, 5000), makeClip (3, 1800, 1200, 10000), makeClip (4, 4000, 1000, 20000)})});
    // The fades equal the overlap of 2000 - 1800 = 200 frames, which makes this pair a consistent
    // crossfade from the start.
    p.tracks[0].clips[0].fadeOutFrames = 200;
    p.tracks[0].clips[1].fadeInFrames = 200;
    p.tracks[0].clips[0].fadeCurve = "s-curve";
    p.tracks[0].clips[1].fadeCurve = "s-curve";
    return p;
}

juce::String text (const Project& p)
{
    return projectToJsonText (p);
}
} // namespace

TEST (CrossfadeEdits, MoveKeepsTheOverlapLength)
{
    auto p = crossfade();
    juce::String error;
    // Trims both inner edges by the same 300 frames: the outgoing end goes from 2000 to 2300 and
    // the incoming start from 1800 to 2100. The overlap stays 200 while the incoming clip's end
    // stays at 3000, so that clip gets shorter rather than moving.
    ASSERT_TRUE (p.moveCrossfade (fixedId (2), fixedId (3), 300, error)) << error;
    const auto& outgoing = *p.findClip (fixedId (2));
    const auto& incoming = *p.findClip (fixedId (3));
    EXPECT_EQ (outgoing.endFrame(), 2300);
    EXPECT_EQ (incoming.timelineStartFrame, 2100);
    EXPECT_EQ (incoming.endFrame(), 3000);
    EXPECT_EQ (outgoing.fadeOutFrames, 200);
    EXPECT_EQ (incoming.fadeInFrames, 200);
    EXPECT_EQ (incoming.fadeCurve, "s-curve");
    EXPECT_TRUE (p.validate (error)) << error;

    const auto before = text (p);
    // A move by zero counts as success, not as a refusal, and must leave the text unchanged.
    ASSERT_TRUE (p.moveCrossfade (fixedId (2), fixedId (3), 0, error));
    EXPECT_EQ (text (p), before);
}

TEST (CrossfadeEdits, MoveRefusals)
{
    struct Case
    {
        int outgoing, incoming;
        juce::int64 delta;
        juce::String sentence;
    };
    // Moving by -5001 would put the outgoing end at 2000 - 5001 = -3001, before that clip's own
    // start. Moving by 1190 suits the outgoing clip but would leave the incoming one 1200 - 1190 =
    // 10 frames. The largest int64 would overflow if simply added to a frame, and has to be
    // refused like any other end out of reach.
    const Case cases[] = {
        {2, 9, 10, "Clip no longer exists."},
        {2, 3, -5001, "The outgoing clip cannot reach there: Trim end is outside the source."},
        {2, 3, 1190, "The incoming clip cannot reach there: Trim start is outside the source."},
        {2, 3, std::numeric_limits<juce::int64>::max(),
         "The outgoing clip cannot reach there: Trim end is outside the source."},
    };
    for (const auto& c : cases)
    {
        auto p = crossfade();
        const auto before = text (p);
        juce::String error;
        EXPECT_FALSE (p.moveCrossfade (fixedId (c.outgoing), fixedId (c.incoming), c.delta, error));
        EXPECT_EQ (error, c.sentence);
        EXPECT_EQ (text (p), before);
    }

    // Pushed into the third clip: the incoming clip would lie inside clip 4's reach.
    auto p = tktest::makeProject ({tktest::makeTrack (
        1, {makeClip (2, 1000, 1000, 5000), makeClip (3, 1800, 400, 10000), makeClip (4, 2100, 1000, 20000)})});
    // Two crossfades in a row need matching fades for the project to validate: 2000 - 1800 = 200
    // frames between clips 2 and 3, and 2200 - 2100 = 100 between clips 3 and 4.
    p.tracks[0].clips[0].fadeOutFrames = 200;
    p.tracks[0].clips[1].fadeInFrames = 200;
    p.tracks[0].clips[1].fadeOutFrames = 100;
    p.tracks[0].clips[2].fadeInFrames = 100;
    juce::String error;
    ASSERT_TRUE (p.validate (error)) << error;
    const auto before = text (p);
    // The outgoing clip would end at 2150, past the start of clip 4 at 2100, so clips 2, 3 and 4
    // would all sound in 2100..2150.
    EXPECT_FALSE (p.moveCrossfade (fixedId (2), fixedId (3), 150, error));
    EXPECT_EQ (error, "The crossfade cannot move there: it would overlap a third clip.");
    EXPECT_EQ (text (p), before);
}

TEST (CrossfadeEdits, Curve)
{
    auto p = crossfade();
    juce::String error;
    // Curve names are compared exactly, so the capital letter alone makes this one unknown.
    EXPECT_FALSE (p.setCrossfadeCurve (fixedId (2), fixedId (3), "Equal-power", error));
    EXPECT_EQ (error, "Unknown crossfade curve.");
    EXPECT_FALSE (p.setCrossfadeCurve (fixedId (2), fixedId (9), "linear", error));
    EXPECT_EQ (error, "Clip no longer exists.");
    ASSERT_TRUE (p.setCrossfadeCurve (fixedId (2), fixedId (4), "linear", error)); // need not be a crossfade
    EXPECT_EQ (p.findClip (fixedId (4))->fadeCurve, "linear");
    EXPECT_EQ (p.findClip (fixedId (3))->fadeCurve, "s-curve");
}

TEST (CrossfadeEdits, FadesOfACrossfadeSideAreRefused)
{
    const juce::String crossfadeSentence =
        "That fade is a crossfade: change its length by moving the clips or their edges, or drag its diamond.";
    struct Case
    {
        int clip;
        juce::int64 in, out;
        // Empty means the edit is expected to succeed, with the error text left empty too.
        juce::String sentence;
    };
    // A crossfaded side may be passed as long as its value stays at the present 200; any other
    // value there is refused. For clip 4, 600 + 400 = 1000 just fills the clip and 401 is one
    // frame too many. The largest int64 gets the same refusal.
    const Case cases[] = {
        {2, 300, 200, {}},              // only the free fade-in changes
        {3, 200, 500, {}},              // only the free fade-out changes
        {2, 0, 250, crossfadeSentence}, // the outgoing side
        {3, 100, 0, crossfadeSentence}, // the incoming side
        {4, 600, 400, {}},              // exactly the clip
        {4, 600, 401, "Fades cannot be longer than the clip."},
        {4, -1, 0, "Fades cannot be longer than the clip."},
        {4, 0, std::numeric_limits<juce::int64>::max(), "Fades cannot be longer than the clip."},
        {9, 0, 0, "Clip no longer exists."},
    };
    for (const auto& c : cases)
    {
        auto p = crossfade();
        const auto before = text (p);
        juce::String error;
        const bool done = p.setClipFades (fixedId (c.clip), c.in, c.out, error);
        EXPECT_EQ (done, c.sentence.isEmpty()) << c.clip << " " << error;
        EXPECT_EQ (error, c.sentence);
        if (done)
        {
            EXPECT_EQ (p.findClip (fixedId (c.clip))->fadeInFrames, c.in);
            EXPECT_TRUE (p.validate (error)) << error;
        }
        else
        {
            EXPECT_EQ (text (p), before);
        }
    }
}
