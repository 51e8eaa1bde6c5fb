/*
 * Exercises the edits that depend on tempo: changing tempo and time signature, fitting a clip to
 * bars, reading a tempo out of a file name and setting the loop range. Several tests start from
 * following(), whose first clip scales with the tempo while the second stays put. setProjectTempo,
 * fitClipToBars and setRenderRange report through a return value plus an error sentence, and
 * refused tempo changes are checked by comparing the serialized project before and after. Expected
 * clip frames come from the source tempo divided by the project tempo, at 44100 Hz.
 */
#include "lab/model/TempoEdit.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"
#include "lab/model/TempoEditBpmFromName.h"
#include "lab/model/TempoGrid.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
// Whole sentences are compared, so a reworded message in the model has to be matched here.
const juce::String tempoSentence = "Tempo must be between 10 and 400 BPM.";
const juce::String signatureSentence = "Time signature must be 1-32 over 1, 2, 4, 8, 16 or 32.";
const juce::String overlapSentence =
    "Following the tempo would make clips overlap on a track. Move them apart or turn Follow tempo off first.";

// Comparing two serialized projects also catches a partial edit in fields that the tests never
// name.
juce::String text (const Project& p)
{
    return projectToJsonText (p);
}

/** 120 BPM, 44100 Hz. Clip 2 on "Loops" at 44100 (one bar in) follows the tempo: one second of source at
    120 BPM, half a bar. Clip 3 on the same track does not follow. */
Project following()
{
    // At 120 BPM in 4/4 a bar lasts 2 s, so frame 88200 is the start of bar two. Clip 3 sits at
    // 300000 to stay clear even at 60 BPM, when clip 2 ends at 264600.
    auto p = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 88200, 44100), makeClip (3, 300000, 1000)})});
    p.tracks[0].name = "Loops";
    p.tempoBpm = 120.0;
    juce::String error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE (p.setClipFollowTempo (fixedId (2), 120.0, true, error)) << error;
    return p;
}
} // namespace

TEST (TempoEdit, Refusals)
{
    struct Case
    {
        std::optional<double> bpm;
        int numerator, denominator;
        juce::String sentence;
    };
    // Each row breaks one rule only, so the expected sentence is unambiguous. The last row clears
    // the tempo and is still refused: the signature is checked even when there is no tempo.
    const Case cases[] = {
        {9.99, 4, 4, tempoSentence},      {400.01, 4, 4, tempoSentence},     {std::nan (""), 4, 4, tempoSentence},
        {120.0, 4, 0, signatureSentence}, {120.0, 4, 3, signatureSentence},  {120.0, 4, 64, signatureSentence},
        {120.0, 0, 4, signatureSentence}, {120.0, 33, 4, signatureSentence}, {std::nullopt, 4, 5, signatureSentence},
    };
    for (const auto& c : cases)
    {
        auto p = following();
        const auto before = text (p);
        juce::String error;
        EXPECT_FALSE (setProjectTempo (p, c.bpm, c.numerator, c.denominator, error));
        EXPECT_EQ (error, c.sentence);
        EXPECT_EQ (text (p), before);
    }
}

TEST (TempoEdit, RoundsAndClears)
{
    auto p = following();
    juce::String error;
    // The tempo is stored rounded, so 120.00049 becomes exactly 120.0 and passes an equality check
    // without tolerance.
    ASSERT_TRUE (setProjectTempo (p, 120.00049, 3, 4, error)) << error;
    EXPECT_EQ (*p.tempoBpm, 120.0);
    EXPECT_TRUE (p.hasTimeSignature);
    EXPECT_EQ (p.numerator, 3);

    // A copy, since the clip inside the project is what the next edit could change.
    const auto clipBefore = *p.findClip (fixedId (2));
    ASSERT_TRUE (setProjectTempo (p, std::nullopt, 7, 8, error)) << error;
    EXPECT_FALSE (p.tempoGrid().has_value());
    EXPECT_EQ (p.numerator, 7);
    EXPECT_EQ (p.denominator, 8);
    EXPECT_TRUE (*p.findClip (fixedId (2)) == clipBefore);

    // From no tempo to one: following clips are re-timed in place, their starts kept.
    ASSERT_TRUE (setProjectTempo (p, 60.0, 4, 4, error)) << error;
    // Without an old tempo there is no ratio to move the start by. The length needs only the
    // source tempo: 44100 * 120 / 60 = 88200.
    EXPECT_EQ (p.findClip (fixedId (2))->timelineStartFrame, 88200);
    EXPECT_EQ (p.findClip (fixedId (2))->timelineDurationFrames, 88200);
}

