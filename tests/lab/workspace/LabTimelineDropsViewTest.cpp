// Sounds dropped on the timeline: the ghost while a drag is over it, and the drop that lands where it showed.
#include "LabTimelineRig.h"

#include "lab/workspace/TimelineFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::frameAtPixel;
using tktest::makeProject;
using tktest::makeTrack;
using tktest::TimelineRig;

namespace
{
const juce::String kick = "/drops/Kick One.WAV";

/** Track 1 holds a clip from x 400 to 600, track 2 is empty. */
Project dropProject()
{
    return makeProject ({makeTrack (0x101, {clipBetween (1, 400, 600)}), makeTrack (0x102)});
}
} // namespace

TEST (LabTimelineDrops, AFileLandsAtTheGhostsFrameAndLane)
{
    const struct
    {
        const char* what;
        juce::Point<int> at;
        int lane;
        float startX;
        const char* label;
    } cases[] = {
        {"a free spot of a lane", {700, 116}, 0, 700, "0:03.300"},
        {"a spot whose span is taken goes to a new track", {350 + 200, 116}, -1, 550, "0:01.800  NEW TRACK"},
        {"the span touching a clip's end is free", {600, 116}, 0, 600, "0:02.300"},
        {"over the header column the drop starts at zero", {250, 182}, 1, 370, "0:00.000"},
        {"below the last lane a new track", {900, 300}, -1, 900, "0:05.300  NEW TRACK"},
    };

    for (const auto& c : cases)
    {
        TimelineRig rig (dropProject());
        rig.sourceLengths[kick] = frameAtPixel (470); // 100 px long
        auto& timeline = rig.timeline();

        ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, c.at)) << c.what;
        const auto ghost = timeline.currentDropGhost();
        EXPECT_TRUE (ghost.active) << c.what;
        EXPECT_EQ (ghost.lane, c.lane) << c.what;
        EXPECT_EQ (ghost.startFrame, frameAtPixel (c.startX)) << c.what;
        EXPECT_EQ (ghost.lengthFrames, frameAtPixel (470)) << c.what;
        EXPECT_EQ (dropGhostLabel ({&rig.project, false}, ghost.startFrame, ghost.lane, ghost.snapLabel),
                   juce::String (c.label))
            << c.what;

        ASSERT_TRUE (tktest::dropFiles (timeline, {kick}, c.at)) << c.what;
        const auto trackId = ghost.lane >= 0 ? rig.project.tracks[(size_t) ghost.lane].trackId : juce::String();
        EXPECT_EQ (rig.events.joinIntoString ("|"),
                   "drop " + kick + " on [" + trackId + "] at " + juce::String (ghost.startFrame))
            << c.what;
        EXPECT_FALSE (timeline.currentDropGhost().active) << c.what;
    }
}

TEST (LabTimelineDrops, SnappingTheLengthLookupAndRefusedDrags)
{
    auto project = dropProject();
    project.tempoBpm = 120.0;
    TimelineRig rig (project);
    auto& timeline = rig.timeline();
    int lookups = 0;
    timeline.sourceLength = [&lookups] (const juce::String&)
    {
        ++lookups;
        return (juce::int64) 0; // unknown: previewed 24 px wide
    };

    // With snapping on a drop lands on the nearest grid line however far, and the ghost says so.
    timeline.snapping.snapEnabled = true;
    timeline.snapping.applyGridResolution ("BAR", project.tempoGrid());
    ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, {650, 182}));
    ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, {610, 182})); // 40 px from the line, 10 px from an edge
    EXPECT_EQ (timeline.currentDropGhost().startFrame, frameAtPixel (570));
    EXPECT_EQ (timeline.currentDropGhost().snapLabel, "BAR");
    ASSERT_TRUE (tktest::dropFiles (timeline, {kick, "/drops/b.wav"}, {610, 182}));
    EXPECT_EQ (rig.events.joinIntoString ("|"), "drop " + kick + "|/drops/b.wav on [" + tktest::fixedId (0x102) +
                                                    "] at " + juce::String (frameAtPixel (570)));
    EXPECT_EQ (lookups, 1); // asked once for the key, the drop reused it

    // A list with anything but WAV files is refused as a whole.
    rig.events.clear();
    EXPECT_FALSE (tktest::dropFiles (timeline, {kick, "/drops/c.mp3"}, {600, 182}));
    EXPECT_TRUE (rig.events.isEmpty());
    EXPECT_FALSE (timeline.currentDropGhost().active);

    // LAB items dragged inside the window: only the ADD SOUND kinds are taken.
    const juce::DragAndDropTarget::SourceDetails artifact{
        "lab-artifact:" + juce::String::repeatedString ("ab", 32), nullptr, {1000, 116}};
    const juce::DragAndDropTarget::SourceDetails library{"tk-artifact:00", nullptr, {1000, 116}};
    EXPECT_FALSE (timeline.isInterestedInDragSource (library));
    ASSERT_TRUE (timeline.isInterestedInDragSource (artifact));
    timeline.itemDragEnter (artifact);
    EXPECT_EQ (timeline.currentDropGhost().sourceKey, "artifact:" + juce::String::repeatedString ("ab", 32));
    timeline.itemDragExit (artifact);
    EXPECT_FALSE (timeline.currentDropGhost().active);
    timeline.itemDropped (artifact);
    EXPECT_EQ (rig.events.joinIntoString ("|"), "drop artifact:" + juce::String::repeatedString ("ab", 32) + " on [" +
                                                    tktest::fixedId (0x101) + "] at " +
                                                    juce::String (frameAtPixel (970)));
}
