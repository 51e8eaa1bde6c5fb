/*
 * Checks where clips may lie on a track and what happens to their neighbours. The placement test
 * sorts a span into free, partial overlap or refused, and the edits build on these rules: a plain
 * add needs free space, while placing, moving and replacing may overlap partially and then get
 * crossfades. The tests start from small fixed layouts and check frames, fades, track order and
 * the selection. A refused edit must report its exact sentence and, where the JSON text is
 * compared, leave the project as it was.
 */
#include "lab/model/ClipPlacement.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

namespace
{
// These sentences must match the messages of the code under test letter for letter, as they are
// compared as whole strings.
const juce::String coverSentence = "That would cover a whole clip on this track. Only partial overlaps crossfade.";
const juce::String insideSentence =
    "That would lie completely inside a clip on this track. Only partial overlaps crossfade.";
const juce::String threeSentence = "Three clips would overlap at once on this track.";

/** One track: clip 2 at 1000..2000, clip 3 at 1800..3000 (crossfading over 200). */
Project crossfadingPair()
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 1000, 1000), makeClip (3, 1800, 1200)})});
    // The fades are set by hand to the length of the overlap, 2000 - 1800 = 200, because the clips
    // are put straight into the track without an edit that would set them.
    project.tracks[0].clips[0].fadeOutFrames = 200;
    project.tracks[0].clips[1].fadeInFrames = 200;
    return project;
}

juce::String text (const Project& project)
{
    return projectToJsonText (project);
}
} // namespace

TEST (ClipPlacementEdits, PlacementTestTable)
{
    const auto track = crossfadingPair().tracks[0];
    struct Case
    {
        juce::int64 start, end;
        juce::String ignored;
        // 0 is free, 1 is a partial overlap that can crossfade, and 2 is refused with a sentence.
        int outcome;
        juce::String sentence;
    };
    // Clips include their start frame but not their end frame, so touching is free. A span equal
    // to a clip counts as covering it, not as lying inside it. Several rules can apply at once:
    // 1200..1900 lies inside clip 2 and also runs 100 frames into clip 3, and is reported as
    // inside. With clip 2 ignored, 1900..2500 is judged against clip 3 alone and lies inside
    // 1800..3000.
    const Case cases[] = {
        {0, 1000, {}, 0, {}},                // touches the first clip at its start
        {3000, 4000, {}, 0, {}},             // touches the last clip at its end
        {0, 1100, {}, 1, {}},                // partial over the first clip's head
        {2900, 4000, {}, 1, {}},             // partial over the last clip's tail
        {1000, 1500, {}, 2, insideSentence}, // shares a start, ends earlier
        {1000, 2000, {}, 2, coverSentence},  // exactly the clip
        {500, 2500, {}, 2, coverSentence},
        {1200, 1900, {}, 2, insideSentence},
        {1900, 2500, {}, 2, threeSentence}, // its overlap with clip 3 meets clip 2 too
        {1900, 2500, fixedId (2), 2, insideSentence},
        {900, 1500, fixedId (2), 0, {}},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (track.checkPlacement (c.ignored, c.start, c.end, &error), c.outcome) << c.start << ".." << c.end;
        EXPECT_EQ (error, c.sentence) << c.start << ".." << c.end;
    }
    EXPECT_FALSE (track.overlapsOtherClip ({}, 3000, 3100));
    // One shared frame, 2999, is enough for an overlap.
    EXPECT_TRUE (track.overlapsOtherClip ({}, 2999, 3100));
    EXPECT_FALSE (track.overlapsOtherClip (fixedId (3), 2999, 3100));
}

TEST (ClipPlacementEdits, AddClipPlacesOnlyIntoFreeSpace)
{
    auto project = crossfadingPair();
    // This asset has half the project's sample rate, so its 2205 frames take 4410 frames on the
    // timeline. The clip's source range stays in the asset's own frames.
    auto asset = tktest::makeAsset ('b', 22050, 2205);
    project.assets.push_back (asset);

    juce::String id;
    // Frame 3000 is exactly where clip 3 ends, the first free position after the pair.
    ASSERT_TRUE (project.addClip (asset, fixedId (1), 3000, &id));
    const auto* clip = project.findClip (id);
    ASSERT_NE (clip, nullptr);
    EXPECT_TRUE (isUuid (id));
    EXPECT_EQ (clip->timelineDurationFrames, 4410);
    EXPECT_EQ (clip->sourceOutFrame, 2205);
    EXPECT_EQ (project.tracks[0].clips.back().clipId, id);
    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;

    const auto before = text (project);
    EXPECT_FALSE (project.addClip (asset, fixedId (1), 2999)); // partial overlap is not free space
    EXPECT_FALSE (project.addClip (asset, fixedId (9), 0));    // no such track
    EXPECT_FALSE (project.addClip (asset, fixedId (1), -1));
    EXPECT_FALSE (project.addClip (asset, fixedId (1), maxProjectFrames + 1));
    EXPECT_FALSE (project.addClip (tktest::makeAsset ('c'), fixedId (1), 100000)); // asset not in the project
    EXPECT_EQ (text (project), before);
}

