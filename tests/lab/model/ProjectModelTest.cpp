/*
 * Checks the in-memory LAB project model without reading or writing project files. Each test
 * builds its own values, mostly with the tktest builders, and then queries them, so no state
 * passes between tests. Covered are value copies, defaults, ids, timestamps, frame arithmetic and
 * lookups that hand out pointers into the project. The last test follows a clip's processors array
 * from raw JSON values to typed settings and on to the audio the clip plays.
 */
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/PitchTimeTarget.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;

// Edits the copy at several depths, from the asset list down to a single effect parameter, then
// reads the same places in the original. A member that shared storage between copies would show up
// here as a changed original.
TEST (ProjectModel, CopyIsAnIndependentSnapshot)
{
    auto clip = tktest::makeClip (2, 0, 1000);
    clip.processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchSemitones", 3}}));
    auto track = tktest::makeTrack (1, {clip});
    track.inserts.push_back (tktest::makeInsert (10, "delay"));
    auto original = tktest::makeProject ({track});
    original.uiState.extras.set ("rulerMode", "bars");

    auto copy = original;
    copy.tracks[0].clips[0].gainDb = -6.0;
    copy.tracks[0].inserts[0].parameters[2] = 10.0f;
    // Assigning a new array swaps the copy's value and leaves the array the original holds
    // untouched, so its pitch/time entry must still be found below.
    copy.tracks[0].clips[0].processors = juce::Array<juce::var>();
    copy.assets[0].frames = 1;
    copy.uiState.extras.set ("rulerMode", "time");
    copy.uiState.selectedClipIds.add ("x");

    EXPECT_FALSE (copy == original);
    EXPECT_EQ (original.tracks[0].clips[0].gainDb, 0.0);
    // 375 is the default that makeInsert took from the delay's effect spec; the copy now holds 10
    // in the same slot.
    EXPECT_EQ (original.tracks[0].inserts[0].parameters[2], 375.0f);
    EXPECT_TRUE (pitchTimeSettingsOf (original.tracks[0].clips[0]).has_value());
    EXPECT_EQ (original.assets[0].frames, 441000);
    EXPECT_EQ (original.uiState.extras["rulerMode"].toString(), "bars");
    EXPECT_TRUE (original.uiState.selectedClipIds.isEmpty());
}

TEST (ProjectModel, DefaultsAndVocabularies)
{
    const Project project;
    EXPECT_EQ (project.title, "Untitled");
    EXPECT_EQ (project.projectSampleRate, 44100);
    EXPECT_TRUE (project.projectId.isEmpty() && project.createdAt.isEmpty());
    EXPECT_FALSE (project.tempoBpm.has_value() || project.renderRange.has_value());
    EXPECT_TRUE (project.masterEq.isDefault());
    EXPECT_EQ (project.uiState.pixelsPerSecond, 100.0);

    const Clip clip;
    EXPECT_EQ (clip.fadeCurve, "linear");
    EXPECT_TRUE (clip.processors.isArray());

    // The vocabularies are case-sensitive: a capitalised spelling is not a member. The index check
    // after them also pins the order of the colour tokens.
    EXPECT_FALSE (trackColourTokens().contains ("Orange"));
    EXPECT_FALSE (fadeCurveNames().contains ("LINEAR"));
    EXPECT_FALSE (assetProvenanceKinds().contains ("LOCAL"));
    EXPECT_EQ (trackColourTokens()[4], "aqua");

    // One band with a gain is enough to leave the default state, and so is the switch alone with
    // the bands untouched.
    ChannelEq eq;
    eq.bands[2].gainDb = 0.5;
    EXPECT_FALSE (eq.isDefault());
    ChannelEq on;
    on.on = true;
    EXPECT_FALSE (on.isDefault());
}

TEST (ProjectModel, UuidRule)
{
    // Upper-case digits pass, and so does a third group that starts with 6: the rule checks the
    // shape, not the version digit.
    EXPECT_TRUE (isUuid ("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"));
    EXPECT_TRUE (isUuid (newUuidString()));
    // Still 36 characters, but the first hyphen is one place late. The next two fail on a non-hex
    // last digit and on a length of 35.
    EXPECT_FALSE (isUuid ("0a1b2c3d4-e5f-6a7b-8c9d-0e1f2a3b4c5d"));
    EXPECT_FALSE (isUuid ("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5g"));
    EXPECT_FALSE (isUuid ("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5"));

    const auto id = newUuidString();
    EXPECT_EQ (id, id.toLowerCase());
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1 characters precede it), which
    // holds the version in a UUID.
    EXPECT_EQ (id[14], '4');
    EXPECT_NE (id, newUuidString());
}

