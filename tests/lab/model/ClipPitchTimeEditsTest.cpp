/*
 * Checks the pitch and time edits of a clip: stretch, bypass, reverse, rendered audio and
 * following the project tempo. The settings live in a processor entry on the clip, and the clip's
 * timeline length follows from its natural length and those settings. An edit therefore has to
 * update both together and still pass the placement rules of the track. The tests drive the edits
 * on a small project and read the entry back through pitchTimeSettingsOf(). Refusals are
 * recognised by their exact sentence.
 */
#include "lab/model/ClipPitchTimeEdits.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
const juce::String clipId = fixedId (2);
const juce::String coverSentence = "That would cover a whole clip on this track. Only partial overlaps crossfade.";

/** Clip 2 at 1000 with 44100 frames (one second), clip 3 free at 200000. */
Project project()
{
    // The wide gap lets clip 2 grow to twice its length, ending at 89200, without reaching clip 3.
    return tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 1000, 44100), makeClip (3, 200000, 1000)})});
}

const Clip& clipOf (const Project& p)
{
    // The clip must exist. Tests call this again after an edit instead of holding on to the clip,
    // since an edit may replace what the reference points to.
    return *p.findClip (clipId);
}

juce::String stretchSentence (const char* percent)
{
    return juce::String ("That length is ") + percent + " % of the original; the stretch range is 50-200 %.";
}
} // namespace

TEST (ClipPitchTimeEdits, SettingsThatChangeNothingRemoveTheProcessor)
{
    auto p = project();
    juce::String error;
    PitchTimeSettings settings;
    settings.targetFrames = 44100; // the natural length: no stretch
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error)) << error;
    EXPECT_EQ (clipOf (p).processors.getArray()->size(), 0);
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 44100);

    settings.followTempo = true;
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error)) << error;
    // Following alone is enough to keep the entry. The target of 44100 frames equals the natural
    // length, so it is stored as -1, meaning no target, with a ratio of 1.
    const auto kept = pitchTimeSettingsOf (clipOf (p));
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (kept->targetFrames, -1);
    EXPECT_EQ (kept->timeRatio, 1.0);
    EXPECT_TRUE (kept->followTempo);
    EXPECT_TRUE (isUuid (kept->processorId));
    const auto& entry = clipOf (p).processors[0];
    EXPECT_EQ (entry["version"].toString(), "0.1.0-p0");
    EXPECT_EQ (entry["parameters"]["provider"].toString(), pitchTimeProvider);
    EXPECT_EQ (entry["parameters"]["quality"].toString(), "default");
    // No source tempo was given, so the property is left out instead of being written with a
    // placeholder value.
    EXPECT_FALSE (entry["parameters"].getDynamicObject()->hasProperty ("sourceBpm"));
    EXPECT_TRUE (p.validate (error)) << error;

    ASSERT_TRUE (p.clearClipProcessors (clipId, error));
    EXPECT_EQ (clipOf (p).processors.getArray()->size(), 0);
}

TEST (ClipPitchTimeEdits, BypassKeepsTheNaturalLength)
{
    auto p = project();
    juce::String error;
    PitchTimeSettings settings;
    settings.timeRatio = 2.0;
    settings.bypass = true;
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error)) << error;
    // The ratio of 2 is stored but has no effect on the length until the bypass is turned off;
    // then 44100 * 2 = 88200.
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 44100);
    EXPECT_EQ (pitchTimeSettingsOf (clipOf (p))->timeRatio, 2.0);

    settings.bypass = false;
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error)) << error;
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 88200);

    // Grown into a neighbour: the placement sentence, nothing changed.
    auto crowded = project();
    // Clip 3 now covers 60000..61000, and the doubled clip 2 would run from 1000 to 89200, right
    // across it.
    crowded.tracks[0].clips[1].timelineStartFrame = 60000;
    const auto before = projectToJsonText (crowded);
    EXPECT_FALSE (crowded.setClipPitchTime (clipId, settings, error));
    EXPECT_EQ (error, coverSentence);
    EXPECT_EQ (projectToJsonText (crowded), before);
}