TEST (ClipPlacementEdits, PlaceAssetAsClip)
{
    auto project = crossfadingPair();
    const auto asset = tktest::makeAsset ('b', 44100, 1000);

    // Stale or empty track ids make a new track; a negative start places at 0.
    const auto first = placeAssetAsClip (project, asset, fixedId (77), -50, "Drums");
    ASSERT_TRUE (first.isNotEmpty());
    EXPECT_EQ (project.assets.size(), 2u);
    EXPECT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[1].name, "Drums");
    EXPECT_EQ (project.tracks[1].colorToken, "cyan");
    EXPECT_EQ (project.findClip (first)->timelineStartFrame, 0);
    ASSERT_TRUE (placeAssetAsClip (project, asset, {}, 5000, "Drums").isNotEmpty());
    // The name is already taken by the track made above, so a number is added to keep it unique.
    EXPECT_EQ (project.tracks[2].name, "Drums 2");

    // A partial overlap crossfades on the named track.
    const auto partial = placeAssetAsClip (project, asset, fixedId (1), 2500, "X");
    ASSERT_TRUE (partial.isNotEmpty());
    EXPECT_EQ (project.tracks.size(), 3u);
    EXPECT_EQ (project.findClip (partial)->fadeInFrames, 500);
    EXPECT_EQ (project.findClip (partial)->fadeCurve, "equal-power");

    // No room on the lane: a new track.
    const auto refused = placeAssetAsClip (project, asset, fixedId (1), 1200, "Lane");
    ASSERT_TRUE (refused.isNotEmpty());
    EXPECT_EQ (project.tracks.back().name, "Lane");

    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;
}

TEST (ClipPlacementEdits, PlaceAssetThatCannotBePlacedLeavesNoTrack)
{
    auto project = crossfadingPair();
    // An asset without frames passes as a record but cannot become a clip, so the track made for
    // it has to be taken away again.
    const auto empty = tktest::makeAsset ('b', 44100, 0);
    EXPECT_TRUE (placeAssetAsClip (project, empty, {}, 0, "Empty").isEmpty());
    EXPECT_EQ (project.tracks.size(), 1u);
    EXPECT_NE (project.findAsset (empty.sha256), nullptr); // the asset record stays
}

TEST (ClipPlacementEdits, ReplaceClipWithAsset)
{
    auto project = crossfadingPair();
    project.uiState.selectedClipIds = {fixedId (3)};
    const auto asset = tktest::makeAsset ('b', 44100, 1000);
    juce::String error;

    // The new clip takes over the start frame and the track, but has its own id. The selection of
    // the old clip is dropped and not passed on to the new one.
    const auto id = replaceClipWithAsset (project, fixedId (3), asset, error);
    ASSERT_TRUE (id.isNotEmpty()) << error;
    EXPECT_EQ (project.findClip (fixedId (3)), nullptr);
    EXPECT_EQ (project.findClip (id)->timelineStartFrame, 1800);
    EXPECT_EQ (project.tracks.size(), 1u);
    EXPECT_TRUE (project.uiState.selectedClipIds.isEmpty());

    EXPECT_TRUE (replaceClipWithAsset (project, fixedId (99), asset, error).isEmpty());
    EXPECT_EQ (error, "That clip no longer exists.");

    // A result with no frames cannot be placed: the replaced clip stays where it was.
    const auto before = text (project);
    EXPECT_TRUE (replaceClipWithAsset (project, id, tktest::makeAsset ('c', 44100, 0), error).isEmpty());
    EXPECT_EQ (error, "The result could not be placed.");
    EXPECT_EQ (text (project), before);
}