TEST (ProjectModel, CreateNewAndTimestamps)
{
    const auto project = Project::createNew ("Demo", 48000);
    EXPECT_TRUE (isUuid (project.projectId));
    EXPECT_EQ (project.title, "Demo");
    EXPECT_EQ (project.projectSampleRate, 48000);
    // Equality to the millisecond needs one clock reading for both fields; two separate readings
    // could differ.
    EXPECT_EQ (project.createdAt, project.updatedAt);

    // Date, T, time with milliseconds, then Z or a signed hours:minutes offset.
    const auto stamp = nowIso8601();
    // The shortest stamp is 23 characters of local date and time plus a Z. The assertion stops the
    // test before the fixed positions below are read from a shorter string.
    ASSERT_GE (stamp.length(), 24);
    const auto local = stamp.substring (0, 23);
    EXPECT_EQ (local.retainCharacters ("-T:."), "--T::.") << stamp;
    EXPECT_TRUE (local.removeCharacters ("-T:.").containsOnly ("0123456789")) << stamp;
    EXPECT_EQ (local.indexOfChar ('T'), 10) << stamp;
    const auto offset = stamp.substring (23);
    // An offset such as +01:00 has six characters with its colon at index 3.
    EXPECT_TRUE (offset == "Z" || (offset.length() == 6 && (offset[0] == '+' || offset[0] == '-') && offset[3] == ':'))
        << stamp;
}

TEST (ProjectModel, FrameConversionAndLengths)
{
    EXPECT_EQ (convertFrameCount (44100, 44100, 48000), 48000);
    // Results round to the nearest frame: 1 x 44100 / 48000 = 0.92 gives 1, and 10 x 48000 / 44100
    // = 10.88 gives 11. Equal rates return the count as it is, even a negative one.
    EXPECT_EQ (convertFrameCount (1, 48000, 44100), 1);
    EXPECT_EQ (convertFrameCount (10, 44100, 48000), 11);
    EXPECT_EQ (convertFrameCount (-7, 48000, 48000), -7);

    PitchTimeParams params;
    // In these parameters a target of 0 or -1 means no explicit target, so the length comes from
    // the ratio and the rates. From 1 upwards the target is the result.
    params.targetFrames = 0;
    EXPECT_EQ (pitchTimeTargetFrames (1000, 44100, params), 1000);
    params.targetFrames = 1;
    EXPECT_EQ (pitchTimeTargetFrames (1000, 44100, params), 1);
    params.targetFrames = -1;
    params.timeRatio = 1.5;
    params.outputRate = 44100;
    // 44100 x 1.5 x 44100 / 48000 = 60775.3, rounded to 60775. An output rate of 0, used next,
    // keeps the source rate.
    EXPECT_EQ (pitchTimeTargetFrames (44100, 48000, params), 60775);
    params.timeRatio = 1.5;
    params.outputRate = 0;
    EXPECT_EQ (pitchTimeTargetFrames (3, 44100, params), 5); // 4.5 rounds away from zero

    auto project = tktest::makeProject();
    project.projectSampleRate = 48000;
    auto clip = tktest::makeClip (1, 0, 11, 0);
    // makeClip assumes equal rates. Here 10 source frames at 44100 Hz become 10.88 at 48000 Hz,
    // hence the timeline length of 11.
    clip.sourceOutFrame = 10;
    EXPECT_EQ (project.naturalLengthOf (clip), 11);

    PitchTimeSettings settings;
    settings.timeRatio = 2.0;
    EXPECT_EQ (project.processedLength (clip, settings), 22); // 10 x 2 x 48000 / 44100 = 21.77
    // An explicit target wins over the ratio, which is still 2.
    settings.targetFrames = 500;
    EXPECT_EQ (project.processedLength (clip, settings), 500);

    // With its asset not in the project a clip has no known length, so both lengths are 0, even
    // with a target of 500 set. The stretch ratio stays finite: 11 timeline frames give 11.0, as
    // if the natural length were 1.
    clip.assetSha256 = tktest::fixedSha ('b');
    EXPECT_EQ (project.naturalLengthOf (clip), 0);
    EXPECT_EQ (project.processedLength (clip, settings), 0);
    EXPECT_EQ (project.stretchRatioOf (clip), 11.0);
}

