// The ADD SOUND panel on the test display: clicks and double-clicks on a list row's squares, moving the panel by
// its title strip only, Loop filling the tempo, Escape, and a snapshot of each tab.
#include "lab/workspace/sources/LabSourcePanel.h"
#include "support/ViewHarness.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
/** The panel floating over a larger area, as over the LAB. */
class PanelHost : public juce::Component
{
public:
    PanelHost()
    {
        setLookAndFeel (&style);
        addAndMakeVisible (panel);
        panel.setBounds (100, 60, 1000, 560);
    }
    // The members are destroyed before the Component base, so the base must let go of style here;
    // otherwise it would still refer to a look-and-feel that no longer exists.
    ~PanelHost() override { setLookAndFeel (nullptr); }

    // Declared before panel so that it is destroyed after it, since the panel draws with the
    // look-and-feel it inherits from the host.
    visual::Style style;
    LabSourcePanel panel;
};

SourceItem librarySound (const juce::String& id, const juce::String& label)
{
    SourceItem item;
    item.kind = SourceItem::librarySound;
    item.id = id;
    item.label = label;
    item.sampleClass = "impact";
    item.durationSec = 1.25;
    return item;
}

// Builds a fresh window and panel for each test, so a moved panel, a typed tempo or a callback
// never carries over into the next one.
class LabSourcePanelView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<tktest::ViewWindow> (std::make_unique<PanelHost>(), 1300, 800);
        tktest::flushMessages();
    }

    LabSourcePanel& panel() { return window->as<PanelHost>().panel; }

    // Declared before window, so it outlives the window and the components inside it.
    tktest::ViewEnvironment env;
    std::unique_ptr<tktest::ViewWindow> window;
};
} // namespace

TEST_F (LabSourcePanelView, rowSquaresAddAndPlayOnceAndADoubleClickAddsOnce)
{
    juce::StringArray added, played;
    auto& list = panel().libraryList;
    list.onAdd = [&] (const SourceItem& item) { added.add (item.id); };
    list.onPlay = [&] (const SourceItem& item) { played.add (item.id); };
    panel().setLibraryItems ({librarySound ("one", "Kick 01"), librarySound ("two", "Door")});
    panel().showTab (LabSourcePanel::libraryTab);
    tktest::flushMessages();
    ASSERT_TRUE (list.isShowing());
    const auto w = list.getVisibleRowWidth();
    // Turns a point within a row into list coordinates, with rows 52 pixels high and the list
    // scrolled to its top. Row 1 with {120, 26} gives {120, 78}, the vertical middle of the second
    // row.
    const auto row = [] (int index, juce::Point<int> inRow) { return inRow + juce::Point<int> (0, 52 * index); };

    tktest::clickAt (list, row (0, LabSourceList::addSquare (w).getCentre()));
    EXPECT_EQ (added.joinIntoString (","), "one");
    tktest::clickAt (list, row (1, LabSourceList::playSquare (w).getCentre()));
    EXPECT_EQ (played.joinIntoString (","), "two");
    EXPECT_EQ (added.size(), 1) << "play adds nothing";

    added.clear();
    tktest::doubleClickAt (list, row (1, {120, 26}));
    EXPECT_EQ (added.joinIntoString (","), "two") << "a double-click on the row adds once";
    added.clear();
    tktest::doubleClickAt (list, row (0, LabSourceList::addSquare (w).getCentre()));
    EXPECT_EQ (added.joinIntoString (","), "one,one") << "each click on + adds, the double-click itself not";
    added.clear();
    // Row 5 starts at y 260, so this lands on y 270, while the two rows end at y 104.
    tktest::clickAt (list, row (5, {120, 10}));
    EXPECT_TRUE (added.isEmpty()) << "below the last row nothing";
    // Row 0 was the last row clicked, and the click on the blank area has not cleared that
    // selection. The drag text is built from the item's id, not its label.
    EXPECT_EQ (list.getDragSourceDescription (list.getSelectedRows()).toString(), "lab-artifact:one");
    tktest::saveSnapshot (panel(), "lab-add-sound-library");
}

TEST_F (LabSourcePanelView, onlyTheTitleStripMovesThePanel)
{
    const auto start = panel().getBounds();
    // The strip ends between y 49 and y 50. A press near the right edge does not drag, although
    // its y of 20 is within the strip's height. The moving case has to stay last, because each
    // case compares with the same start bounds and a moved panel is not put back.
    const struct
    {
        juce::Point<int> press;
        bool moves;
    } cases[] = {
        {{100, 50}, false},
        {{panel().getWidth() - 60, 20}, false},
        {{100, 49}, true},
    };
    for (const auto& c : cases)
    {
        tktest::pressAt (panel(), c.press);
        tktest::dragTo (panel(), c.press + juce::Point<int> (30, 20));
        tktest::releaseAt (panel(), c.press + juce::Point<int> (30, 20));
        EXPECT_EQ (panel().getBounds() != start, c.moves) << c.press.toString();
        EXPECT_EQ (panel().isPlacedByUser(), c.moves) << c.press.toString();
    }
    // The panel follows the drag distance exactly, from {100, 60} to {130, 80} in its host.
    EXPECT_EQ (panel().getPosition(), start.getPosition() + juce::Point<int> (30, 20));
}

TEST_F (LabSourcePanelView, loopFillsAnEmptyTempoAndEscapeCloses)
{
    panel().showTab (LabSourcePanel::createTab);
    // The Loop button is looked up only after this click, which opens the row that holds it.
    tktest::click (*tktest::findButton (panel(), "SETTINGS +"));
    auto* loop = tktest::findButton (panel(), "Loop");
    ASSERT_NE (loop, nullptr) << "the second row shows";
    tktest::click (*loop);
    EXPECT_EQ (panel().getTempoEditor().getText(), "120") << "no project tempo";
    // Loop is a toggle, and the tempo is filled when it goes on. This click only switches it off,
    // so that the next one switches it on again. The five clicks run on, off, on, off, on, which
    // is why the request at the end has loop set.
    tktest::click (*loop);
    // The 120 filled in earlier would count as a tempo already present, so the field is emptied
    // before the project tempo is tried.
    panel().getTempoEditor().setText ({}, false);
    panel().setProjectTempo (96.0, true);
    tktest::click (*loop);
    EXPECT_EQ (panel().getTempoEditor().getText(), "96");
    tktest::click (*loop);
    panel().getTempoEditor().setText ("140", false);
    tktest::click (*loop);
    EXPECT_EQ (panel().getTempoEditor().getText(), "140") << "a typed tempo stays";
    EXPECT_EQ (panel().requestFromForm().options.bpm, 140.0);
    EXPECT_TRUE (panel().requestFromForm().options.loop);
    tktest::saveSnapshot (panel(), "lab-add-sound-create");

    int closed = 0;
    panel().onClose = [&closed] { ++closed; };
    EXPECT_TRUE (tktest::pressKeyOn (panel(), juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closed, 1);
}