TEST (TempoEdit, FollowingClipsKeepTheirBeats)
{
    auto p = following();
    // Beats three and four of the first bar; the range scales by 120 / 60 like the following clip.
    p.renderRange = RenderRange{44100, 88200};
    juce::String error;
    ASSERT_TRUE (setProjectTempo (p, 60.0, 4, 4, error)) << error;

    const auto& clip = *p.findClip (fixedId (2));
    EXPECT_EQ (clip.timelineStartFrame, 176400);    // still one bar in
    EXPECT_EQ (clip.timelineDurationFrames, 88200); // 200 %, accepted
    // The stored settings have to agree with the timeline length, while sourceBpm describes the
    // source and stays at 120.
    const auto settings = *pitchTimeSettingsOf (clip);
    EXPECT_EQ (settings.targetFrames, 88200);
    EXPECT_TRUE (settings.followTempo);
    EXPECT_EQ (settings.sourceBpm, 120.0);
    EXPECT_EQ (p.findClip (fixedId (3))->timelineStartFrame, 300000); // not following: untouched
    EXPECT_EQ (p.renderRange, (RenderRange{88200, 176400}));
    EXPECT_TRUE (p.validate (error)) << error;

    // Back to 120 BPM the stretch goes again.
    ASSERT_TRUE (setProjectTempo (p, 120.0, 4, 4, error)) << error;
    // The length is worked out from the source again, so repeated tempo changes do not pile up
    // stretch.
    EXPECT_EQ (p.findClip (fixedId (2))->timelineDurationFrames, 44100);
    EXPECT_EQ (p.findClip (fixedId (2))->timelineStartFrame, 88200);
}

TEST (TempoEdit, OutOfRangeNamesTheTrack)
{
    auto p = following();
    const auto before = text (p);
    juce::String error;
    // 120 / 50 = 2.4, beyond the 200 % limit.
    EXPECT_FALSE (setProjectTempo (p, 50.0, 4, 4, error));
    EXPECT_EQ (error, "\"Loops\" follows the tempo and would need 240 % (the stretch range is 50-200 %). Turn its "
                      "Follow tempo off or pick a closer tempo.");
    EXPECT_EQ (text (p), before);

    // A locked clip follows like any other: the lock does not stop a tempo edit.
    p.tracks[0].clips[0].locked = true;
    // 120 / 240 = 0.5, so this also shows that the lower limit itself is accepted.
    ASSERT_TRUE (setProjectTempo (p, 240.0, 4, 4, error)) << error;
    EXPECT_EQ (p.findClip (fixedId (2))->timelineDurationFrames, 22050);
    EXPECT_TRUE (p.findClip (fixedId (2))->locked);
}

TEST (TempoEdit, NewOverlapsAreRefused)
{
    // Clip 3 lies right after the following clip; slowing down makes them overlap.
    auto p = following();
    // Clip 2 ends exactly at 132300, so the two clips touch without overlapping.
    p.tracks[0].clips[1].timelineStartFrame = 88200 + 44100;
    const auto before = text (p);
    juce::String error;
    // At 100 BPM clip 2 would run from 105840 to 158760, over clip 3, which stays at 132300. The
    // 120 % stretch is within range, leaving the overlap as the only reason to refuse.
    EXPECT_FALSE (setProjectTempo (p, 100.0, 4, 4, error));
    EXPECT_EQ (error, overlapSentence);
    EXPECT_EQ (text (p), before);
}

TEST (TempoEdit, ShortLoopRangeKeepsItsFrames)
{
    auto p = following();
    // Scaled to 240 BPM this would be 500 to 508, only 8 frames and less than the 16 that
    // setRenderRange accepts.
    p.renderRange = RenderRange{1000, 1016};
    juce::String error;
    ASSERT_TRUE (setProjectTempo (p, 240.0, 4, 4, error)) << error;
    EXPECT_EQ (p.renderRange, (RenderRange{1000, 1016}));

    // Slowed down so far that its end would pass the largest frame: it keeps its frames too.
    p.renderRange = RenderRange{0, maxProjectFrames};
    // Clip 2 would need 1200 % at 10 BPM and the edit would be refused for that, so the clips have
    // to go first.
    p.tracks.clear();
    ASSERT_TRUE (setProjectTempo (p, 10.0, 4, 4, error)) << error;
    EXPECT_EQ (p.renderRange, (RenderRange{0, maxProjectFrames}));
}