TEST (ClipPlacementEdits, MoveClipRules)
{
    // A function instead of a shared project, so that each case starts from an untouched layout.
    const auto base = []
    {
        return tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000), makeClip (3, 2000, 1000)}),
                                     tktest::makeTrack (4, {makeClip (5, 500, 1000)})});
    };
    struct Case
    {
        int clip;
        int track;
        juce::int64 start;
        juce::String sentence; // empty: succeeds
    };
    // A start at 1500 on track 1 overlaps clip 3 by 500 frames and is allowed, while on track 4 it
    // only touches the end of clip 5. Starts of 2000 and 500 would lie exactly on another clip and
    // are refused. The case past the project's limit gets the general sentence about durations,
    // not one about the position.
    const Case cases[] = {
        {2, 1, 1500, {}},
        {2, 1, 0, {}}, // to frame 0, where it is
        {2, 4, 1500, {}},
        {2, 1, 2000, coverSentence},
        {2, 1, -1, "A clip cannot start before zero."},
        {9, 1, 0, "Clip or track no longer exists."},
        {2, 9, 0, "Clip or track no longer exists."},
        {3, 4, 500, coverSentence},
        {2, 1, maxProjectFrames + 1, "Clip timeline duration does not match its source range."},
    };
    for (const auto& c : cases)
    {
        auto project = base();
        const auto before = text (project);
        juce::String error;
        const bool moved = project.moveClip (fixedId (c.clip), fixedId (c.track), c.start, error);
        EXPECT_EQ (moved, c.sentence.isEmpty()) << c.clip << " " << c.start << " " << error;
        EXPECT_EQ (error, c.sentence);
        if (!moved)
        {
            EXPECT_EQ (text (project), before);
        }
    }

    auto project = base();
    juce::String error;
    ASSERT_TRUE (project.moveClip (fixedId (2), fixedId (4), 1200, error)) << error;
    EXPECT_EQ (project.tracks[0].clips.size(), 1u);
    EXPECT_EQ (project.tracks[1].clips.back().clipId, fixedId (2)); // appended to the target track
    // Clip 5 ends at 1500 and the moved clip starts at 1200, so both fades become 300 frames.
    EXPECT_EQ (project.tracks[1].clips[0].fadeOutFrames, 300);      // a move that makes an overlap crossfades
    EXPECT_EQ (project.tracks[1].clips[1].fadeInFrames, 300);

    // Moving the incoming clip away again ends the crossfade.
    ASSERT_TRUE (project.moveClip (fixedId (2), fixedId (4), 5000, error)) << error;
    // The fades came from the overlap, so the clip that stays behind loses its fade too.
    EXPECT_EQ (project.tracks[1].clips[0].fadeOutFrames, 0);
    EXPECT_EQ (project.tracks[1].clips[1].fadeInFrames, 0);
}

TEST (ClipPlacementEdits, MoveClipsTogether)
{
    const auto base = []
    {
        return tktest::makeProject ({tktest::makeTrack (1, {makeClip (2, 0, 1000), makeClip (3, 2000, 1000)}),
                                     tktest::makeTrack (4, {makeClip (5, 4000, 1000)})});
    };
    const juce::String fixed = "That position would put a clip over another, or three clips at once, on a track. "
                               "Only partial overlaps crossfade.";
    struct Case
    {
        juce::StringArray ids;
        juce::int64 delta;
        int lanes;
        juce::String sentence;
    };
    // The move is all or nothing: one missing id or one clip before zero refuses the whole group.
    // Lane steps must stay within the existing two tracks, as no track is added here. The two
    // extreme deltas check that adding them to a start frame cannot wrap around into a position
    // that looks valid.
    const Case cases[] = {
        {{fixedId (3), fixedId (2)}, 100, 1, {}},
        {{fixedId (2), fixedId (9)}, 0, 0, "A selected clip no longer exists."},
        {{fixedId (3), fixedId (2)}, -1, 0, "Clips cannot start before zero."},
        {{fixedId (2)}, 0, 2, "Not enough tracks for that move."},
        {{fixedId (5)}, 0, -2, "Not enough tracks for that move."},
        {{fixedId (2)}, 4000, 1, fixed}, // onto clip 5
        {{fixedId (2)}, std::numeric_limits<juce::int64>::min(), 0, "Clips cannot start before zero."},
        {{fixedId (2)}, std::numeric_limits<juce::int64>::max(), 0, fixed},
    };
    for (const auto& c : cases)
    {
        auto project = base();
        // Clip 5 is selected so that a refused move which still touched the selection would change
        // the compared text.
        project.uiState.selectedClipIds = {fixedId (5)};
        const auto before = text (project);
        juce::String error;
        const bool moved = project.moveClips (c.ids, c.delta, c.lanes, error);
        EXPECT_EQ (moved, c.sentence.isEmpty()) << error;
        EXPECT_EQ (error, c.sentence);
        if (!moved)
        {
            EXPECT_EQ (text (project), before);
        }
    }

    auto project = base();
    juce::String error;
    ASSERT_TRUE (project.moveClips ({fixedId (3), fixedId (2)}, 100, 1, error)) << error;
    ASSERT_EQ (project.tracks[1].clips.size(), 3u);
    EXPECT_EQ (project.tracks[1].clips[1].clipId, fixedId (3)); // list order of the ids
    EXPECT_EQ (project.tracks[1].clips[2].clipId, fixedId (2));
    EXPECT_EQ (project.tracks[1].clips[2].timelineStartFrame, 100);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ (project.uiState.selectedClipIds, (juce::StringArray{fixedId (3), fixedId (2)}));

    auto empty = base();
    empty.uiState.selectedClipIds = {fixedId (2)};
    // An empty list counts as success, and like any other successful move it makes the given ids
    // the selection.
    ASSERT_TRUE (empty.moveClips ({}, 10, 0, error));
    EXPECT_TRUE (empty == base()); // only the selection changed, to empty
}

