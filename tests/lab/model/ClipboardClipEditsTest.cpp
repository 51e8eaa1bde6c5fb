/*
 * Copies clips out of small fixture projects, pastes them into the same or another project, and
 * checks the tracks, start frames, fades and ids that result. copyClips turns clip ids into
 * entries whose lane and frame offsets are relative to the copied group; pasteClips adds those
 * offsets to a target lane and frame. The returned ids follow the order of the entries, and the
 * checks rely on that when they look clips up by index. An empty result means nothing was pasted,
 * with a reason in the optional error text when the result would not validate.
 */
#include "lab/model/ClipboardClip.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
Project twoLanes()
{
    auto project = tktest::makeProject (
        {tktest::makeTrack (1, {makeClip (2, 5000, 1000)}), tktest::makeTrack (3, {makeClip (4, 5500, 1000)})});
    project.tracks[0].clips[0].processors = tktest::pitchTimeProcessors (
        tktest::jsonObject ({{"pitchSemitones", 0.0}, {"timeRatio", 1.0}, {"sourceBpm", 120.0}}));
    return project;
}
} // namespace

TEST (ClipboardClipEdits, CopyRecordsOffsetsAndDeepProcessors)
{
    auto project = twoLanes();
    // Offsets count from the topmost lane and earliest start of the copied clips, not from the
    // first id given: clip 4 comes first yet gets lane 1 and frame 5500 - 5000 = 500. Id 99
    // matches no clip and is skipped without ending the copy.
    const auto entries = copyClips (project, {fixedId (4), fixedId (99), fixedId (2)});
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].clip.clipId, fixedId (4));
    EXPECT_EQ (entries[0].laneOffset, 1);
    EXPECT_EQ (entries[0].frameOffset, 500);
    EXPECT_EQ (entries[0].trackName, "Track 3");
    EXPECT_EQ (entries[1].laneOffset, 0);
    EXPECT_EQ (entries[1].frameOffset, 0);

    // The copy shares no JSON with the project: changing the project's entry leaves the copy alone.
    auto* parameters = project.tracks[0].clips[0].processors[0]["parameters"].getDynamicObject();
    parameters->setProperty ("pitchSemitones", 5.0);
    EXPECT_EQ ((double) entries[1].clip.processors[0]["parameters"]["pitchSemitones"], 0.0);
    EXPECT_EQ (entries[1].clip.processors[0]["processorId"].toString(), fixedId (0x900));

    EXPECT_TRUE (copyClips (project, {fixedId (77)}).empty());
}

TEST (ClipboardClipEdits, PasteFollowsLanesAndMakesTracks)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 5000, 1000)})});
    auto source = twoLanes();
    source.tracks[1].name = "Track 1"; // the new track's name must be made unique
    auto entries = copyClips (source, {fixedId (2), fixedId (4)});
    entries.push_back (entries[1]);
    // A third entry on lane offset 1, far enough from the second to fit on the same track: pasted
    // at 100 they cover 600..1600 and 3100..4100.
    entries.back().frameOffset = 3000;

    const auto pasted = pasteClips (project, entries, 0, 100);
    ASSERT_EQ (pasted.size(), 3);
    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[1].name, "Track 1 2");
    ASSERT_EQ (project.tracks[1].clips.size(), 2u); // the later lane-offset-1 entry follows onto that track

    const auto* first = project.findClip (pasted[0]);
    EXPECT_EQ (first->timelineStartFrame, 100);
    EXPECT_NE (pitchTimeSettingsOf (*first)->processorId, fixedId (0x900)); // a fresh processor id
    EXPECT_EQ (project.findClip (pasted[1])->timelineStartFrame, 600);
    EXPECT_EQ (project.findClip (pasted[2])->timelineStartFrame, 3100);
    EXPECT_TRUE (project.uiState.selectedClipIds.isEmpty());

    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;

    // A negative paste frame starts at 0; an occupied lane sends the entry to a new track.
    auto again = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000)})});
    // The frame is raised to 0, where clip 2 already covers 0..1000. The entry has exactly the
    // same span, so it cannot form a crossfade and needs a track of its own.
    const auto atZero = pasteClips (again, {entries[0]}, 0, -50);
    ASSERT_EQ (atZero.size(), 1);
    EXPECT_EQ (again.findClip (atZero[0])->timelineStartFrame, 0);
    EXPECT_EQ (again.tracks.size(), 2u);
    EXPECT_EQ (again.tracks[1].name, "Track 1 2");
}

TEST (ClipboardClipEdits, PasteOverlapCrossfadesAndSkipsMissingMedia)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000)})});
    auto entries = copyClips (project, {fixedId (2)});
    auto foreign = entries[0];
    // No asset of the project has this hash, so this entry is dropped while the other one is still
    // pasted.
    foreign.clip.assetSha256 = tktest::fixedSha ('e');
    entries.push_back (foreign);

    // The existing clip ends at 1000 and the pasted one starts at 800, so the 200 shared frames
    // become the fade-out of one and the fade-in of the other, on the same track.
    const auto pasted = pasteClips (project, entries, 0, 800);
    ASSERT_EQ (pasted.size(), 1);
    EXPECT_EQ (project.tracks.size(), 1u);
    EXPECT_EQ (project.tracks[0].clips[0].fadeOutFrames, 200);
    EXPECT_EQ (project.findClip (pasted[0])->fadeInFrames, 200);
}

TEST (ClipboardClipEdits, PasteThatWouldNotValidateChangesNothing)
{
    // Copied in a 44.1 kHz project, pasted into a 48 kHz one: its duration no longer matches its source.
    auto source = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000)})});
    const auto entries = copyClips (source, {fixedId (2)});

    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    // 1000 source frames at 44.1 kHz last about 1088 frames at 48 kHz, but the copied clip still
    // says 1000.
    project.projectSampleRate = 48000;
    const auto before = projectToJsonText (project);
    juce::String error;
    EXPECT_TRUE (pasteClips (project, entries, 0, 0, &error).isEmpty());
    EXPECT_EQ (error, "Clip timeline duration does not match its source range.");
    EXPECT_EQ (projectToJsonText (project), before);

    // A start beyond the largest project frame is refused the same way.
    EXPECT_TRUE (pasteClips (source, entries, 0, maxProjectFrames + 1, &error).isEmpty());
}