TEST (TempoEdit, FitToBars)
{
    auto p = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 44100)})});
    juce::String error;
    EXPECT_FALSE (p.fitClipToBars (fixedId (2), 1.0, error));
    EXPECT_EQ (error, "Set a project tempo first: Fit uses its bars.");

    p.tempoBpm = 120.0;
    p.hasTimeSignature = true;
    p.numerator = 7;
    p.denominator = 8;
    EXPECT_FALSE (p.fitClipToBars (fixedId (9), 1.0, error));
    EXPECT_EQ (error, "Clip no longer exists.");
    for (const double bars : {0.0, -1.0, std::nan ("")})
    {
        EXPECT_FALSE (p.fitClipToBars (fixedId (2), bars, error));
        EXPECT_EQ (error, "Choose a positive number of bars.");
    }

    // One bar of 7/8 at 120 BPM is 7/8 of a whole note: 77175 frames.
    ASSERT_TRUE (p.fitClipToBars (fixedId (2), 1.0, error)) << error;
    const auto& clip = *p.findClip (fixedId (2));
    EXPECT_EQ (clip.timelineDurationFrames, 77175);
    const auto settings = *pitchTimeSettingsOf (clip);
    EXPECT_TRUE (settings.followTempo);
    // 77175 / 44100 = 1.75, so the source tempo that gives this length at 120 BPM is 120 * 1.75.
    EXPECT_DOUBLE_EQ (settings.sourceBpm, 210.0);

    // Four bars are 308700 frames. The percentage is taken against the 44100 source frames, not
    // against the 77175 just fitted, which would give 400.
    EXPECT_FALSE (p.fitClipToBars (fixedId (2), 4.0, error));
    EXPECT_EQ (error, "That length is 700 % of the original; the stretch range is 50-200 %.");
    // Infinity passes the check for a positive number and fails as a length instead. Only the
    // start of the sentence is compared, leaving the printed percentage open.
    EXPECT_FALSE (p.fitClipToBars (fixedId (2), std::numeric_limits<double>::infinity(), error));
    EXPECT_TRUE (error.startsWith ("That length is "));
}

TEST (TempoEdit, BpmFromName)
{
    struct Case
    {
        const char* name;
        std::optional<double> bpm;
    };
    // The number has to stand before the unit; a space or dash between them and upper case are
    // accepted. A name without a usable tempo gives no value, not zero.
    const Case cases[] = {
        {"kick_120bpm.wav", 120.0}, {"Loop 95 BPM.wav", 95.0},    {"tone2.5bpm", std::nullopt},
        {"bpm120", std::nullopt},   {"a 30bpm b 128 bpm", 128.0}, {"pad-87.5-bpm", 87.5},
        {"120bpm", 120.0},          {"x_301bpm", std::nullopt},   {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseBpmFromName (c.name), c.bpm) << c.name;
}

TEST (TempoEdit, LoopRange)
{
    auto p = tktest::makeProject();
    const juce::String sentence = "A loop range must start at or after zero and be longer than 16 frames.";
    juce::String error;
    ASSERT_TRUE (p.setRenderRange (RenderRange{0, 16}, error));
    for (const auto& range :
         {RenderRange{0, 15}, RenderRange{-1, 100}, RenderRange{10, 5}, RenderRange{0, maxProjectFrames + 1}})
    {
        EXPECT_FALSE (p.setRenderRange (range, error));
        EXPECT_EQ (error, sentence);
    }
    // The refused ranges left the accepted one in place.
    EXPECT_EQ (p.renderRange, (RenderRange{0, 16}));

    EXPECT_FALSE (p.loopEnabled());
    p.setLoopEnabled (true);
    EXPECT_TRUE (p.loopEnabled());
    ASSERT_TRUE (p.setRenderRange (std::nullopt, error));
    EXPECT_FALSE (p.loopEnabled()); // no range, no loop
    // The switch and the range are stored separately: loopEnabled() needs both, and removing the
    // range leaves the switch on.
    EXPECT_TRUE ((bool) p.uiState.extras["loopEnabled"]);
}