TEST (ClipPlacementEdits, RemoveAndReplaceClip)
{
    auto project = crossfadingPair();
    project.uiState.selectedClipIds = {fixedId (3), fixedId (2)};
    ASSERT_TRUE (project.removeClip (fixedId (3)));
    // The second call finds no clip and reports false. Only the removed id leaves the selection;
    // clip 2 stays selected.
    EXPECT_FALSE (project.removeClip (fixedId (3)));
    EXPECT_EQ (project.uiState.selectedClipIds, juce::StringArray{fixedId (2)});
    EXPECT_EQ (project.tracks[0].clips[0].fadeOutFrames, 200); // the partner keeps its fade as a plain fade

    project = crossfadingPair();
    juce::String error;
    // A copy, edited freely and handed back: replaceClip() finds the clip to replace by its
    // clipId, which is why an unknown id is refused further down.
    auto changed = project.tracks[0].clips[1];
    changed.timelineStartFrame = 1900;
    ASSERT_TRUE (project.replaceClip (changed, error)) << error;
    // Clip 3 now starts at 1900, so the overlap with clip 2 shrinks to 2000 - 1900 = 100 and the
    // partner's fade is adjusted with it.
    EXPECT_EQ (project.tracks[0].clips[0].fadeOutFrames, 100);

    // From 900 the clip reaches 2100 and would cover all of clip 2 at 1000..2000.
    changed.timelineStartFrame = 900;
    EXPECT_FALSE (project.replaceClip (changed, error));
    EXPECT_EQ (error, coverSentence);

    changed.clipId = fixedId (42);
    EXPECT_FALSE (project.replaceClip (changed, error));
    EXPECT_EQ (error, "Clip no longer exists.");

    changed = project.tracks[0].clips[1];
    changed.timelineDurationFrames += 1; // no longer its source length
    const auto before = text (project);
    EXPECT_FALSE (project.replaceClip (changed, error));
    EXPECT_EQ (error, "Clip timeline duration does not match its source range.");
    EXPECT_EQ (text (project), before);
}

TEST (ClipPlacementEdits, ClipGainBounds)
{
    auto project = crossfadingPair();
    juce::String error;
    EXPECT_TRUE (project.setClipGain (fixedId (2), -120.0, error));
    EXPECT_TRUE (project.setClipGain (fixedId (2), 48.0, error));
    // Both limits themselves are accepted above. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "too low or too high" alone would let it through.
    for (const double gain : {48.0001, -120.5, std::nan ("")})
    {
        EXPECT_FALSE (project.setClipGain (fixedId (2), gain, error));
        EXPECT_EQ (error, "Clip gain is out of range.");
    }
    // The refused values left the last accepted gain in place.
    EXPECT_EQ (project.tracks[0].clips[0].gainDb, 48.0);
    EXPECT_FALSE (project.setClipGain (fixedId (9), 0.0, error));
    EXPECT_EQ (error, "Clip no longer exists.");
}
