// The PROCESS shelf and the insert list under real mouse events: what each press asks the
// workspace for, reordering by drag, bypass and removal, the insert menu, and how each changes the
// rendered project.
#include "lab/mixer/views/LabProcessShelf.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/logic/InsertListGeometry.h"
#include "lab/mixer/views/LabEffectGlyph.h"
#include "lab/mixer/views/LabFxBadge.h"
#include "lab/mixer/views/LabInsertList.h"
#include "visual/FixedColours.h"

using namespace tonekiln::lab;

namespace
{
// The views send their requests to the fixture's host, and the tests read what it recorded: menus
// shown, inserts opened or removed, and the edited project. Edits come back to the view through
// onViewsRefresh, so hit tests after an edit see the new chain.
class ChainViews : public tktest::EffectViewTest
{
protected:
    // The shelf starts without a track; a test sets one itself. The refresh handler sets the
    // shelf's current track again, which makes it read the chain anew after every edit.
    LabProcessShelf& openShelf (int width = 1000, int height = 100)
    {
        auto& shelf = show (std::make_unique<LabProcessShelf> (fixture.host), width, height);
        fixture.menuOwner = &shelf;
        fixture.onViewsRefresh = [this, &shelf] { shelf.setTrack (shelf.getTrackId()); };
        return shelf;
    }

    // The inserts should be added first, with rows as their number, since the height is fixed
    // here. channelId has to be set before rebuild, which reads the rows of that channel.
    LabInsertList& openList (bool compact, int rows)
    {
        auto& list = show (std::make_unique<LabInsertList> (fixture.host, compact), 300,
                           juce::roundToInt (insertListHeight (rows)));
        list.channelId = fixture.trackId();
        list.onRowClicked = [this] (const juce::String& id) { clicked.add (id); };
        list.rebuild();
        fixture.menuOwner = &list;
        fixture.onViewsRefresh = [&list] { list.rebuild(); };
        return list;
    }

    // Read from the project and not from the view, so a match proves that the edit reached the
    // model.
    juce::StringArray chainKinds() const
    {
        juce::StringArray kinds;
        for (const auto& insert : fixture.mix.project.tracks[0].inserts)
            kinds.add (insert.kind);
        return kinds;
    }

    /** The render follows the bench's kernels in the chain's order, the bypassed ones left out. */
    void expectRenderAsPredicted()
    {
        // The largest difference between the samples is compared, so a single wrong stretch is
        // enough to fail. The small tolerance allows for rounding between the two ways of
        // computing.
        EXPECT_LT (tktest::largestDifference (fixture.render(), fixture.predictedRender()), 2.0e-5f)
            << chainKinds().joinIntoString (", ");
    }

    juce::StringArray clicked;
};
} // namespace

