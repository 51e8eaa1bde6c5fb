/*
 * Checks edits made on a whole arrangement: mute, solo and names, duplicating clips, moving a clip
 * to a new track and removing a crossfade. Each test builds a small project with fixed ids,
 * applies an edit and looks at the result. Refused edits are compared through the project's JSON
 * text, so a partial change to anything written there shows up. Edits that succeed must leave a
 * project that validate() accepts.
 */
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"
#include "lab/model/ProjectLimits.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
/** Track 1 holds clips 2 (0..1000) and 3 (1000..2000); track 4 holds clip 5 (500..1500). */
Project twoLanes()
{
    // The lanes are staggered on purpose: clip 2 moved straight down overlaps clip 5 by 500
    // frames, which is a partial overlap and so allowed.
    return tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000), makeClip (3, 1000, 1000)}),
                                 tktest::makeTrack (4, {makeClip (5, 500, 1000)})});
}

juce::String text (const Project& p)
{
    return projectToJsonText (p);
}
} // namespace

TEST (ArrangeEdits, MuteSoloNamesAndTitleKeepToTheirLimits)
{
    const auto longName = juce::String::repeatedString ("n", maxNameLength + 40);
    struct Case
    {
        const char* what;
        std::function<bool (Project&)> edit;
        bool changed;
        // Null for edits that change nothing. It is called only when a change is expected, since
        // calling an empty std::function throws.
        std::function<bool (const Project&)> holds;
    };
    // Names are trimmed before they are judged, so blanks and tabs alone count as no name and are
    // refused. A name that is too long is cut to maxNameLength, not refused. The master channel is
    // not a track here: a solo with its id is turned down like an unknown track.
    const Case cases[] = {
        {"mute on", [] (Project& p) { return p.setTrackMute (fixedId (1), true); }, true,
         [] (const Project& p) { return p.tracks[0].mute && !p.tracks[0].solo; }},
        {"solo on", [] (Project& p) { return p.setTrackSolo (fixedId (4), true); }, true,
         [] (const Project& p) { return p.tracks[1].solo && !p.tracks[1].mute; }},
        {"mute of an unknown track", [] (Project& p) { return p.setTrackMute (fixedId (9), true); }, false, nullptr},
        {"solo of MASTER", [] (Project& p) { return p.setTrackSolo (masterChannelId, true); }, false, nullptr},
        {"a name trimmed", [] (Project& p) { return p.renameTrack (fixedId (1), "  Drums "); }, true,
         [] (const Project& p) { return p.tracks[0].name == "Drums"; }},
        {"a long name cut", [&] (Project& p) { return p.renameTrack (fixedId (1), longName); }, true,
         [] (const Project& p) { return p.tracks[0].name.length() == maxNameLength; }},
        {"a blank name", [] (Project& p) { return p.renameTrack (fixedId (1), " \t "); }, false, nullptr},
        {"a name for an unknown track", [] (Project& p) { return p.renameTrack (fixedId (9), "X"); }, false, nullptr},
        {"a title", [&] (Project& p) { return p.setTitle (longName); }, true,
         [] (const Project& p) { return p.title.length() == maxNameLength; }},
        {"an empty title", [] (Project& p) { return p.setTitle ({}); }, false, nullptr},
    };
    for (const auto& c : cases)
    {
        auto project = twoLanes();
        const auto before = text (project);
        EXPECT_EQ (c.edit (project), c.changed) << c.what;
        if (c.changed)
            EXPECT_TRUE (c.holds (project)) << c.what;
        else
            EXPECT_EQ (text (project), before) << c.what;
        // Run after refused edits as well, so both outcomes must leave a valid project.
        juce::String error;
        EXPECT_TRUE (project.validate (error)) << c.what << ": " << error;
    }
}

