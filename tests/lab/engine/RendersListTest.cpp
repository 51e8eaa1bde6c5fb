/*
 * Lists the bounces in a project's renders folder by means of the records beside them, newest
 * first by file time. Label and length come from the record, so a WAV without one is left out.
 */
#include <gtest/gtest.h>

#include "BounceWriterFixture.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RendersList.h"
#include "support/TestFiles.h"

using namespace tonekiln::lab;

TEST (RendersList, ListsRecordedRendersNewestFirst)
{
    tktest::TempFolder dir;
    const auto project = dir.child ("P.tkiln");
    const auto renders = project.getChildFile ("renders");
    EXPECT_TRUE (listRendersIn (project).empty());

    tktest::MixFixture fx;
    auto& track = fx.addTrack ("T");
    fx.addClip (track, fx.addSine (24000, 100.0), 0);
    const auto older = bounceProject (fx.project, *fx.snapshot(), renders.getChildFile ("old.wav"), nullptr);
    fx.project.revision = 9;
    const auto newer = bounceProject (fx.project, *fx.snapshot(), renders.getChildFile ("new.wav"), nullptr);
    ASSERT_TRUE (older.ok && newer.ok);
    // The two bounces may finish within one tick of the file clock, so the older one is moved back
    // an hour to make the order certain.
    older.file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    tktest::writeText (renders.getChildFile ("bare.wav"), "no record");
    tktest::writeText (renders.getChildFile ("nooutput.wav"), "x");
    // This record has a revision but no output section: the file is still listed, as Render r3
    // with length 0.
    tktest::writeText (provenanceFileFor (renders.getChildFile ("nooutput.wav")), R"({"project": {"revision": 3}})");
    // A file in a subfolder does not appear, although it has a record.
    tktest::writeText (renders.getChildFile ("nested/deep.wav"), "x");
    tktest::writeText (provenanceFileFor (renders.getChildFile ("nested/deep.wav")), "{}");
    renders.getChildFile ("nooutput.wav")
        .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));

    const auto list = listRendersIn (project);
    ASSERT_EQ (list.size(), 3u);
    EXPECT_EQ (list[0].file, newer.file);
    EXPECT_EQ (list[0].label, "Render r9");
    // 24000 frames / 48000 Hz.
    EXPECT_DOUBLE_EQ (list[0].durationSec, 0.5);
    EXPECT_EQ (list[1].file, older.file);
    EXPECT_EQ (list[1].label, "Render r7");
    EXPECT_EQ (list[2].label, "Render r3");
    EXPECT_DOUBLE_EQ (list[2].durationSec, 0.0);
    EXPECT_TRUE (listRendersIn (juce::File()).empty());
}