TEST_F (ChainViews, theShelfAsksTheWorkspaceToOpenRemoveAndAdd)
{
    auto& shelf = openShelf();
    auto* add = tktest::findButton (shelf, "+ ADD EFFECT");
    auto* settings = tktest::findButton (shelf, "CHANNEL SETTINGS");
    ASSERT_NE (add, nullptr);
    ASSERT_NE (settings, nullptr);
    EXPECT_FALSE (add->isEnabled()) << "no track, no buttons";
    EXPECT_FALSE (settings->isEnabled());
    // itemAt gives -1 where there is nothing, -2 for the CHANNEL EQ card and otherwise the index
    // of the insert.
    EXPECT_EQ (shelf.itemAt ({10.0f, 60.0f}), -1);

    shelf.setTrack (fixture.trackId());
    EXPECT_TRUE (add->isEnabled());
    EXPECT_EQ (add->getBounds(), juce::Rectangle<int> (652, 2, 150, 34));
    EXPECT_EQ (shelf.itemAt ({10.0f, 60.0f}), -2) << "without inserts the CHANNEL EQ card stands at x 0";
    tktest::clickAt (shelf, {10, 60});
    EXPECT_EQ (fixture.settingsOpened, juce::StringArray (fixture.trackId()));
    tktest::click (*add);
    EXPECT_EQ (fixture.browsersOpened, juce::StringArray (fixture.trackId()));
    tktest::click (*settings);
    // The EQ card and the button make the same request, so the second entry comes from the button.
    EXPECT_EQ (fixture.settingsOpened.size(), 2);

    const auto distortion = fixture.addInsert ("distortion");
    const auto filter = fixture.addInsert ("stereo-filter");
    // Leaves only the openings the shelf itself asks for in the comparisons below.
    fixture.opened.clear();
    // Cards are 156 wide with gaps of 8, so they start every 164 pixels: x 10 is in card 0, x 170
    // in card 1, and x 330 in the EQ card, which moves behind the last insert.
    EXPECT_EQ (shelf.itemAt ({10.0f, 60.0f}), 0);
    EXPECT_EQ (shelf.itemAt ({170.0f, 60.0f}), 1);
    EXPECT_EQ (shelf.itemAt ({330.0f, 60.0f}), -2);
    tktest::clickAt (shelf, {60, 60});
    EXPECT_EQ (fixture.opened, juce::StringArray (distortion));
    // The EQ card is not counted, so the valid card indices are 0 and 1.
    ASSERT_EQ (shelf.getCardCount(), 2);
    shelf.openCard (1);
    // Indices 2 and -1 lie just outside the two cards and must be ignored; only card 1 adds an
    // entry.
    shelf.openCard (2);
    shelf.openCard (-1);
    EXPECT_EQ (fixture.opened, juce::StringArray (distortion, filter)) << "a card's action opens its insert";
    fixture.opened.clear();

    // The insert menu: move up, then bypass, each changing the render as predicted.
    tktest::rightClickAt (shelf, {230, 60});
    EXPECT_EQ (fixture.menusShown, juce::StringArray (filter));
    ASSERT_TRUE (tktest::clickMenuItem ("Move up"));
    EXPECT_EQ (chainKinds(), juce::StringArray ({"stereo-filter", "distortion"}));
    expectRenderAsPredicted();
    // Kept as the reference for the bypass below: same order, both inserts active.
    const auto reordered = fixture.render();
    // After the move the filter is the first card, so the press is now at x 60 and no longer at x
    // 230.
    tktest::rightClickAt (shelf, {60, 60});
    ASSERT_TRUE (tktest::clickMenuItem ("Bypass"));
    EXPECT_TRUE (fixture.insert (filter)->bypass);
    expectRenderAsPredicted();
    // Matching the prediction alone would also pass if the bypass were inaudible. This shows that
    // the filter really contributed to the sound.
    EXPECT_GT (tktest::largestDifference (fixture.render(), reordered), 1.0e-3f);
    snapshotBothAppearances (shelf, "process-shelf");

    // The cross of a card removes its insert.
    const auto card = juce::Rectangle<int> (164, 40, 156, 58);
    // The cross is 13 pixels in from the card's top right corner, here at (307, 53) on the second
    // card, the distortion.
    tktest::clickAt (shelf, {card.getRight() - 13, card.getY() + 13});
    EXPECT_EQ (fixture.removed, juce::StringArray (distortion));
    EXPECT_EQ (chainKinds(), juce::StringArray ("stereo-filter"));
    // Only the bypassed filter is left, so the prediction has no active insert at all.
    expectRenderAsPredicted();

    // A full chain disables adding.
    while (fixture.project().tracks[0].inserts.size() < 8)
        fixture.addInsert ("chorus");
    // Eight inserts fill the chain: seven choruses joined the filter. The button follows through
    // the view refresh, without the track being set by hand.
    EXPECT_FALSE (add->isEnabled());
    EXPECT_TRUE (settings->isEnabled());
}

TEST_F (ChainViews, shortShelvesUseSmallerButtonsAndCards)
{
    auto& shelf = openShelf (1000, 60);
    shelf.setTrack (fixture.trackId());
    EXPECT_EQ (tktest::findButton (shelf, "+ ADD EFFECT")->getHeight(), 28);
    EXPECT_EQ (shelf.itemAt ({10.0f, 35.0f}), -2);
    EXPECT_EQ (shelf.itemAt ({10.0f, 75.0f}), -1) << "cards are 40 high from y 34";
    // An id without a track in the project counts as no track: the buttons go off, and the place
    // of the EQ card no longer reacts.
    shelf.setTrack ("gone");
    EXPECT_FALSE (tktest::findButton (shelf, "CHANNEL SETTINGS")->isEnabled());
    tktest::clickAt (shelf, {10, 45});
    EXPECT_TRUE (fixture.settingsOpened.isEmpty());
}

