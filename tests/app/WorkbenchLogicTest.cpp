// The Workbench's pure rules, without a window: the fresh-start test, the shared lookups, the status
// line, the time format and the layout rectangles.
#include "app/FileDropRefusal.h"
#include "app/FreshStart.h"
#include "app/SoundLookups.h"
#include "app/StatusLine.h"
#include "app/WorkbenchGeometry.h"
#include "app/WorkbenchMode.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonekiln;

namespace
{
// Sets just the id and the creation time, which are what the lookups below match and sort by.
LibrarySound sound (const juce::String& id, const juce::String& createdAt = {})
{
    LibrarySound s;
    s.artifactId = id;
    s.createdAt = createdAt;
    return s;
}
} // namespace

TEST (FreshStart, onlyWhenNothingOfASessionOrTheLabExists)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& state, const juce::File& lab)> prepare;
        bool fresh;
    };
    // The cases come partly in pairs. A folder named recovery or ending in .tkiln ends the fresh
    // state, while a plain file of such a name doesn't. Stored UI preferences don't count either,
    // so choosing an appearance leaves the next start fresh.
    const Case cases[] = {
        {"empty folders", [] (auto&, auto&) {}, true},
        {"session.json", [] (auto& state, auto&) { tktest::writeText (state.getChildFile ("session.json"), "{}"); },
         false},
        {"lab-state.json", [] (auto&, auto& lab) { tktest::writeText (lab.getChildFile ("lab-state.json"), "{}"); },
         false},
        {"recovery folder", [] (auto&, auto& lab) { lab.getChildFile ("recovery").createDirectory(); }, false},
        {"recovery file", [] (auto&, auto& lab) { tktest::writeText (lab.getChildFile ("recovery"), "x"); }, true},
        {"a project folder", [] (auto&, auto& lab) { lab.getChildFile ("Kick.tkiln").createDirectory(); }, false},
        {"a file named like a project", [] (auto&, auto& lab) { tktest::writeText (lab.getChildFile ("a.tkiln"), ""); },
         true},
        {"ui preferences only",
         [] (auto& state, auto&) { tktest::writeText (state.getChildFile ("ui-preferences.json"), "{}"); }, true},
    };
    for (const auto& c : cases)
    {
        // A new folder for each case, so that what one case wrote can't decide the next.
        tktest::TempFolder folder;
        const auto state = folder.child ("state"), lab = folder.child ("lab");
        state.createDirectory();
        lab.createDirectory();
        c.prepare (state, lab);
        EXPECT_EQ (isFreshStart (state, lab), c.fresh) << c.what;
    }

    tktest::TempFolder folder;
    // The other folder is missing in both of these checks, and missing folders count as fresh in
    // the last one. The false result therefore comes from the empty path alone.
    EXPECT_FALSE (isFreshStart ({}, folder.child ("lab"))) << "no state folder: never fresh";
    EXPECT_FALSE (isFreshStart (folder.child ("state"), {})) << "no LAB root: never fresh";
    EXPECT_TRUE (isFreshStart (folder.child ("missing-state"), folder.child ("missing-lab")))
        << "folders that do not exist yet hold nothing";
}

TEST (SoundLookups, selectedSoundPrefersResultsThenLibraryThenTheSnapshotsRecord)
{
    SessionView view;
    // In a default view the selected id and the record's id are both empty and so equal. The
    // caller gets a pointer to the empty record here, not null.
    EXPECT_EQ (findSelectedSound (view), &view.selected) << "no selection matches the empty record";

    view.selectedId = "b";
    view.selected = sound ("b");
    EXPECT_EQ (findSelectedSound (view), &view.selected);
    view.library = {sound ("a"), sound ("b")};
    // The snapshot's record still has id "b", so comparing addresses shows which of the two equal
    // ids was taken. The next step puts a third "b" into the results, which then wins over both.
    EXPECT_EQ (findSelectedSound (view), &view.library[1]);
    view.results = {sound ("b")};
    EXPECT_EQ (findSelectedSound (view), &view.results[0]);
    view.labResults = {sound ("c")};
    view.selectedId = "c";
    // The snapshot's record still holds "b" and neither list has "c", so the one match would be
    // the LAB result.
    EXPECT_EQ (findSelectedSound (view), nullptr) << "LAB results are not searched";

    EXPECT_EQ (findListedSound (view, "a"), &view.library[0]);
    EXPECT_EQ (findListedSound (view, "c"), nullptr);
}

