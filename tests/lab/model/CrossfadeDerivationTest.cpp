/*
 * Checks how crossfades are found from clip positions and how fades follow when an edit changes
 * those positions. crossfadesOf reads the overlaps of one track. syncCrossfades is called on the
 * project as it was before an edit and adjusts the edited project handed to it, using the old
 * overlaps to tell crossfade fades from fades set by hand. The table test therefore keeps an
 * untouched copy, edits a second one directly, syncs, and compares fades and curves.
 */
#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

TEST (CrossfadeDerivation, PairsOfOneTrack)
{
    // Listed out of time order: C (3000..4000), A (0..1000), B (900..2000), D inside B, E (1900..3100).
    auto track = tktest::makeTrack (1, {makeClip (3, 3000, 1000), makeClip (1, 0, 1000), makeClip (2, 900, 1100),
                                        makeClip (4, 1200, 100), makeClip (5, 1900, 1200)});
    const auto crossfades = crossfadesOf (track);

    // The result is in time order whatever the order of the clips: A/B share 900..1000, B/E
    // 1900..2000 and E/C 3000..3100. D (1200..1300) lies wholly inside B and makes no pair. The
    // third id is the track's, which happens to share number 1 with clip A.
    ASSERT_EQ (crossfades.size(), 3u);
    EXPECT_EQ (crossfades[0], (Crossfade{fixedId (1), fixedId (2), fixedId (1), 900, 100}));
    EXPECT_EQ (crossfades[1], (Crossfade{fixedId (2), fixedId (5), fixedId (1), 1900, 100}));
    EXPECT_EQ (crossfades[2], (Crossfade{fixedId (5), fixedId (3), fixedId (1), 3000, 100}));

    // Touching clips and clips sharing a start are no crossfade.
    EXPECT_TRUE (crossfadesOf (tktest::makeTrack (1, {makeClip (1, 0, 1000), makeClip (2, 1000, 500)})).empty());
    EXPECT_TRUE (crossfadesOf (tktest::makeTrack (1, {makeClip (1, 0, 1000), makeClip (2, 0, 500)})).empty());
    EXPECT_TRUE (crossfadesOf (tktest::makeTrack (1, {makeClip (1, 0, 1000), makeClip (2, 0, 2000)})).empty());
}

namespace
{
/** A clip of 1000 frames with its fades. */
struct ClipSpec
{
    int id;
    juce::int64 start;
    juce::int64 fadeIn = 0, fadeOut = 0;
    // The curve differs from the equal-power of a new crossfade, so a test can tell a kept curve
    // from a newly given one.
    const char* curve = "linear";
};

/** A clip's fades after the sync; a null curve is not checked. */
struct Fades
{
    int id;
    juce::int64 fadeIn, fadeOut;
    const char* curve = nullptr;
};

/** The edit a case makes on its copy of the project. */
struct Edit
{
    Project& project;

    // Dereferences without a null check, so a case may only name clips listed in its own project.
    Clip& clip (int id) { return *project.findClip (fixedId (id)); }
    // Writes the start directly and leaves the fades as they were, so any change of fades after an
    // edit comes from syncCrossfades.
    void move (int id, juce::int64 start) { clip (id).timelineStartFrame = start; }
};

// Puts the clips on a single track whose id, 100, stays clear of the small clip ids. The fades are
// taken as given, so a spec with an overlap must also state fades of that length.
Project projectOf (const std::vector<ClipSpec>& specs)
{
    std::vector<Clip> clips;
    for (const auto& spec : specs)
    {
        auto clip = makeClip (spec.id, spec.start, 1000);
        clip.fadeInFrames = spec.fadeIn;
        clip.fadeOutFrames = spec.fadeOut;
        clip.fadeCurve = spec.curve;
        clips.push_back (clip);
    }
    return tktest::makeProject ({tktest::makeTrack (100, std::move (clips))});
}
} // namespace

