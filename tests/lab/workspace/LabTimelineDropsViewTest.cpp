// Sounds dropped on the LAB workspace's timeline: the ghost while a drag is over it, and the clip the workspace's
// import puts where it showed.
#include "LabTimelineRig.h"

#include "lab/workspace/TimelineFixture.h"

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::frameAtPixel;
using tktest::makeProject;
using tktest::makeTrack;

namespace
{
/** Track 1 holds a clip from x 400 to 600, track 2 is empty. */
Project dropProject()
{
    return makeProject ({makeTrack (0x101, {clipBetween (1, 400, 600)}), makeTrack (0x102)});
}

class LabTimelineDrops : public tktest::TimelineWorkspaceTest
{
protected:
    /** A tone of that many pixels of the fixture view, written once. */
    juce::String wav (const juce::String& name, double pixels)
    {
        const auto file = env.root().getChildFile ("drops/" + name);
        if (!file.existsAsFile())
            tktest::writeSineWav (file, 2, pixels / 100.0);
        return file.getFullPathName();
    }

    /** "lane: x-x" of the clip the last import added (its lane in the project, -1 for none), once it is in. */
    juce::String added (size_t clipsBefore)
    {
        const auto clipCount = [this]
        {
            size_t count = 0;
            for (const auto& track : lab().getProject().tracks)
                count += track.clips.size();
            return count;
        };
        EXPECT_TRUE (tktest::pumpUntil ([&] { return clipCount() > clipsBefore; })) << lab().getStatusText();
        const auto& tracks = lab().getProject().tracks;
        for (size_t lane = 0; lane < tracks.size(); ++lane)
            for (const auto& clip : tracks[lane].clips)
                if (!clip.clipId.startsWith ("00000000-0000-4000-8000-"))
                    return juce::String ((int) lane) + ": " +
                           juce::String (tktest::xOfFrame (clip.timelineStartFrame)) + "-" +
                           juce::String (tktest::xOfFrame (clip.endFrame()));
        return "none";
    }
};
} // namespace

TEST_F (LabTimelineDrops, AFileLandsAtTheGhostsFrameAndLane)
{
    const struct
    {
        const char* what;
        juce::Point<int> at;
        int lane;
        float startX;
        const char* label;
        const char* lands;
    } cases[] = {
        {"a free spot of a lane", {700, 116}, 0, 700, "0:03.300", "0: 700-800"},
        {"a spot whose span is taken goes to a new track",
         {350 + 200, 116},
         -1,
         550,
         "0:01.800  NEW TRACK",
         "2: 550-650"},
        {"the span touching a clip's end is free", {600, 116}, 0, 600, "0:02.300", "0: 600-700"},
        {"over the header column the drop starts at zero", {250, 182}, 1, 370, "0:00.000", "1: 370-470"},
        {"below the last lane a new track", {900, 300}, -1, 900, "0:05.300  NEW TRACK", "2: 900-1000"},
    };

    const auto kick = wav ("Kick One.WAV", 100);
    for (const auto& c : cases)
    {
        open (dropProject());
        auto& timeline = this->timeline();

        ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, c.at)) << c.what;
        const auto ghost = timeline.currentDropGhost();
        EXPECT_TRUE (ghost.active) << c.what;
        EXPECT_EQ (ghost.lane, c.lane) << c.what;
        EXPECT_EQ (ghost.startFrame, frameAtPixel (c.startX)) << c.what;
        EXPECT_EQ (ghost.lengthFrames, frameAtPixel (470)) << c.what;
        EXPECT_EQ (dropGhostLabel ({&lab().getProject(), false}, ghost.startFrame, ghost.lane, ghost.snapLabel),
                   juce::String (c.label))
            << c.what;

        ASSERT_TRUE (tktest::dropFiles (timeline, {kick}, c.at)) << c.what;
        EXPECT_FALSE (timeline.currentDropGhost().active) << c.what;
        EXPECT_EQ (added (1), c.lands) << c.what;
        EXPECT_EQ (stepsSinceInstall(), 1) << c.what;
    }
}

TEST_F (LabTimelineDrops, SnappingTheLengthLookupAndRefusedDrags)
{
    auto project = dropProject();
    project.tempoBpm = 120.0;
    open (project);
    auto& timeline = this->timeline();
    int lookups = 0;
    timeline.sourceLength = [&lookups, workspaceLookup = timeline.sourceLength] (const juce::String& key)
    {
        ++lookups;
        return workspaceLookup (key);
    };

    // With snapping on a drop lands on the nearest grid line however far, and the ghost says so.
    tktest::click (*tktest::findButton (lab(), "SNAP v"));
    lab().setGridResolution ("BAR");
    const auto kick = wav ("Kick One.WAV", 100);
    ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, {650, 182}));
    ASSERT_TRUE (tktest::dragFilesOver (timeline, {kick}, {610, 182})); // 40 px from the line, 10 px from an edge
    EXPECT_EQ (timeline.currentDropGhost().startFrame, frameAtPixel (570));
    EXPECT_EQ (timeline.currentDropGhost().snapLabel, "BAR");
    ASSERT_TRUE (tktest::dropFiles (timeline, {kick}, {610, 182}));
    EXPECT_EQ (lookups, 1); // asked once for the key, the drop reused it
    EXPECT_EQ (added (1), "1: 570-670");

    // A list with anything but WAV files is refused as a whole.
    EXPECT_FALSE (tktest::dropFiles (timeline, {kick, "/drops/c.mp3"}, {600, 182}));
    EXPECT_FALSE (timeline.currentDropGhost().active);

    // LAB items dragged inside the window: only the ADD SOUND kinds are taken; a result lands where it showed.
    const auto id = juce::String::repeatedString ("ab", 32);
    SourceItem result;
    result.kind = SourceItem::generationResult;
    result.id = id;
    result.file = juce::File (wav ("result.wav", 50));
    result.durationSec = 0.5;
    lab().setSources ({}, {result});
    install (project);
    lab().setGridResolution ("BAR");
    const juce::DragAndDropTarget::SourceDetails artifact{"lab-artifact:" + id, nullptr, {1000, 116}};
    const juce::DragAndDropTarget::SourceDetails library{"tk-artifact:00", nullptr, {1000, 116}};
    EXPECT_FALSE (timeline.isInterestedInDragSource (library));
    ASSERT_TRUE (timeline.isInterestedInDragSource (artifact));
    timeline.itemDragEnter (artifact);
    EXPECT_EQ (timeline.currentDropGhost().sourceKey, "artifact:" + id);
    EXPECT_EQ (timeline.currentDropGhost().lengthFrames, frameAtPixel (420));
    timeline.itemDragExit (artifact);
    EXPECT_FALSE (timeline.currentDropGhost().active);
    timeline.itemDropped (artifact);
    EXPECT_EQ (added (1), "0: 970-1020");
}