TEST (ClipPitchTimeEdits, RefusalsOfSetClipPitchTime)
{
    juce::String error;
    auto p = project();
    PitchTimeSettings settings;
    settings.timeRatio = 1.5;
    EXPECT_FALSE (p.setClipPitchTime (fixedId (9), settings, error));
    EXPECT_EQ (error, "Clip no longer exists.");

    // A render whose length does not match the settings is refused.
    settings.processedSha256 = tktest::fixedSha ('d');
    // The settings ask for 44100 * 1.5 = 66150 frames. A render that is one frame short is
    // refused, and the exact length is accepted and becomes the clip's audio.
    settings.processedFrames = 66149;
    EXPECT_FALSE (p.setClipPitchTime (clipId, settings, error));
    EXPECT_EQ (error, "The processed audio does not have the expected length.");
    settings.processedFrames = 66150;
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error)) << error;
    EXPECT_EQ (clipAudioSha256 (clipOf (p)), tktest::fixedSha ('d'));

    // Shorter than 16 frames.
    auto tiny = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 20)})});
    PitchTimeSettings half;
    half.timeRatio = 0.5;
    EXPECT_FALSE (tiny.setClipPitchTime (clipId, half, error));
    EXPECT_EQ (error, "That setting makes the clip too short.");

    // Out of the validator's range: its sentence, at frame 0 as elsewhere.
    PitchTimeSettings wild;
    wild.pitchSemitones = 30.0;
    const auto before = projectToJsonText (tiny);
    EXPECT_FALSE (tiny.setClipPitchTime (clipId, wild, error));
    EXPECT_EQ (error, "Clip pitch/time settings are out of range.");
    EXPECT_EQ (projectToJsonText (tiny), before);
}

TEST (ClipPitchTimeEdits, FadesAreCutToTheNewLength)
{
    auto p = project();
    p.tracks[0].clips[0].fadeInFrames = 30000;
    p.tracks[0].clips[0].fadeOutFrames = 14000;
    juce::String error;
    ASSERT_TRUE (p.stretchClipTo (clipId, {}, 22050, error)) << error;
    // The fade-in is cut first, from 30000 to the whole new length of 22050. That leaves no frames
    // for the fade-out, which drops to 0.
    EXPECT_EQ (clipOf (p).fadeInFrames, 22050);
    EXPECT_EQ (clipOf (p).fadeOutFrames, 0);
}

TEST (ClipPitchTimeEdits, StretchRange)
{
    struct Case
    {
        juce::int64 length;
        const char* percent; // null: accepted
    };
    // Both ends of the range are accepted: 22050 is exactly 50 % and 88200 exactly 200 %. The
    // sentence shows a rounded percentage, so a length just outside is refused with the limit's
    // own number: 88205 is 200.01 % and reads "200", 22049 is 49.998 % and reads "50".
    const Case cases[] = {
        {88200, nullptr}, {22050, nullptr}, {88205, "200"}, {22049, "50"}, {15, "0"}, {-100, "0"}, {200000, "454"},
    };
    for (const auto& c : cases)
    {
        auto p = project();
        // Moves clip 3 out of reach so that the stretch range alone decides. A length of 200000
        // would otherwise end at 201000 and cover clip 3 as well.
        p.tracks[0].clips[1].timelineStartFrame = 400000;
        juce::String error;
        const bool done = p.stretchClipTo (clipId, {}, c.length, error);
        EXPECT_EQ (done, c.percent == nullptr) << c.length;
        if (c.percent != nullptr)
            EXPECT_EQ (error, stretchSentence (c.percent));
        else
            EXPECT_EQ (clipOf (p).timelineDurationFrames, c.length);
    }

    auto p = project();
    juce::String error;
    EXPECT_FALSE (p.setClipLength (fixedId (9), 1000, error));
    EXPECT_EQ (error, "Clip no longer exists.");
    // Adding this length to the start frame would overflow, so the range has to be refused before
    // any end frame is worked out from it.
    EXPECT_FALSE (p.setClipLength (clipId, std::numeric_limits<juce::int64>::max(), error));
    EXPECT_TRUE (error.startsWith ("That length is "));
}

