/*
 * Checks the plain records without a worker or an engine: first the values they hold when
 * default-constructed, then that a copied view shares none of its containers with the view it was
 * copied from.
 */
#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/sources/SourceItem.h"
#include "session/SessionView.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (SessionRecords, snapshotAndLabRecordDefaults)
{
    const SessionView v;
    EXPECT_EQ (v.jobSurface, "kiln");
    // The worker tests rely on this 4.0 and 4 as well: they are what stays when an edit carries
    // values out of range.
    EXPECT_EQ (v.playRecipe.durationSec, 4.0);
    EXPECT_EQ (v.playRecipe.variants, 4);
    EXPECT_TRUE (v.playRecipe.prompt.isEmpty());
    EXPECT_EQ (v.durationSec, 4.0);
    EXPECT_EQ (v.variants, 4);
    // One joined condition covers these flags, so a failure says that one starts true but not
    // which.
    EXPECT_FALSE (v.starterSeeded || v.connected || v.ready || v.jobActive || v.submissionUnknown || v.exporting ||
                  v.keeping || v.reviewPending || v.fixedLoopLength || v.musicAvailable);
    EXPECT_FALSE (v.bounceOutcome.succeeded);
    EXPECT_EQ (v.lastExport, juce::File());

    const lab::LabEngineStatus s;
    EXPECT_FALSE (s.connected || s.ready || s.busy || s.busyWithLabJob || s.smallMusicAvailable ||
                  s.customProfilesInstalled);
    EXPECT_TRUE (s.busyJobLabel.isEmpty() && s.jobMessage.isEmpty() && s.jobState.isEmpty() && s.jobId.isEmpty());

    const lab::SourceItem item;
    EXPECT_EQ (item.kind, lab::SourceItem::localFile);
    EXPECT_EQ (item.durationSec, 0.0);
}

TEST (SessionRecords, copiesAreIndependent)
{
    SessionView original;
    LibrarySound sound;
    sound.artifactId = juce::String::repeatedString ("a", 64);
    sound.qcFlags.add ("clipped");
    original.results.push_back (sound);
    original.source.peaks.assign (256, 0.5f);
    original.profiles.add ("warm");

    SessionView copy = original;
    // Reaches two levels down, into an array inside a vector element, where a shared buffer would
    // show as a second flag in the original.
    copy.results.front().qcFlags.add ("quiet");
    copy.results.push_back (sound);
    copy.source.peaks[0] = 1.0f;
    copy.profiles.clear();
    copy.playRecipe.options.operation = "variation";

    // Has to stop the test on failure, because front() below is undefined on an empty vector.
    ASSERT_EQ (original.results.size(), 1u);
    EXPECT_EQ (original.results.front().qcFlags.size(), 1);
    EXPECT_EQ (original.source.peaks[0], 0.5f);
    EXPECT_EQ (original.profiles.size(), 1);
    EXPECT_EQ (original.playRecipe.options.operation, "text");

    // The copy holds two results by now, one copied and one pushed, and the move must carry both.
    SessionView moved = std::move (copy);
    EXPECT_EQ (moved.results.size(), 2u);
}
