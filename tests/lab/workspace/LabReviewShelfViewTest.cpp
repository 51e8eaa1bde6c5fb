// The new sounds shelf on the test display: what a press on each part of a card and the header does, and which
// drags become a drag and drop.
#include "lab/workspace/generation/LabReviewShelf.h"
#include "support/ViewHarness.h"
#include "visual/Style.h"

#include <gtest/gtest.h>

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
// Gives the shelf the two things it needs around it: the app's look and feel, and a
// DragAndDropContainer parent, which is where JUCE looks for the container when a component starts
// a drag. The drag test can then ask the host whether one is active.
class ShelfHost : public juce::Component, public juce::DragAndDropContainer
{
public:
    ShelfHost()
    {
        setLookAndFeel (&style);
        addAndMakeVisible (shelf);
        shelf.setBounds (20, 20, 1200, 128);
    }
    // The style is a member and is destroyed before the Component base, so the base must let go of
    // it first.
    ~ShelfHost() override { setLookAndFeel (nullptr); }

    // Declared before the shelf, so the shelf, which draws with it, is destroyed first.
    visual::Style style;
    LabReviewShelf shelf;
};

SourceItem candidate (const juce::String& id)
{
    SourceItem item;
    item.kind = SourceItem::generationResult;
    item.id = id;
    item.label = id;
    item.durationSec = 1.5;
    return item;
}

class LabReviewShelfView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<tktest::ViewWindow> (std::make_unique<ShelfHost>(), 1240, 170);
        auto& s = shelf();
        // The five callbacks write into one list, so a test checks not only that a callback ran
        // but also that no other did, and in which order.
        s.onAdd = [this] (const SourceItem& item) { calls.add ("add " + item.id); };
        s.onPlay = [this] (const SourceItem& item) { calls.add ("play " + item.id); };
        s.onReplace = [this] (const SourceItem& item) { calls.add ("replace " + item.id); };
        s.onDismiss = [this] { calls.add ("dismiss"); };
        s.onCancel = [this] { calls.add ("cancel"); };
        LabEngineStatus status;
        // A running job with two finished candidates: cards 0 and 1 are real, and the click test
        // takes card 3 as a slot still pending.
        status.connected = status.ready = status.busy = status.busyWithLabJob = true;
        status.busyJobLabel = "2 of 4";
        s.setCandidates ("metal", status, {candidate ("a"), candidate ("b")});
        tktest::flushMessages();
    }

    LabReviewShelf& shelf() { return window->as<ShelfHost>().shelf; }
    ShelfHost& host() { return window->as<ShelfHost>(); }
    LabReviewShelf::Geometry geometry() { return {(float) shelf().getWidth(), (float) shelf().getHeight()}; }
    // Empties the list while returning it, so each check sees only the calls made since the last
    // one.
    juce::StringArray takeCalls() { return std::exchange (calls, {}); }

    tktest::ViewEnvironment env;
    std::unique_ptr<tktest::ViewWindow> window;
    juce::StringArray calls;
};
} // namespace

TEST_F (LabReviewShelfView, eachPartOfACardAndTheHeaderDoesItsOwnThing)
{
    tktest::saveSnapshot (shelf(), "lab-review-shelf-busy");
    const auto g = geometry();
    const auto at = [] (juce::Rectangle<float> area) { return area.getCentre().toInt(); };

    tktest::clickAt (shelf(), at (g.playSquare (1)));
    EXPECT_EQ (takeCalls(), juce::StringArray ("play b"));
    EXPECT_EQ (shelf().getSelected(), 1);
    tktest::clickAt (shelf(), at (g.wideButton (0)));
    EXPECT_EQ (takeCalls(), juce::StringArray ("add a"));
    tktest::clickAt (shelf(), at (g.card (1)).withX ((int) g.card (1).getX() + 20));
    EXPECT_TRUE (takeCalls().isEmpty()) << "the card body only selects";
    tktest::clickAt (shelf(), at (g.card (3)));
    EXPECT_TRUE (takeCalls().isEmpty()) << "a pending slot is no card";
    tktest::clickAt (shelf(), at (g.cancelArea()));
    EXPECT_EQ (takeCalls(), juce::StringArray ("cancel"));
    tktest::clickAt (shelf(), at (g.dismissSquare()));
    EXPECT_EQ (takeCalls(), juce::StringArray ("dismiss"));

    // The mode is set as a plain field, so the test asks for the repaint itself.
    shelf().replaceMode = true;
    shelf().repaint();
    // Both clicks come before the one check, so the list also proves their order. The track button
    // reports through onAdd.
    tktest::clickAt (shelf(), at (g.replaceButton (1)));
    tktest::clickAt (shelf(), at (g.trackButton (1)));
    EXPECT_EQ (takeCalls(), juce::StringArray ({"replace b", "add b"}));
    tktest::saveSnapshot (shelf(), "lab-review-shelf-replace");
}

// The drag that does start is the program view test's (a real pointer drag onto the timeline): a drag begun by
// synthetic events here would outlive the window.
TEST_F (LabReviewShelfView, shortDragsAndDragsFromTheButtonStartNoDragAndDrop)
{
    const auto g = geometry();
    const auto body = juce::Point<int> ((int) g.card (0).getX() + 30, (int) g.card (0).getCentreY());
    const auto button = g.wideButton (0).getCentre().toInt();
    // Each case has one reason to fail as a drag: 5 px from the card's body is too short, and 30
    // px from the button starts in the wrong place.
    const struct
    {
        juce::Point<int> from;
        int distance;
    } cases[] = {{body, 5}, {button, 30}};
    for (const auto& c : cases)
    {
        tktest::pressAt (shelf(), c.from);
        tktest::dragTo (shelf(), c.from + juce::Point<int> (c.distance, 0));
        EXPECT_FALSE (host().isDragAndDropActive()) << c.from.toString() << " by " << c.distance;
        tktest::releaseAt (shelf(), c.from + juce::Point<int> (c.distance, 0));
        tktest::pump (50);
        // Drops whatever the release called; only the drag state is judged here.
        takeCalls();
    }
}