TEST (ProjectModel, Lookups)
{
    // Track 0 holds clips at 0 to 100 and 500 to 600, track 1 one clip at 2000 to 2100; the
    // expected ends and lanes below follow from this.
    auto track1 = tktest::makeTrack (1, {tktest::makeClip (2, 0, 100), tktest::makeClip (3, 500, 100)});
    auto track2 = tktest::makeTrack (4, {tktest::makeClip (5, 2000, 100)});
    track2.inserts = {tktest::makeInsert (20, "chorus"), tktest::makeInsert (21, "reverb")};
    auto project = tktest::makeProject ({track1, track2});
    project.masterInserts = {tktest::makeInsert (30, "distortion")};

    EXPECT_EQ (project.trackIndex (fixedId (4)), 1);
    EXPECT_EQ (project.trackIndex (fixedId (99)), -1);
    EXPECT_EQ (project.findTrack (fixedId (99)), nullptr);

    Track* owner = nullptr;
    ASSERT_NE (project.findClip (fixedId (5), &owner), nullptr);
    EXPECT_EQ (owner, &project.tracks[1]);
    // A failed search also resets the owner to null, so a caller does not keep the track of an
    // earlier hit.
    EXPECT_EQ (project.findClip (fixedId (99), &owner), nullptr);
    EXPECT_EQ (owner, nullptr);

    EXPECT_EQ (project.endFrame(), 2100);
    EXPECT_EQ (tktest::makeProject().endFrame(), 0);
    // Unknown ids are skipped: the later end of clips 2 and 3 is 500 + 100 = 600. If no id
    // matches, the end is 0 and the top lane is -1.
    EXPECT_EQ (project.selectionEndFrame ({fixedId (2), fixedId (3), fixedId (99)}), 600);
    EXPECT_EQ (project.selectionEndFrame ({fixedId (99)}), 0);
    EXPECT_EQ (project.topLaneOf ({fixedId (5), fixedId (3)}), 0);
    EXPECT_EQ (project.topLaneOf ({fixedId (99)}), -1);

    // Comparing addresses proves that the lookup returns the project's own EQ and not a copy, so
    // edits through the pointer reach the project.
    EXPECT_EQ (project.channelEqOf (masterChannelId), &project.masterEq);
    EXPECT_EQ (project.channelEqOf (fixedId (4)), &project.tracks[1].channelEq);
    EXPECT_EQ (project.insertsOf (fixedId (99)), nullptr);

    juce::String channel;
    int index = -1;
    // The search covers track chains and the master chain, and reports the channel id and the
    // position within that chain.
    ASSERT_NE (project.locateEffect (fixedId (21), &channel, &index), nullptr);
    EXPECT_EQ (channel, fixedId (4));
    EXPECT_EQ (index, 1);
    ASSERT_NE (project.locateEffect (fixedId (30), &channel, &index), nullptr);
    EXPECT_EQ (channel, "MASTER");
    EXPECT_EQ (index, 0);

    std::vector<EffectInstance>* chain = nullptr;
    auto* effect = project.findEffect (fixedId (20), &chain);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (chain, &project.tracks[1].inserts);
    EXPECT_EQ (effect->kind, "chorus");
}

TEST (ProjectModel, PitchTimeEntry)
{
    auto clip = tktest::makeClip (1, 0, 100);
    EXPECT_FALSE (pitchTimeSettingsOf (clip).has_value());

    const auto parameters = tktest::jsonObject ({{"pitchSemitones", 2.5},
                                                 {"targetFrames", 0},
                                                 {"processedSha256", tktest::fixedSha ('c')},
                                                 {"processedFrames", 90},
                                                 {"reverse", true}});
    clip.processors = tktest::pitchTimeProcessors (parameters);
    const auto settings = pitchTimeSettingsOf (clip);
    ASSERT_TRUE (settings.has_value());
    EXPECT_EQ (settings->pitchSemitones, 2.5);
    // The entry has no timeRatio, so the neutral ratio of 1 is filled in.
    EXPECT_EQ (settings->timeRatio, 1.0);
    EXPECT_EQ (settings->targetFrames, 0);
    EXPECT_EQ (settings->processorId, fixedId (0x900));
    EXPECT_TRUE (clipHasActivePitchTime (clip));
    EXPECT_TRUE (clipIsReversed (clip));
    EXPECT_EQ (clipAudioSha256 (clip), tktest::fixedSha ('c'));

    // The editable form keeps the user's settings but drops the finished render, which belongs to
    // the settings as they were before an edit.
    const auto editable = editablePitchTimeSettings (clip);
    EXPECT_TRUE (editable.processedSha256.isEmpty() && editable.processedFrames == 0);
    EXPECT_EQ (editable.pitchSemitones, 2.5);

    // Target 0 alone is active; identity settings are not.
    clip.processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"targetFrames", 0}}));
    EXPECT_TRUE (clipHasActivePitchTime (clip));
    clip.processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchCents", 0}}));
    EXPECT_FALSE (clipHasActivePitchTime (clip));
    // An inactive entry leaves the clip on its own asset.
    EXPECT_EQ (clipAudioSha256 (clip), tktest::fixedSha ('a'));

    // Two entries or another algorithm: unprocessed.
    auto two = tktest::pitchTimeProcessors (parameters);
    two.append (two[0]);
    clip.processors = two;
    EXPECT_FALSE (pitchTimeSettingsOf (clip).has_value());
    clip.processors = tktest::pitchTimeProcessors (parameters, "other");
    EXPECT_FALSE (pitchTimeSettingsOf (clip).has_value());

    // A reversed clip whose render is not finished plays nothing yet.
    clip.processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"reverse", true}}));
    EXPECT_EQ (clipAudioSha256 (clip), "");
}