TEST (ClipPitchTimeEdits, Reverse)
{
    auto p = project();
    juce::String error;
    ASSERT_TRUE (p.setClipReverse (clipId, true, error)) << error;
    EXPECT_TRUE (clipIsReversed (clipOf (p)));
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 44100);

    // Same value on an active processor: nothing changes.
    const auto before = projectToJsonText (p);
    ASSERT_TRUE (p.setClipReverse (clipId, true, error));
    EXPECT_EQ (projectToJsonText (p), before);

    // On a bypassed processor it turns the bypass off.
    auto settings = *pitchTimeSettingsOf (clipOf (p));
    settings.bypass = true;
    ASSERT_TRUE (p.setClipPitchTime (clipId, settings, error));
    ASSERT_TRUE (p.setClipReverse (clipId, true, error));
    EXPECT_FALSE (pitchTimeSettingsOf (clipOf (p))->bypass);

    // Reverse was the only setting left with an effect, so turning it off removes the whole entry.
    ASSERT_TRUE (p.setClipReverse (clipId, false, error));
    EXPECT_EQ (clipOf (p).processors.getArray()->size(), 0);
}

TEST (ClipPitchTimeEdits, FollowTempo)
{
    auto p = project();
    juce::String error;
    struct Case
    {
        std::optional<double> bpm;
        bool follow;
        const char* sentence;
    };
    // The order of the checks matters. The tempo range comes first, even when following is off
    // (19.9). A missing source tempo is reported next, before the missing project tempo, although
    // this project lacks both. NaN counts as out of range.
    const Case refusals[] = {
        {500.0, true, "Source tempo must be between 20 and 400 BPM."},
        {19.9, false, "Source tempo must be between 20 and 400 BPM."},
        {std::nan (""), true, "Source tempo must be between 20 and 400 BPM."},
        {std::nullopt, true, "Follow tempo needs the sound's own tempo."},
        {120.0, true, "Set a project tempo first: following needs one."},
    };
    for (const auto& c : refusals)
    {
        EXPECT_FALSE (p.setClipFollowTempo (clipId, c.bpm, c.follow, error));
        EXPECT_EQ (error, c.sentence);
    }

    p.tempoBpm = 120.0;
    ASSERT_TRUE (p.setClipFollowTempo (clipId, 60.0, true, error)) << error;
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 22050); // one beat at 60 is half a second at 120
    EXPECT_TRUE (pitchTimeSettingsOf (clipOf (p))->followTempo);

    // A new length keeps following, with the source tempo that fits it.
    ASSERT_TRUE (p.setClipLength (clipId, 33075, error)) << error;
    // The length is 33075 / 44100 = 0.75 of the natural one, and a source tempo of 0.75 * 120 = 90
    // gives that ratio.
    const auto following = *pitchTimeSettingsOf (clipOf (p));
    EXPECT_TRUE (following.followTempo);
    EXPECT_DOUBLE_EQ (following.sourceBpm, 90.0);

    // Off without a tempo: the length stays and "sourceBpm" is no longer written.
    ASSERT_TRUE (p.setClipFollowTempo (clipId, std::nullopt, false, error)) << error;
    EXPECT_EQ (clipOf (p).timelineDurationFrames, 33075);
    EXPECT_FALSE (clipOf (p).processors[0]["parameters"].getDynamicObject()->hasProperty ("sourceBpm"));

    // Without a grid, a length change drops following.
    ASSERT_TRUE (p.setClipFollowTempo (clipId, 60.0, true, error)) << error;
    // With the project tempo gone, no source tempo can be fitted to the new length, so the length
    // wins and following is turned off.
    p.tempoBpm.reset();
    ASSERT_TRUE (p.setClipLength (clipId, 40000, error)) << error;
    EXPECT_FALSE (pitchTimeSettingsOf (clipOf (p))->followTempo);
}