TEST (ArrangeEdits, DuplicateClipsSelectsTheCopiesOrChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::StringArray ids;
        int laneDelta;
        juce::int64 frameDelta;
        int copies, tracksAfter;
    };
    // A lane delta that points below the last track adds one, so clip 5 moved down by one lane
    // raises the count from 2 to 3. Missing ids are skipped while the others are still copied;
    // only when no copy results must the project stay as it was.
    const Case cases[] = {
        {"right after, on the same lane", {fixedId (2), fixedId (3)}, 0, 2000, 2, 2},
        {"one lane down, half over clip 5: a crossfade there", {fixedId (2)}, 1, 0, 1, 2},
        {"below the last lane: a new track", {fixedId (5)}, 1, 5000, 1, 3},
        {"ids that are gone are left out", {fixedId (9), fixedId (3)}, 0, 3000, 1, 2},
        {"nothing that exists", {fixedId (9)}, 0, 100, 0, 2},
        {"past the largest project frame", {fixedId (2)}, 0, maxProjectFrames + 1, 0, 2},
    };
    for (const auto& c : cases)
    {
        auto project = twoLanes();
        // Gives the project a selection that differs from every expected result, so the check that
        // the copies become the selection cannot pass by accident.
        project.setSelectedClips ({fixedId (5)});
        const auto before = text (project);
        juce::String error;
        const auto copies = project.duplicateClips (c.ids, c.laneDelta, c.frameDelta, error);
        EXPECT_EQ (copies.size(), c.copies) << c.what;
        EXPECT_EQ ((int) project.tracks.size(), c.tracksAfter) << c.what;
        if (c.copies == 0)
        {
            EXPECT_EQ (text (project), before) << c.what;
            continue;
        }
        EXPECT_EQ (project.uiState.selectedClipIds, copies) << c.what;
        EXPECT_TRUE (project.validate (error)) << c.what << ": " << error;
    }
}

TEST (ArrangeEdits, MoveToANewTrackIsAllOrNothing)
{
    auto project = twoLanes();
    juce::String error, made;
    // The new track goes to the end, and the source track stays even though clip 5 was its only
    // clip.
    ASSERT_TRUE (project.moveClipToNewTrack (fixedId (5), 700, made, error)) << error;
    ASSERT_EQ (project.tracks.size(), 3u);
    EXPECT_EQ (project.tracks[2].trackId, made);
    EXPECT_EQ (project.tracks[2].name, "Track 4 2") << "named after the clip's track, made unique";
    ASSERT_EQ (project.tracks[2].clips.size(), 1u);
    EXPECT_EQ (project.tracks[2].clips[0].timelineStartFrame, 700);
    EXPECT_TRUE (project.tracks[1].clips.empty());

    struct Case
    {
        const char* what;
        juce::String clipId;
        juce::int64 start;
    };
    const Case refusals[] = {
        {"an unknown clip", fixedId (9), 0},
        {"a negative start", fixedId (2), -1},
        {"past the largest project frame", fixedId (2), maxProjectFrames + 1},
    };
    // These run on the project already changed above, now with three tracks. A fresh newId is used
    // for each case because "made" already holds the first new track's id.
    for (const auto& c : refusals)
    {
        const auto before = text (project);
        juce::String newId;
        EXPECT_FALSE (project.moveClipToNewTrack (c.clipId, c.start, newId, error)) << c.what;
        EXPECT_FALSE (error.isEmpty()) << c.what;
        EXPECT_TRUE (newId.isEmpty()) << c.what;
        EXPECT_EQ (text (project), before) << c.what << ": no empty track is left behind";
    }
}

TEST (ArrangeEdits, RemoveCrossfadeMeetsAtItsCentre)
{
    auto project = tktest::makeProject (
        {tktest::makeTrack (1, {makeClip (2, 1000, 1000, 5000), makeClip (3, 1800, 1200, 10000)})});
    // The fades are as long as the overlap: clip 2 ends at 2000 and clip 3 starts at 1800, which
    // makes 200 frames.
    project.tracks[0].clips[0].fadeOutFrames = 200;
    project.tracks[0].clips[1].fadeInFrames = 200;

    juce::String error;
    const auto before = text (project);
    EXPECT_FALSE (project.removeCrossfade (fixedId (2), fixedId (9), error));
    EXPECT_EQ (error, "Clip no longer exists.");
    EXPECT_EQ (text (project), before);

    ASSERT_TRUE (project.removeCrossfade (fixedId (2), fixedId (3), error)) << error;
    // The centre of the overlap 1800..2000 is 1900. The outgoing clip is shortened to it and the
    // incoming clip's start is moved up to it, so the clips touch without overlapping.
    EXPECT_EQ (project.findClip (fixedId (2))->endFrame(), 1900);
    EXPECT_EQ (project.findClip (fixedId (3))->timelineStartFrame, 1900);
    EXPECT_TRUE (project.validate (error)) << error;
}