TEST (SoundLookups, recentSoundsAreTheResultsOrTheNewestLibrarySounds)
{
    SessionView view;
    // Five days out of order, one more than the four that are shown. ISO times sort as text in
    // time order, so newest first gives 05, 04, 03, 02 and drops 01.
    for (const auto* day : {"2024-05-01", "2024-05-04", "2024-05-02", "2024-05-05", "2024-05-03"})
        view.library.push_back (sound (juce::String ("id-") + day, juce::String (day) + "T10:00:00Z"));
    auto ids = [] (const std::vector<const LibrarySound*>& sounds)
    {
        juce::StringArray out;
        for (const auto* s : sounds)
            out.add (s->artifactId.fromFirstOccurrenceOf ("id-2024-05-", false, false));
        return out.joinIntoString (",");
    };
    EXPECT_EQ (ids (recentSounds (view)), "05,04,03,02");

    view.jobActive = true;
    EXPECT_TRUE (recentSounds (view).empty()) << "a job without results shows nothing";

    // The job is still marked active, so results show while it runs. Six of them are cut to the
    // first four in their own order, without sorting by time.
    for (int i = 0; i < 6; ++i)
        view.results.push_back (sound ("id-2024-05-r" + juce::String (i)));
    EXPECT_EQ (ids (recentSounds (view)), "r0,r1,r2,r3");
}

TEST (StatusLine, firstReasonWins)
{
    // One view collects reasons from the weakest to the strongest, and most stay set when the next
    // is added, so each check shows the new one outranking those below it. From the top the order
    // is notice, audio problem, unknown request, lost job, running job, last export, engine hint.
    SessionView view;
    view.ready = true;
    EXPECT_EQ (statusLineFor (view, {}, mode::kiln).text, "");

    view.ready = false;
    EXPECT_EQ (statusLineFor (view, {}, mode::play).text, "Sound engine offline. Check setup or reconnect.");
    EXPECT_EQ (statusLineFor (view, {}, mode::library).text, "") << "the engine hint belongs to PLAY and KILN";

    view.lastExport = juce::File ("/tmp/out.wav");
    EXPECT_EQ (statusLineFor (view, {}, mode::library).text, "WAV EXPORTED");
    view.jobActive = true;
    view.status = "Queued";
    EXPECT_EQ (statusLineFor (view, {}, mode::kiln).text, "Queued");
    // A lost job is no longer active. The export set above is still there and now yields to the
    // lost job's text.
    view.jobActive = false;
    view.jobState = "lost";
    const auto lost = statusLineFor (view, {}, mode::kiln);
    EXPECT_EQ (lost.text, "Previous job interrupted. Start a new generation explicitly.");
    EXPECT_FALSE (lost.isError);
    view.submissionUnknown = true;
    EXPECT_EQ (statusLineFor (view, {}, mode::kiln).text, "Previous request outcome unknown. No automatic retry.");
    EXPECT_EQ (statusLineFor (view, "WAV could not be decoded.", mode::kiln).text, "WAV could not be decoded.");
    view.notice = "Engine disconnected.";
    const auto notice = statusLineFor (view, "WAV could not be decoded.", mode::kiln);
    EXPECT_EQ (notice.text, "Engine disconnected.");
    EXPECT_TRUE (notice.isError);
}

