// The values the parts of the main screen keep, without a window: which Library sounds LIBRARY lists,
// which sound the player takes from a snapshot, the prompt's undo and the toast's time.
#include "app/Toast.h"
#include "app/audition/PendingSelection.h"
#include "app/generation/PromptUndo.h"
#include "app/library/LibraryListing.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
LibrarySound sound (const juce::String& id, const juce::String& name, const juce::String& sampleClass,
                    const juce::String& createdAt, double durationSec)
{
    LibrarySound s;
    s.artifactId = id;
    s.name = name;
    s.sampleClass = sampleClass;
    s.createdAt = createdAt;
    s.durationSec = durationSec;
    return s;
}

// Keeps the order of the input, so comparing the ids checks the sorting as well as the filtering.
juce::StringArray idsOf (const std::vector<LibrarySound>& sounds)
{
    juce::StringArray ids;
    for (const auto& s : sounds)
        ids.add (s.artifactId);
    return ids;
}
} // namespace

TEST (LibraryListing, searchClassRecentAndSortTogether)
{
    // A fixed clock keeps the 30-day case repeatable: the limit falls on 2026-11-27, so a and b
    // are inside it and c, from October, is outside.
    const auto now = juce::Time::fromISO8601 ("2026-12-27T12:00:00Z").toMilliseconds();
    const std::vector<LibrarySound> library = {
        sound ("a", "kick_hit_10_0a1b2c.wav", "kick", "2026-12-20T10:00:00Z", 2.0),
        sound ("b", "kick_hit_2.wav", "kick", "2026-12-26T10:00:00Z", 1.0),
        sound ("c", "snare_crack.wav", "snare", "2026-10-01T10:00:00Z", 3.0),
        sound ("d", "pad_air.wav", "pad", "not a time", 0.5),
    };
    struct Case
    {
        const char* what;
        LibraryFilter filter;
        juce::StringArray ids;
    };
    // Each filter gives the search text, the class, the recent-only flag and the sort. By time
    // text, d comes first because "n" sorts above the digit "2". The name order d, c, b, a fits
    // names without their class prefix: air, crack, hit 2, hit 10, with 2 before 10 as numbers.
    // Durations run from the shortest, 0.5, to the longest, 3.0.
    const Case cases[] = {
        {"everything, by the time text, latest first", {}, {"d", "b", "a", "c"}},
        {"the search finds the class", {"SNARE", {}, false, LibrarySort::recent}, {"c"}},
        {"the search finds the display name", {"hit 1", {}, false, LibrarySort::recent}, {"a"}},
        {"one class", {{}, "kick", false, LibrarySort::recent}, {"b", "a"}},
        {"the last 30 days leave out older and unreadable times", {{}, {}, true, LibrarySort::recent}, {"b", "a"}},
        {"display names in natural order", {{}, {}, false, LibrarySort::name}, {"d", "c", "b", "a"}},
        {"by duration", {{}, {}, false, LibrarySort::duration}, {"d", "b", "a", "c"}},
        {"nothing matches", {"cowbell", {}, false, LibrarySort::recent}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (idsOf (listLibrary (library, c.filter, now)), c.ids) << c.what;
}

TEST (PendingSelection, aPickWaitsForItsSnapshotAndGenerateTakesTheFirstNewResult)
{
    SessionView view;
    std::vector<LibrarySound> before (1);
    before[0].artifactId = "old";

    PendingSelection selection;
    // With nothing picked there is nothing to wait for, so the empty view agrees.
    EXPECT_TRUE (selection.agreesWith (view));
    selection.pick ("picked");
    view.selectedId = "other";
    EXPECT_FALSE (selection.agreesWith (view));
    view.selectedId = "picked";
    EXPECT_TRUE (selection.agreesWith (view));
    // A pick is taken and played even while the card shows the source.
    auto load = selection.decide ("picked", {}, true);
    EXPECT_TRUE (load.load && load.play);
    // Reporting the load as taken clears the pending pick; the unarmed checks below depend on
    // that.
    selection.taken (load.play);
    EXPECT_TRUE (selection.getPendingId().isEmpty());

    // Unarmed, another selection is taken without playing, and never over the source.
    load = selection.decide ("other", "job", false);
    EXPECT_TRUE (load.load && !load.play);
    EXPECT_FALSE (selection.decide ("other", "job", true).load);

    // Armed by GENERATE: a result of the job that was not there before plays, one that was does not.
    selection.arm (before);
    // The list passed to arm holds only "old", which is why "new" counts as a fresh result below
    // and "old" does not.
    EXPECT_TRUE (selection.isArmed());
    load = selection.decide ("new", "job", true);
    EXPECT_TRUE (load.load && load.play);
    EXPECT_FALSE (selection.decide ("old", "job", true).load);
    // Without a job id even a new sound does not play, although the selection is still armed.
    EXPECT_FALSE (selection.decide ("new", {}, false).play);
    selection.taken (true);
    EXPECT_FALSE (selection.isArmed());
}

TEST (PromptUndo, eachChangeIsTakenBackInTurnAndARecipeStartsAgain)
{
    PromptUndo undo;
    undo.reset ("a");
    EXPECT_FALSE (undo.canUndo());
    // An edit that leaves the text as it was adds no undo step.
    undo.edited ("a");
    EXPECT_FALSE (undo.canUndo());
    undo.edited ("ab");
    undo.edited ("abc");
    EXPECT_EQ (undo.undo(), "ab");
    EXPECT_EQ (undo.undo(), "a");
    EXPECT_FALSE (undo.canUndo());
    // With no steps left, undo returns the current text, not an empty one.
    EXPECT_EQ (undo.undo(), "a");

    // Adds a step first, so that the reset has something to clear.
    undo.edited ("x");
    undo.reset ("recipe");
    EXPECT_FALSE (undo.canUndo());
}

TEST (Toast, showsForFourSecondsFromItsStartAndANewSentenceReplacesIt)
{
    Toast toast;
    EXPECT_FALSE (toast.isShowing (0.0));
    toast.show ("one", 1000.0);
    EXPECT_TRUE (toast.isShowing (1000.0));
    // The end is inclusive: 1000 + 4000 ms still shows, half a millisecond later does not.
    EXPECT_TRUE (toast.isShowing (5000.0));
    EXPECT_FALSE (toast.isShowing (5000.5));
    toast.show ("two", 4000.0);
    EXPECT_EQ (toast.getText(), "two");
    // The first sentence would have ended at 5000, so this holds only if the second restarted the
    // time, to 8000.
    EXPECT_TRUE (toast.isShowing (7999.0));
    // "two" would still show at exactly 8000, so it is the empty text that hides the toast.
    toast.show ({}, 8000.0);
    EXPECT_FALSE (toast.isShowing (8000.0));
}
