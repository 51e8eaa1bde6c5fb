// What the LAB proof script compares and records, on a small project without a workspace, and how its
// check record keeps each stage to its plan.
#include "proof/LabProofScript.h"
#include "lab/engine/BounceResult.h"
#include "lab/model/Project.h"
#include "proof/LabProofDeviceBenchmark.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
// One track with two clips of 22050 frames, at 0 and 44100, so a gap of 22050 frames lies between
// them. Both use the same asset from its first frame, and their ids and positions tell them apart.
lab::Project twoClipProject()
{
    lab::Project project;
    lab::Track track;
    track.trackId = "t1";
    track.name = "Hits";
    for (const auto& [id, start] : {std::pair<const char*, juce::int64> ("c1", 0), {"c2", 44100}})
    {
        lab::Clip clip;
        clip.clipId = id;
        clip.assetSha256 = juce::String::repeatedString ("a", 64);
        clip.timelineStartFrame = start;
        clip.timelineDurationFrames = 22050;
        clip.sourceOutFrame = 22050;
        track.clips.push_back (clip);
    }
    project.tracks.push_back (track);
    return project;
}
} // namespace

TEST (LabProofScript, graphIgnoresRevisionSaveTimeAndViewStateButNotClips)
{
    const auto start = twoClipProject();
    auto later = start;
    later.revision += 7;
    // Selection is view state. It is changed together with the revision so that one comparison
    // covers both.
    later.uiState.selectedClipIds = juce::StringArray ("c2");
    EXPECT_EQ (projectGraph (later), projectGraph (start));
    EXPECT_EQ (tracksText (later), tracksText (start));
    // The full text does differ, which shows that the edits took effect and that the two texts
    // above really leave them out.
    EXPECT_NE (projectText (later), projectText (start));

    // A shift of a single frame is enough to count as a different graph.
    later.tracks.front().clips.back().timelineStartFrame += 1;
    EXPECT_NE (projectGraph (later), projectGraph (start));
    EXPECT_NE (tracksText (later), tracksText (start));
    EXPECT_FALSE (projectGraph (start).contains ("\"revision\""));
    EXPECT_FALSE (projectGraph (start).contains ("\"updatedAt\""));
}

TEST (LabProofScript, clipCountAndTrackOfClip)
{
    const auto project = twoClipProject();
    EXPECT_EQ (clipCount (project), 2);
    EXPECT_EQ (trackOfClip (project, "c2"), "t1");
    // An unknown clip gives an empty id rather than an error, so callers have to test for it.
    EXPECT_TRUE (trackOfClip (project, "missing").isEmpty());
}

TEST (LabProofScript, everyCheckCountsOnceAndFailuresKeepTheirOrderAfterEarlierOnes)
{
    // Starts from the totals of an earlier stage: 35 checks done and one failed. Four more make
    // 39, passes included, and the new failures are added behind the old one.
    ProofChecks checks (35, juce::StringArray ("earlier stage"));
    checks.check (true, "holds");
    checks.check (false, "first failure");
    checks.check (false, "second failure", "render a.wav failed: disk full");
    // A reason goes into the record in parentheses when the check fails and is dropped when it
    // holds.
    checks.check (true, "holds with a reason", "never shown");
    EXPECT_EQ (checks.count, 39);
    EXPECT_EQ (checks.failures, juce::StringArray ({"earlier stage", "first failure",
                                                    "second failure (render a.wav failed: disk full)"}));
}

TEST (LabProofScript, aPlannedCheckThatIsNeverRecordedFailsWhenItsStageEnds)
{
    ProofChecks checks (0, {});
    {
        // The plan settles its account when it goes out of scope, so the braces mark the end of a
        // stage. Four planned checks and one unplanned give 5: the two that were not recorded are
        // counted too, as failures.
        const PlannedChecks planned (checks, {"first", "second", "third", "measured"});
        checks.check (true, "first");
        // The first argument is the name in the plan, the last the wording for the record. They
        // are separate because the wording contains measured sizes that cannot be known when the
        // plan is written.
        checks.checkMeasured ("measured", true, "measured at 256 (requested 64)");
        checks.check (true, "outside the plan");
    }
    EXPECT_EQ (checks.count, 5);
    EXPECT_EQ (checks.failures, juce::StringArray ({"second (not reached)", "third (not reached)"}));

    {
        const PlannedChecks planned (checks, {"precondition", "needs it", "needs it too"});
        checks.check (false, "precondition");
        // Called after the precondition has been recorded, so just the two remaining checks are
        // skipped. Skipped checks do not count: the total goes from 5 to 6 here, and the two
        // failed ones of the next plan bring it to 8.
        checks.skipRest ("no clip");
    }
    {
        const PlannedChecks planned (checks, {"left", "right"});
        // Unlike skipping, this counts the open checks and fails them with the given reason.
        // Nothing is left to be reported as not reached when the scope ends.
        checks.failRest ("fewer than two strips");
    }
    EXPECT_EQ (checks.count, 8);
    EXPECT_EQ (checks.skipped, juce::StringArray ({"needs it: no clip", "needs it too: no clip"}));
    EXPECT_EQ (checks.failures.joinIntoString ("; "),
               "second (not reached); third (not reached); precondition; left (fewer than two strips); right "
               "(fewer than two strips)");
}