TEST_F (ChainViews, rowsAreReorderedByDraggingIntoTheGapNearestThePointer)
{
    fixture.addInsert ("distortion");
    fixture.addInsert ("stereo-filter");
    fixture.addInsert ("delay");
    auto& list = openList (false, 3);
    ASSERT_EQ (list.getRows().size(), 3u);
    EXPECT_EQ (list.getRows()[1].label, "Stereo Filter");

    {
        tktest::MouseGesture drag (list, {100, 19});
        drag.moveTo ({100, 70});
        // Gaps are numbered from 0 above the first row, so 2 lies between the second and third
        // rows. It is read during the drag because the release resets it to -1.
        EXPECT_EQ (list.getDropIndex(), 2);
    }
    EXPECT_EQ (list.getDropIndex(), -1);
    // The gap is counted with the dragged row still in place. Taking row 0 out moves the others
    // up, so gap 2 puts it at position 1.
    EXPECT_EQ (chainKinds(), juce::StringArray ({"stereo-filter", "distortion", "delay"}));
    expectRenderAsPredicted();

    tktest::dragFromTo (list, {100, 19}, {100, 140});
    // y 140 is below the last row and gives gap 3, so the filter goes to the end.
    EXPECT_EQ (chainKinds(), juce::StringArray ({"distortion", "delay", "stereo-filter"}));
    expectRenderAsPredicted();

    // Into a row's own neighbouring gaps: nothing is sent.
    const auto entries = fixture.history.size();
    // Row i lies between gaps i and i + 1, and a drop into either leaves the order as it is. Here
    // row 0 goes to gap 1 and row 2 to gap 3.
    tktest::dragFromTo (list, {100, 19}, {100, 60});
    tktest::dragFromTo (list, {100, 107}, {100, 140});
    // An unchanged history means that no edit was made, not merely that the order came out the
    // same.
    EXPECT_EQ (fixture.history.size(), entries);

    // The last row to the top gap.
    tktest::dragFromTo (list, {100, 107}, {100, 2});
    EXPECT_EQ (chainKinds(), juce::StringArray ({"stereo-filter", "distortion", "delay"}));
    EXPECT_TRUE (clicked.isEmpty()) << "a drag is no click";
    snapshotBothAppearances (list, "insert-list-page");
}

TEST_F (ChainViews, pressesOnTheGlyphsBypassAndRemoveAtOnce)
{
    const auto distortion = fixture.addInsert ("distortion");
    const auto reverb = fixture.addInsert ("reverb");
    auto& list = openList (true, 2);
    // The reference with both inserts active, used to show that bypassing is audible and that
    // undoing it restores the sound.
    const auto processed = fixture.render();

    // The power glyph bypasses at the press; the drag after it does nothing.
    {
        tktest::MouseGesture press (list, {300 - 17, 19});
        // Checked while the button is still down, which proves that the press and not the release
        // does the work.
        EXPECT_TRUE (fixture.insert (distortion)->bypass);
        press.moveTo ({300 - 17, 70});
        EXPECT_EQ (list.getDropIndex(), -1);
    }
    // Had the press on the glyph also started a row drag, moving to y 70 would have swapped the
    // two rows.
    EXPECT_EQ (chainKinds(), juce::StringArray ({"distortion", "reverb"}));
    expectRenderAsPredicted();
    EXPECT_GT (tktest::largestDifference (fixture.render(), processed), 1.0e-3f);
    EXPECT_TRUE (list.getRows()[0].bypass);
    snapshotBothAppearances (list, "insert-list-compact");
    tktest::clickAt (list, {300 - 17, 19});
    EXPECT_FALSE (fixture.insert (distortion)->bypass);
    // Bypassing and switching on again must leave no trace, hence a much tighter limit than for
    // the prediction.
    EXPECT_LT (tktest::largestDifference (fixture.render(), processed), 1.0e-6f);

    // A click on the label opens; a right press asks for the menu; the cross removes.
    tktest::clickAt (list, {60, 63});
    EXPECT_EQ (clicked, juce::StringArray (reverb));
    tktest::rightClickAt (list, {60, 19});
    EXPECT_EQ (fixture.menusShown, juce::StringArray (distortion));
    ASSERT_TRUE (tktest::clickMenuItem ("Remove"));
    EXPECT_EQ (chainKinds(), juce::StringArray ("reverb"));
    // The menu has already removed the distortion, so the reverb is now the first row, and its
    // cross, 44 pixels from the right edge, is at y 19.
    tktest::clickAt (list, {300 - 44, 19});
    // Removal by the menu and by the cross takes the same route to the workspace, so both ids are
    // recorded in order.
    EXPECT_EQ (fixture.removed, juce::StringArray (distortion, reverb));
    EXPECT_TRUE (list.getRows().empty());
    expectRenderAsPredicted();

    // One row cannot be dragged: a press, a move and a release are a click.
    const auto chorus = fixture.addInsert ("chorus");
    clicked.clear();
    tktest::dragFromTo (list, {60, 19}, {60, 60});
    // The release at y 60 is well below the only row, yet it still counts as a click on the row
    // that was pressed.
    EXPECT_EQ (clicked, juce::StringArray (chorus));
    // With a single row only index 0 is valid; 3 and -1 are ignored and send no removal.
    list.removeRow (3);
    list.removeRow (-1);
    EXPECT_EQ (fixture.removed.size(), 2);
    list.removeRow (0);
    EXPECT_EQ (fixture.removed.size(), 3);
}

