#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::fixedId;
using tktest::makeClip;

TEST (CrossfadeDerivation, PairsOfOneTrack)
{
    // Listed out of time order: C (3000..4000), A (0..1000), B (900..2000), D inside B, E (1900..3100).
    auto track = tktest::makeTrack (1, {makeClip (3, 3000, 1000), makeClip (1, 0, 1000), makeClip (2, 900, 1100),
                                        makeClip (4, 1200, 100), makeClip (5, 1900, 1200)});
    const auto crossfades = crossfadesOf (track);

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
struct Fixture
{
    Project before;

    explicit Fixture (std::vector<Clip> clips)
    {
        before = tktest::makeProject ({tktest::makeTrack (100, std::move (clips))});
    }

    Clip& clip (Project& p, int id) { return *p.findClip (fixedId (id)); }
};
} // namespace

TEST (CrossfadeDerivation, NewOverlapGetsEqualPowerAndFades)
{
    Fixture f ({makeClip (1, 0, 1000), makeClip (2, 2000, 1000)});
    auto edited = f.before;
    f.clip (edited, 2).timelineStartFrame = 800;
    f.before.syncCrossfades (edited);

    EXPECT_EQ (f.clip (edited, 1).fadeOutFrames, 200);
    EXPECT_EQ (f.clip (edited, 2).fadeInFrames, 200);
    EXPECT_EQ (f.clip (edited, 1).fadeCurve, "equal-power");
    EXPECT_EQ (f.clip (edited, 2).fadeCurve, "equal-power");
    juce::String error;
    EXPECT_TRUE (edited.validate (error)) << error;

    // Touching: nothing arises and fades stay untouched.
    auto touching = f.before;
    f.clip (touching, 2).timelineStartFrame = 1000;
    f.clip (touching, 2).fadeInFrames = 30;
    f.before.syncCrossfades (touching);
    EXPECT_EQ (f.clip (touching, 1).fadeOutFrames, 0);
    EXPECT_EQ (f.clip (touching, 2).fadeInFrames, 30);
    EXPECT_EQ (f.clip (touching, 2).fadeCurve, "linear");
}

TEST (CrossfadeDerivation, ExistingPairKeepsCurvesAndFollowsLength)
{
    Fixture f ({makeClip (1, 0, 1000), makeClip (2, 900, 1000)});
    f.clip (f.before, 1).fadeCurve = "s-curve";
    f.clip (f.before, 2).fadeCurve = "linear"; // different curves stay as they are for an existing pair
    f.clip (f.before, 1).fadeOutFrames = 100;
    f.clip (f.before, 2).fadeInFrames = 100;

    auto edited = f.before;
    f.clip (edited, 2).timelineStartFrame = 700;
    f.before.syncCrossfades (edited);
    EXPECT_EQ (f.clip (edited, 1).fadeOutFrames, 300);
    EXPECT_EQ (f.clip (edited, 2).fadeInFrames, 300);
    EXPECT_EQ (f.clip (edited, 1).fadeCurve, "s-curve");
    EXPECT_EQ (f.clip (edited, 2).fadeCurve, "linear");
}

TEST (CrossfadeDerivation, VanishedOverlapResetsOnlyMatchingFades)
{
    Fixture f ({makeClip (1, 0, 1000), makeClip (2, 900, 1000), makeClip (3, 5000, 1000)});
    f.clip (f.before, 1).fadeOutFrames = 100;
    f.clip (f.before, 2).fadeInFrames = 100;

    // Moving the incoming clip away resets both fades.
    auto apart = f.before;
    f.clip (apart, 2).timelineStartFrame = 3000;
    f.before.syncCrossfades (apart);
    EXPECT_EQ (f.clip (apart, 1).fadeOutFrames, 0);
    EXPECT_EQ (f.clip (apart, 2).fadeInFrames, 0);

    // A fade changed meanwhile is no longer the crossfade's and stays.
    auto changed = f.before;
    f.clip (changed, 2).timelineStartFrame = 3000;
    f.clip (changed, 2).fadeInFrames = 50;
    f.before.syncCrossfades (changed);
    EXPECT_EQ (f.clip (changed, 2).fadeInFrames, 50);

    // The outgoing clip leaves one crossfade but becomes the outgoing clip of another: no reset.
    auto moved = f.before;
    f.clip (moved, 2).timelineStartFrame = 3000;
    f.clip (moved, 1).timelineStartFrame = 4100;
    f.before.syncCrossfades (moved);
    EXPECT_EQ (f.clip (moved, 1).fadeOutFrames, 100);
    EXPECT_EQ (f.clip (moved, 3).fadeInFrames, 100);
    EXPECT_EQ (f.clip (moved, 3).fadeCurve, "linear"); // inherited from clip 1, outgoing before
}

TEST (CrossfadeDerivation, CurveInheritance)
{
    // Clip 2 was the incoming clip of an "s-curve" crossfade; its new crossfade with clip 3 takes "s-curve".
    Fixture f ({makeClip (1, 0, 1000), makeClip (2, 900, 1000), makeClip (3, 5000, 1000)});
    f.clip (f.before, 1).fadeOutFrames = 100;
    f.clip (f.before, 2).fadeInFrames = 100;
    f.clip (f.before, 1).fadeCurve = "s-curve";
    f.clip (f.before, 2).fadeCurve = "s-curve";
    f.clip (f.before, 3).fadeCurve = "linear";

    auto edited = f.before;
    f.clip (edited, 1).timelineStartFrame = 10000;
    f.clip (edited, 3).timelineStartFrame = 0;
    f.clip (edited, 2).timelineStartFrame = 800;
    f.before.syncCrossfades (edited);
    EXPECT_EQ (f.clip (edited, 3).fadeOutFrames, 200);
    EXPECT_EQ (f.clip (edited, 2).fadeInFrames, 200);
    EXPECT_EQ (f.clip (edited, 3).fadeCurve, "s-curve");
    EXPECT_EQ (f.clip (edited, 2).fadeCurve, "s-curve");
}

TEST (CrossfadeDerivation, ShortensOtherFadeAndIgnoresMuteAndRemoval)
{
    Fixture f ({makeClip (1, 0, 1000), makeClip (2, 2000, 1000)});
    f.clip (f.before, 1).fadeInFrames = 900;
    auto edited = f.before;
    f.clip (edited, 2).timelineStartFrame = 800;
    edited.tracks[0].mute = true; // a muted track still crossfades
    f.before.syncCrossfades (edited);
    EXPECT_EQ (f.clip (edited, 1).fadeInFrames, 800);
    EXPECT_EQ (f.clip (edited, 1).fadeOutFrames, 200);

    // Removing one clip of a crossfade leaves the other's fade as a plain fade when the removal is not synced;
    // a later sync against a project that still had the pair resets it, since it equals the old overlap.
    auto removed = edited;
    removed.tracks[0].clips.erase (removed.tracks[0].clips.begin() + 1);
    EXPECT_EQ (removed.tracks[0].clips[0].fadeOutFrames, 200);
    auto resynced = removed;
    edited.syncCrossfades (resynced);
    EXPECT_EQ (resynced.tracks[0].clips[0].fadeOutFrames, 0);
}
