/*
 * Checks edits on a project's tracks: naming, adding, removing, reordering, and setting gain and
 * pan. Tracks are addressed by id, and an edit with an unknown id returns false. Adding a track
 * runs the requested name through the same kind of uniqueness rule that the first test checks
 * directly. Two tests finish with validate(), so the edits have to leave a project that the model
 * itself accepts.
 */
#include "lab/model/TrackEdits.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonekiln::lab;
using tktest::fixedId;

TEST (TrackEdits, UniqueNames)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    project.tracks[0].name = "DRUMS";
    const auto longName = juce::String::repeatedString ("x", 200);

    struct Case
    {
        juce::String requested, expected;
    };
    // Names are trimmed and compared without regard to case, but the result keeps the requested
    // spelling: "drums" collides with "DRUMS" and becomes "drums 2". Blank names fall back to
    // "Sound". uniqueTrackName only proposes a name, so the rows do not affect each other.
    const Case cases[] = {
        {"  drums  ", "drums 2"}, {"Bass", "Bass"}, {longName, longName.substring (0, 150)},
        {"   ", "Sound"},         {{}, "Sound"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (uniqueTrackName (project, c.requested), c.expected) << c.requested;

    project.addTrack ("Sound");
    project.addTrack ("drums 2");
    EXPECT_EQ (uniqueTrackName (project, " "), "Sound 2");
    // Both "DRUMS" and "drums 2" are taken by now, so the number goes on to 3.
    EXPECT_EQ (uniqueTrackName (project, "Drums"), "Drums 3");
}

TEST (TrackEdits, AddTrackTakesColoursInTurn)
{
    auto project = tktest::makeProject();
    // Five colours, then the first one again for the sixth track.
    const char* expected[] = {"orange", "cyan", "yellow", "neutral", "aqua", "orange"};
    for (const auto* colour : expected)
    {
        // The reference is used only until the next addTrack, which may move the stored tracks.
        const auto& track = project.addTrack ("Lane");
        EXPECT_EQ (track.colorToken, colour);
        EXPECT_TRUE (isUuid (track.trackId));
        EXPECT_EQ (track.channelEq, ChannelEq{});
    }
    EXPECT_EQ (project.tracks[5].name, "Lane 6");
    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;
}

TEST (TrackEdits, RemoveTrackDropsItsClipsFromTheSelection)
{
    auto project =
        tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 100), tktest::makeClip (3, 200, 100)}),
                              tktest::makeTrack (4, {tktest::makeClip (5, 0, 100)})});
    // The selection mixes both tracks, with the surviving clip in the middle, so removal has to
    // pick out entries on either side of it.
    project.uiState.selectedClipIds = {fixedId (2), fixedId (5), fixedId (3)};
    EXPECT_TRUE (project.removeTrack (fixedId (1)));
    // The track is already gone, so a second removal reports false.
    EXPECT_FALSE (project.removeTrack (fixedId (1)));
    EXPECT_EQ (project.uiState.selectedClipIds, juce::StringArray{fixedId (5)});
    ASSERT_EQ (project.tracks.size(), 1u);
    EXPECT_EQ (project.assets.size(), 1u);
}

TEST (TrackEdits, MoveTrackKeepsTheOthersInOrder)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1), tktest::makeTrack (2), tktest::makeTrack (3)});
    const auto order = [&project]
    {
        juce::StringArray ids;
        for (const auto& track : project.tracks)
            ids.add (track.trackId);
        return ids;
    };
    EXPECT_TRUE (project.moveTrack (fixedId (3), 0));
    EXPECT_EQ (order(), (juce::StringArray{fixedId (3), fixedId (1), fixedId (2)}));
    // The index is the final position: track 3 goes from 0 to 1 and ends up between the others.
    EXPECT_TRUE (project.moveTrack (fixedId (3), 1));
    EXPECT_EQ (order(), (juce::StringArray{fixedId (1), fixedId (3), fixedId (2)}));
    // With three tracks, 2 is the last valid index.
    EXPECT_FALSE (project.moveTrack (fixedId (1), 3));
    EXPECT_FALSE (project.moveTrack (fixedId (1), -1));
    EXPECT_FALSE (project.moveTrack (fixedId (9), 0));
    EXPECT_EQ (order(), (juce::StringArray{fixedId (1), fixedId (3), fixedId (2)}));
}

TEST (TrackEdits, ChannelGainAndPanAreLimitedAndNeverANumberThatIsNone)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1)});
    const auto id = fixedId (1);
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double typed, trackGain, masterGain, pan;
    };
    // Out-of-range values are limited, not refused, infinities included. Each target has its own
    // range: 1.0e308 gives 48 dB on a track, 12 dB on the master and a pan of 1.
    const Case cases[] = {
        {-6.5, -6.5, -6.5, -1.0}, {1.0e308, 48.0, 12.0, 1.0},   {-1.0e308, -120.0, -120.0, -1.0},
        {inf, 48.0, 12.0, 1.0},   {-inf, -120.0, -120.0, -1.0}, {0.25, 0.25, 0.25, 0.25},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (project.setChannelGain (id, c.typed)) << c.typed;
        EXPECT_TRUE (project.setChannelGain (tonekiln::lab::masterChannelId, c.typed)) << c.typed;
        EXPECT_TRUE (project.setTrackPan (id, c.typed)) << c.typed;
        EXPECT_EQ (project.tracks[0].gainDb, c.trackGain) << c.typed;
        EXPECT_EQ (project.masterGainDb, c.masterGain) << c.typed;
        EXPECT_EQ (project.tracks[0].pan, c.pan) << c.typed;
    }

    // NaN has no nearest limit, so it is refused; the copy shows that no refused call changed the
    // project.
    const auto before = project;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE (project.setChannelGain (id, nan));
    EXPECT_FALSE (project.setChannelGain (tonekiln::lab::masterChannelId, nan));
    EXPECT_FALSE (project.setTrackPan (id, nan));
    EXPECT_FALSE (project.setChannelGain (fixedId (2), 0.0)) << "no such track";
    EXPECT_FALSE (project.setTrackPan (tonekiln::lab::masterChannelId, 0.0)) << "MASTER has no pan";
    EXPECT_TRUE (project == before);
    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;
}