TEST (FxBadge, EmptyAndBusyBadges)
{
    const auto& accent = tonekiln::visual::currentPalette().accent;
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        // The graphics context ends with this block, so the drawing is complete before any pixel
        // is read.
        juce::Graphics g (image);
        drawFxBadge (g, {10.0f, 10.0f, 44.0f, 18.0f}, 0, false, false);
        drawFxBadge (g, {64.0f, 10.0f, 44.0f, 18.0f}, 3, true, false);
    }
    // The probe is the middle of the top edge: x 10 + 44 / 2 = 32, and y 10.5 is inside the first
    // pixel row of the outline.
    EXPECT_TRUE (tktest::colourNear (image, {32.0f, 10.5f}, tonekiln::visual::fixed::inspectorDim(), 1))
        << "an empty badge is outlined in grey";
    EXPECT_FALSE (tktest::colourNear (image, {10.0f, 19.0f}, accent, 3));
    EXPECT_TRUE (tktest::colourNear (image, {86.0f, 10.5f}, accent, 1)) << "a busy badge is outlined in the accent";
    // The dot is 6 pixels in from the right edge at half height: 64 + 44 - 6 = 102 and 10 + 18 / 2
    // = 19.
    EXPECT_TRUE (tktest::colourNear (image, {108.0f - 6.0f, 19.0f}, accent, 0)) << "the channel EQ's dot";
}

TEST (EffectGlyph, EveryKindHasItsFigureAndOthersAZigzag)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 26.0f, 56.0f);
    for (const auto& spec : effectCatalogue())
    {
        if (juce::String (spec.kind) == "distortion")
            continue; // the distortion's figure is the zigzag of every kind without one of its own
        const auto bounds = effectGlyphPath (spec.kind, area).getBounds();
        // Figures have to fit a box of 18 by 16 whatever the area's size; the extra 0.01 is for
        // float rounding.
        EXPECT_LE (bounds.getWidth(), 18.01f) << spec.kind;
        EXPECT_LE (bounds.getHeight(), 16.01f) << spec.kind;
        EXPECT_NEAR (bounds.getCentreX(), 13.0f, 1.0f) << spec.kind;
        // An unknown kind yields the fallback zigzag, so a catalogue kind that equals it has no
        // figure of its own and fails here.
        EXPECT_NE (effectGlyphPath (spec.kind, area).toString(), effectGlyphPath ("no-such-kind", area).toString());
    }
    EXPECT_EQ (effectGlyphPath ("distortion", area).toString(), effectGlyphPath ("no-such-kind", area).toString());
    // The zigzag is 18 by 12 and centred in the area: (26 - 18) / 2 = 4 and (56 - 12) / 2 = 22.
    EXPECT_EQ (effectGlyphPath ("no-such-kind", area).getBounds(), juce::Rectangle<float> (4.0f, 22.0f, 18.0f, 12.0f));
}