TEST (CrossfadeDerivation, AnEditReDerivesTheFadesOfItsCrossfades)
{
    // A crossfade of 100 frames between clips 1 and 2, and clip 3 far after them.
    const std::vector<ClipSpec> pair{{1, 0, 0, 100}, {2, 900, 100, 0}, {3, 5000}};
    const std::vector<ClipSpec> sCurvePair{{1, 0, 0, 100, "s-curve"}, {2, 900, 100, 0, "s-curve"}, {3, 5000}};
    const struct
    {
        const char* what;
        std::vector<ClipSpec> before;
        std::function<void (Edit&)> edit;
        // Clips left out here get no check of their own fades; validate still covers the whole
        // project.
        std::vector<Fades> expected;
    } cases[] = {
        {"a new overlap gets equal-power fades",
         {{1, 0}, {2, 2000}},
         [] (Edit& e) { e.move (2, 800); },
         {{1, 0, 200, "equal-power"}, {2, 200, 0, "equal-power"}}},
        {"touching clips get nothing and keep their fades",
         {{1, 0}, {2, 2000}},
         [] (Edit& e)
         {
             // Clip 2 now starts exactly where clip 1 ends. There is no overlap before or after
             // the edit, so the 30 frames set by hand are left alone.
             e.move (2, 1000);
             e.clip (2).fadeInFrames = 30;
         },
         {{1, 0, 0}, {2, 30, 0, "linear"}}},
        {"an existing pair keeps its curves, even different ones, and follows the overlap",
         {{1, 0, 0, 100, "s-curve"}, {2, 900, 100, 0, "linear"}},
         [] (Edit& e) { e.move (2, 700); },
         {{1, 0, 300, "s-curve"}, {2, 300, 0, "linear"}}},
        {"a vanished overlap resets both fades", pair, [] (Edit& e) { e.move (2, 3000); }, {{1, 0, 0}, {2, 0, 0}}},
        {"a fade changed meanwhile is no longer the crossfade's and stays",
         pair,
         [] (Edit& e)
         {
             // The old overlap was 100 frames and the fade-in is now 50, so the sync takes it for
             // a fade set by hand and does not reset it to 0.
             e.move (2, 3000);
             e.clip (2).fadeInFrames = 50;
         },
         {{2, 50, 0}}},
        {"an outgoing clip that leaves one crossfade for another keeps its fade",
         pair,
         [] (Edit& e)
         {
             // Clip 1 ends up at 4100..5100 and overlaps clip 3 (5000..6000) by 100 frames, as it
             // did clip 2 before. Its fade-out must not be reset for the lost pair, and clip 3
             // keeps its linear curve instead of getting equal-power.
             e.move (2, 3000);
             e.move (1, 4100);
         },
         {{1, 0, 100}, {3, 100, 0, "linear"}}},
        {"a new crossfade takes the curve of its incoming clip's old one",
         sCurvePair,
         [] (Edit& e)
         {
             // Clip 2 stays the incoming side but now follows clip 3, with 1000 - 800 = 200 shared
             // frames. Its former s-curve goes to both sides, including clip 3, which was linear.
             e.move (1, 10000);
             e.move (3, 0);
             e.move (2, 800);
         },
         {{3, 0, 200, "s-curve"}, {2, 200, 0, "s-curve"}}},
        {"the overlap shortens the other fade, and a muted track crossfades",
         {{1, 0, 900, 0}, {2, 2000}},
         [] (Edit& e)
         {
             // The overlap is 200 frames, so clip 1 gets a fade-out of 200 and its fade-in is cut
             // from 900 to 800 to keep their sum within 1000 frames.
             e.move (2, 800);
             e.project.tracks[0].mute = true;
         },
         {{1, 800, 200}}},
    };
    for (const auto& c : cases)
    {
        const auto before = projectOf (c.before);
        auto edited = before;
        Edit edit{edited};
        c.edit (edit);
        // The old state is the object called and the edited one the argument that gets changed;
        // swapped, the old pairs could not be recognized.
        before.syncCrossfades (edited);
        juce::String error;
        EXPECT_TRUE (edited.validate (error)) << c.what << ": " << error;
        for (const auto& fades : c.expected)
        {
            const auto& clip = *edited.findClip (fixedId (fades.id));
            EXPECT_EQ (clip.fadeInFrames, fades.fadeIn) << c.what << ", clip " << fades.id;
            EXPECT_EQ (clip.fadeOutFrames, fades.fadeOut) << c.what << ", clip " << fades.id;
            if (fades.curve != nullptr)
            {
                EXPECT_EQ (clip.fadeCurve, fades.curve) << c.what << ", clip " << fades.id;
            }
        }
    }
}

TEST (CrossfadeDerivation, AnUnsyncedRemovalLeavesAPlainFadeThatALaterSyncResets)
{
    // Removing one clip of a crossfade leaves the other's fade as a plain fade when the removal is not synced;
    // a later sync against a project that still had the pair resets it, since it equals the old overlap.
    const auto before = projectOf ({{1, 0}, {2, 2000}});
    auto edited = before;
    Edit{edited}.move (2, 800);
    before.syncCrossfades (edited);
    auto removed = edited;
    // Takes out clip 2, the second in the list, and leaves clip 1 with a fade-out of 200 and no
    // partner.
    removed.tracks[0].clips.erase (removed.tracks[0].clips.begin() + 1);
    EXPECT_EQ (removed.tracks[0].clips[0].fadeOutFrames, 200);
    auto resynced = removed;
    // Here edited is the old state: its overlap of 200 equals the leftover fade-out, so the sync
    // treats that fade as part of the lost crossfade and clears it.
    edited.syncCrossfades (resynced);
    EXPECT_EQ (resynced.tracks[0].clips[0].fadeOutFrames, 0);
}