TEST (StatusLine, minutesAndSeconds)
{
    // The hundredths are cut, not rounded: 65.678 is one minute and 5.678 seconds and reads 05.67.
    EXPECT_EQ (formatMinutesSeconds (65.678, true), "01:05.67");
    EXPECT_EQ (formatMinutesSeconds (5.0, false), "00:05");
    // Minutes run on past the hour: 3725 = 62 * 60 + 5.
    EXPECT_EQ (formatMinutesSeconds (3725.0, false), "62:05");
    EXPECT_EQ (formatMinutesSeconds (0.0, true), "00:00.00");
    // Lengths nobody can play read as zero or as the longest shown, never as an overflow.
    EXPECT_EQ (formatMinutesSeconds (-3.0, false), "00:00");
    // NaN compares false with everything, so a test for less than zero would not catch it.
    EXPECT_EQ (formatMinutesSeconds (std::numeric_limits<double>::quiet_NaN(), false), "00:00");
    // 31536000 seconds are 365 days. Equal texts mean that both lengths have reached the cap.
    EXPECT_EQ (formatMinutesSeconds (1e300, false), formatMinutesSeconds (31536000.0, false));
}

TEST (FileDropRefusal, eachModeTakesWhatItCanUseAndSaysWhyNot)
{
    // None of these files exists, so the answer rests on names and count alone. The capital
    // extension checks that case doesn't matter.
    const juce::String one = "/drops/Take.WAV", two = "/drops/other.wav", text = "/drops/notes.txt";
    const struct
    {
        juce::StringArray files;
        int mode;
        const char* refusal;
    } cases[] = {
        {{one}, mode::play, ""},
        {{one}, mode::library, ""},
        {{one, two}, mode::kiln, "Drop one WAV file at a time to use it as the source."},
        {{text}, mode::play, "Only WAV files can be used as a source."},
        {{one, two}, mode::lab, ""},
        {{one, text}, mode::lab, "Only WAV files can be added to LAB."},
        {{}, mode::kiln, "Drop a WAV file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (fileDropRefusal (c.files, c.mode), c.refusal) << c.files.joinIntoString (",") << " " << c.mode;
}

TEST (WorkbenchGeometry, designSizeUsesTheNumbersAsTheyStand)
{
    // At 1920 by 1080 the scale is 1, so the expected values are the design's own numbers.
    const auto g = layoutWorkbench (1920, 1080, mode::kiln, "variation", false);
    EXPECT_FLOAT_EQ (g.modeTabStrip.getWidth(), 640.0f);
    EXPECT_EQ (g.modeTabStrip.getY(), 136.0f);
    EXPECT_EQ (g.operationButtons[0].getWidth(), 146);
    EXPECT_EQ (g.operationButtons[0], juce::Rectangle<int> (658, 233, 146, 40)) << "657.5 rounds as roundToInt does";
    // Four buttons of 146 with gaps of 7 are 605 wide, and centring them starts the row at 657.5.
    // The fourth begins 3 * 153 further on, at 1116.5. roundToInt takes halves to the even number,
    // hence 658 for the first but 1116 here.
    EXPECT_EQ (g.operationButtons[3].getX(), 1116);
    EXPECT_EQ (g.previewCard, juce::Rectangle<float> (315, 324, 1290, 300));
    EXPECT_EQ (g.settingsButton, juce::Rectangle<int> (1787, 50, 31, 31));
    EXPECT_EQ (g.engineChip, juce::Rectangle<int> (1650, 50, 90, 31));
    EXPECT_EQ (g.generate, juce::Rectangle<int> (1400, 967, 130, 53));
    // The prompt ends at 390 + 997 = 1387, which leaves a gap of 13 before GENERATE at 1400.
    EXPECT_EQ (g.promptEditor, juce::Rectangle<int> (390, 967, 997, 53));
    EXPECT_EQ (g.resultTiles[0], juce::Rectangle<int> (532, 658, 140, 164));
    EXPECT_EQ (g.labWorkspace, juce::Rectangle<int> (0, 196, 1920, 884));
    EXPECT_FALSE (g.details);
}

TEST (WorkbenchGeometry, smallestWindowUsesTheFloors)
{
    const auto g = layoutWorkbench (1280, 800, mode::play, "text", false);
    // 1280 / 1920 is two thirds, which would make the strip about 427 wide; the floor holds it at
    // 440.
    EXPECT_FLOAT_EQ (g.modeTabStrip.getWidth(), 440.0f);
    EXPECT_FLOAT_EQ (g.recipeFrame.getHeight(), 90.0f);
    EXPECT_EQ (g.resultTiles[0].getHeight(), 140);
    // The row is 855 wide in the design, and two thirds of that is 570. The tiles' height stops at
    // its floor while the width goes on shrinking.
    EXPECT_EQ (g.resultTiles[3].getRight() - g.resultTiles[0].getX(), 570) << "the result row still scales";
    // 143 is the gap of 13 plus the 130 of GENERATE. The whole row is 997 + 143 = 1140 in the
    // design, and two thirds of it is 760.
    EXPECT_EQ (g.promptEditor.getWidth() + 143, 760) << "the prompt row still scales";
    EXPECT_EQ (g.modeTabs[0].getHeight(), 43);
}

TEST (WorkbenchGeometry, focusedPromptGrowsUpwardsKeepingItsBottom)
{
    const auto play = layoutWorkbench (1920, 1080, mode::play, "text", true);
    EXPECT_EQ (play.promptEditor.getHeight(), 79);
    // The bottom stays at 1020 while the height goes from 53 to 79, so the top moves up by 26.
    EXPECT_EQ (play.promptEditor.getBottom(), 967 + 53);
    const auto kiln = layoutWorkbench (1920, 1080, mode::kiln, "text", true);
    EXPECT_TRUE (kiln.details);
    EXPECT_EQ (kiln.promptEditor.getHeight(), 55);
    EXPECT_EQ (layoutWorkbench (1920, 1080, mode::kiln, "text", false).promptEditor.getHeight(), 53);
}

TEST (WorkbenchGeometry, regionOperationsMakeTheCardTallerAndMoveItsTransport)
{
    const auto plain = layoutWorkbench (1440, 900, mode::kiln, "variation", false);
    const auto region = layoutWorkbench (1440, 900, mode::kiln, "inpaint", false);
    EXPECT_FLOAT_EQ (region.previewCard.getHeight(), 320.0f * 900.0f / 1080.0f);
    EXPECT_FLOAT_EQ (plain.previewCard.getHeight(), 300.0f * 900.0f / 1080.0f);
    // The cards are 266.67 and 250 high at this size. The transport moves by the difference of
    // 16.67, which is 17 in whole pixels.
    EXPECT_EQ (region.transport.getBottom() - plain.transport.getBottom(), 17);
}

TEST (WorkbenchGeometry, everyModeFitsTheWindowAtEverySize)
{
    for (const auto& [w, h] : std::initializer_list<std::pair<int, int>>{
             {1280, 800}, {1440, 900}, {1600, 1000}, {1920, 1080}, {2560, 1440}, {3840, 2160}})
        for (auto m : {mode::play, mode::kiln, mode::library, mode::lab})
            for (const auto* op : {"text", "variation", "inpaint", "continue"})
            {
                const auto g = layoutWorkbench (w, h, m, op, false);
                const juce::Rectangle<int> window (0, 0, w, h);
                // Of a row or grid, mostly the last part is listed, as the one that would leave
                // the window first.
                const juce::Rectangle<int> parts[] = {
                    g.modeTabs[0],    g.modeTabs[3],    g.settingsButton, g.engineChip,    g.promptEditor, g.generate,
                    g.resultTiles[3], g.recipeControls, g.searchField,    g.pageTiles[17], g.listBox,      g.transport,
                    g.exportButton,   g.openInKiln,     g.seekBar,        g.labWorkspace};
                for (const auto& part : parts)
                    EXPECT_TRUE (window.contains (part))
                        << w << "x" << h << " mode " << m << " " << op << " " << part.toString();
                EXPECT_LT (g.promptEditor.getRight(), g.generate.getX());
                const auto tile = g.resultTiles[3];
                // Where the label under a tile's picture ends. A tile 140 high gives min(98, 122)
                // + 38 = 136, and one 164 high gives 160. From there on the label stays 160 below
                // the top however tall the tile is.
                const auto labelBottom = tile.getY() + juce::jmin (tile.getHeight() - 42, 122) + 38;
                EXPECT_LE ((float) labelBottom, g.recipeFrame.getY())
                    << w << "x" << h << " the tile label clears the recipe";
                EXPECT_LE (g.searchField.getRight(), g.filters.getX());
            }
}