TEST (LabProofScript, comparedRendersMustBothSucceedAndAFailureSaysWhy)
{
    lab::BounceResult a, b;
    a.file = juce::File ("/tmp/e1-a.wav");
    b.file = juce::File ("/tmp/e1-b.wav");
    // Neither result has a hash, so comparing hashes alone would call two failed renders
    // identical. The success flags have to be looked at first.
    a.message = b.message = "The bounce file could not be created.";
    EXPECT_FALSE (sameRender (a, b)) << "two failed renders both hash to nothing";
    // Errors are joined in the order given and name the file without its folder.
    EXPECT_EQ (renderErrors ({&a, &b}), "render e1-a.wav failed: The bounce file could not be created.  /  render "
                                        "e1-b.wav failed: The bounce file could not be created.");

    a.ok = b.ok = true;
    a.message = b.message = {};
    a.sha256 = b.sha256 = juce::String::repeatedString ("c", 64);
    EXPECT_TRUE (sameRender (a, b));
    EXPECT_TRUE (renderErrors ({&a, &b}).isEmpty());
    b.sha256 = juce::String::repeatedString ("d", 64);
    EXPECT_FALSE (sameRender (a, b));
}

TEST (LabProofScript, theClockReadsBarsBeatsTicksOnlyInThatForm)
{
    // Accepted are three groups of digits separated by dots, the last with at least three digits:
    // "1.1.0001" passes and "1.1.00" does not. Text may follow, as in the first row, but a clock
    // that starts with the time is refused, and so is an empty group.
    const std::pair<const char*, bool> cases[] = {
        {"1.1.000   0:00.000", true},
        {"12.4.479", true},
        {"1.1.0001", true},
        {"0:01.250 / 0:12.000", false},
        {"1.1.00", false},
        {"1:1.000", false},
        {".1.000", false},
        {"1..000", false},
        {"", false},
    };
    for (const auto& [text, bars] : cases)
        EXPECT_EQ (readsBarsBeatsTicks (text), bars) << text;
}

TEST (LabProofScript, theSweepSaysAtWhichSizeTheDeviceRanAndHoldsOnlyWhatItMeasured)
{
    // Builds one sweep record. The arguments run from the requested size through the size the
    // device used to the frames per callback and the number of callbacks.
    const auto run = [] (int requested, int device, int callbackFrames, int callbacks)
    {
        auto record = juce::var (new juce::DynamicObject());
        record.getDynamicObject()->setProperty ("requestedFrames", requested);
        record.getDynamicObject()->setProperty ("deviceFrames", device);
        record.getDynamicObject()->setProperty ("callbacks", callbacks);
        record.getDynamicObject()->setProperty ("callbackFrames", callbackFrames);
        return record;
    };
    // A device fixed at 256 frames. The text adds the requested size where it differs and prints
    // the matching run plainly. Running at another size is no shortfall as long as callbacks fill
    // the device buffer and there are enough of them.
    const juce::Array<juce::var> dummy{run (64, 256, 256, 281), run (256, 256, 256, 281), run (1024, 256, 256, 282)};
    EXPECT_EQ (sweepSizesText (dummy), "256 (requested 64), 256 and 256 (requested 1024)");
    EXPECT_TRUE (sweepShortfalls (dummy).isEmpty());

    const juce::Array<juce::var> exact{run (64, 64, 64, 1100), run (256, 256, 256, 281)};
    EXPECT_EQ (sweepSizesText (exact), "64 and 256");
    EXPECT_EQ (sweepSizesText ({run (1024, 1024, 1024, 70)}), "1024");

    // The first run delivers 128 frames on a buffer of 256, the last has no device at all; the one
    // in between is in order and is left out of the text.
    EXPECT_EQ (sweepShortfalls ({run (64, 256, 128, 281), run (256, 256, 256, 281), run (1024, 0, 0, 0)}),
               "requested 64: 281 callbacks of 128 frames on a device buffer of 256, requested 1024: 0 callbacks of 0 "
               "frames on a device buffer of 0");
    // Here the callbacks have the full size, but 5 of them are too few to measure, while 281 were
    // enough above.
    EXPECT_EQ (sweepShortfalls ({run (64, 256, 256, 5)}),
               "requested 64: 5 callbacks of 256 frames on a device buffer of 256");
    EXPECT_TRUE (sweepShortfalls ({}).isEmpty()) << "a sweep without records passes its timing part";
}
