// The effect browser under real keys and clicks: its search, the keyboard selection, picks by
// click and by Return, closing, and the pick that adds an effect at the end of the chain.
#include "lab/mixer/views/LabFxBrowser.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/logic/TextMarks.h"

using namespace tonekiln::lab;

namespace
{
// The tests here share this fixture: openBrowser shows a browser whose callbacks write to picked
// and closes, search and press drive it as a user would, and the checks read those two records and
// the browser's own list and selection.
class FxBrowserView : public tktest::EffectViewTest
{
protected:
    LabFxBrowser& openBrowser (const juce::String& title = "ADD EFFECT" + dotSeparator() + "MASTER")
    {
        auto& browser = show (std::make_unique<LabFxBrowser>(), 640, LabFxBrowser::wantedHeight());
        browser.onPick = [this] (const juce::String& kind) { picked.add (kind); };
        browser.onClose = [this] { ++closes; };
        browser.open (title);
        tktest::pump (30);
        return browser;
    }

    void search (LabFxBrowser& browser, const juce::String& text)
    {
        // Emptied first because the tests search several times in one browser, and typing would
        // otherwise add to the previous text.
        browser.searchField().setText ({}, true);
        tktest::typeInto (browser.searchField(), text);
    }

    void press (LabFxBrowser& browser, int keyCode)
    {
        // The search field gets the focus before the key goes out, so arrows, Return and Escape
        // are tested while the user is in the middle of typing.
        browser.searchField().grabKeyboardFocus();
        tktest::pressKey (browser, juce::KeyPress (keyCode));
    }

    juce::StringArray picked;
    int closes = 0;
};
} // namespace

TEST_F (FxBrowserView, searchListsMatchingKindsInCatalogueOrder)
{
    auto& browser = openBrowser();
    EXPECT_EQ (browser.getKinds().size(), 6);
    EXPECT_EQ (browser.getSelected(), 0);
    EXPECT_EQ (LabFxBrowser::wantedHeight(), 64 * 6 + 148);
    snapshotBothAppearances (browser, "effect-browser");

    // Case and outer spaces do not count: this finds the same single kind as "delay" would.
    search (browser, "  DELAY ");
    EXPECT_EQ (browser.getKinds(), juce::StringArray ("delay"));
    search (browser, "stereo");
    // Neither "chorus" nor "delay" contains "stereo", so the search looks at more than the kind's
    // identifier.
    EXPECT_EQ (browser.getKinds(), juce::StringArray ({"stereo-filter", "chorus", "delay"}));
    search (browser, "Tape");
    EXPECT_EQ (browser.getKinds(), juce::StringArray ("distortion"));

    search (browser, "nothing like it");
    EXPECT_TRUE (browser.getKinds().isEmpty());
    EXPECT_EQ (browser.getSelected(), -1);
    press (browser, juce::KeyPress::returnKey);
    // With nothing listed, Down leaves the selection at -1 but Up brings it to 0. A selection of 0
    // is therefore no proof that a row exists, and the Return after it must still pick nothing.
    press (browser, juce::KeyPress::downKey);
    EXPECT_EQ (browser.getSelected(), -1);
    press (browser, juce::KeyPress::upKey);
    EXPECT_EQ (browser.getSelected(), 0);
    press (browser, juce::KeyPress::returnKey);
    EXPECT_TRUE (picked.isEmpty());
    snapshotBothAppearances (browser, "effect-browser-no-match");

    // Every opening starts again with every kind.
    browser.open ("ADD EFFECT" + dotSeparator() + "TRACK 01" + dotSeparator() + "KICK");
    EXPECT_TRUE (browser.searchField().hasKeyboardFocus (true));
    EXPECT_EQ (browser.getHeading(), "ADD EFFECT" + dotSeparator() + "TRACK 01" + dotSeparator() + "KICK");
    EXPECT_EQ (browser.searchField().getText(), "");
    EXPECT_EQ (browser.getKinds().size(), 6);
}

TEST_F (FxBrowserView, keysMoveTheSelectionAndReturnOrAClickPicks)
{
    auto& browser = openBrowser();
    press (browser, juce::KeyPress::returnKey);
    EXPECT_EQ (picked, juce::StringArray ("rampart")) << "Return right after opening picks the first kind";

    press (browser, juce::KeyPress::upKey);
    EXPECT_EQ (browser.getSelected(), 0);
    // Eight presses are more than the list needs: from 0 the selection stops at 5, the last of six
    // kinds, and does not wrap round.
    for (int i = 0; i < 8; ++i)
        press (browser, juce::KeyPress::downKey);
    EXPECT_EQ (browser.getSelected(), 5);
    press (browser, juce::KeyPress::returnKey);
    EXPECT_EQ (picked[1], "delay");

    // Rows start at y = 128 and repeat every 64 px, so 128 + 128 + 28 = 284 lies in the third row.
    // The next click, 60 px into the same step, hits the gap below that row.
    tktest::clickAt (browser, {200, 128 + 64 * 2 + 28});
    EXPECT_EQ (picked[2], "distortion");
    tktest::clickAt (browser, {200, 128 + 64 * 2 + 60});
    tktest::clickAt (browser, {10, 128 + 28});
    EXPECT_EQ (picked.size(), 3) << "the gaps and the margins pick nothing";

    press (browser, juce::KeyPress::escapeKey);
    EXPECT_EQ (closes, 1);
    tktest::click (*tktest::findButton (browser, "Close"));
    EXPECT_EQ (closes, 2);
}

TEST_F (FxBrowserView, aPickAddsTheKindAtTheEndOfTheChannelsChainAsOneEdit)
{
    // One effect is there already, so an effect added at the end can be told from one added at the
    // front.
    fixture.addInsert ("chorus");
    auto& browser = openBrowser();
    // Replaces the recording callback from openBrowser: picks now edit the fixture's project, and
    // picked stays empty.
    browser.onPick = [this] (const juce::String& kind) { fixture.host.addEffect (fixture.trackId(), kind); };
    const auto entries = fixture.history.size();
    search (browser, "verb");
    press (browser, juce::KeyPress::returnKey);
    EXPECT_EQ (fixture.history.size(), entries + 1);
    const auto& chain = fixture.project().tracks[0].inserts;
    ASSERT_EQ (chain.size(), 2u);
    EXPECT_EQ (chain.back().kind, "reverb");
    EXPECT_EQ (fixture.opened[fixture.opened.size() - 1], chain.back().instanceId) << "its window opens";

    // The owner's placement: centred, at most 640 wide and as high as it wants.
    EXPECT_EQ (LabFxBrowser::boundsIn ({0, 0, 1920, 1080}), juce::Rectangle<int> (640, 64, 640, 532).withY (274));
    // Too small for 640 by 532, so margins decide: 500 - 2 * 20 = 460 wide and 300 - 2 * 12 = 276
    // high. In the large area above, centring gives (1920 - 640) / 2 = 640 and (1080 - 532) / 2 =
    // 274.
    EXPECT_EQ (LabFxBrowser::boundsIn ({0, 0, 500, 300}), juce::Rectangle<int> (20, 12, 460, 276));
}
