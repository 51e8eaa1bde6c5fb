/*
 * Checks the rectangles that one layout call returns for the effect editor, given its size, the
 * effect's spec, a tab index and the measured widths of mode buttons and tabs. Header and control
 * grid take their space first and the plot gets what remains between them, so a change in row
 * count shows up in the plot height. Controls are indexed like the spec's parameters, and those
 * without a place in the grid hold no value. Small sizes and a null spec are covered too.
 */
#include "lab/mixer/logic/EffectEditorLayout.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
using Rect = juce::Rectangle<float>;

// Gives one width per section, or an empty list for fewer than two sections, where there are no
// tabs to measure.
std::vector<float> widths (const EffectKindSpec& spec, float each)
{
    return std::vector<float> (spec.sections.size() >= 2 ? spec.sections.size() : 0, each);
}
} // namespace

TEST (EffectEditorLayout, HeaderPlotMetersAndTheGridOfADistortion)
{
    const auto& spec = *findEffectSpec ("distortion");
    const auto layout = layoutEffectEditor (900.0f, 600.0f, &spec, 0, {}, {});
    EXPECT_EQ (layout.header, Rect (14.0f, 10.0f, 872.0f, 40.0f));
    // Header buttons are placed from the right edge at 886: the on button starts at 786, and the
    // remove button ends 8 px before it at 778.
    EXPECT_EQ (layout.onButton, Rect (786.0f, 15.0f, 100.0f, 30.0f));
    EXPECT_EQ (layout.removeButton, Rect (692.0f, 15.0f, 86.0f, 30.0f));
    EXPECT_EQ (layout.headerButtonsLeft(), 692.0f);
    EXPECT_TRUE (layout.tabs.empty());

    // Algorithm (7 choices) fills a row; the six continuous controls take four and two units.
    EXPECT_EQ (layout.rows, 3);
    // This comes to 308: the 532 px from y 58 to 590, less three 66 px rows with two 8 px gaps
    // (214) and 10 px above the grid. The 38 gives back the tab strip, which this effect lacks.
    const auto plotHeight = 532.0f + 38.0f - 16.0f - 198.0f - 48.0f;
    EXPECT_EQ (layout.plot, Rect (14.0f, 58.0f, 778.0f, plotHeight));
    EXPECT_EQ (layout.meters, Rect (802.0f, 58.0f, 84.0f, plotHeight));
    const auto gridTop = 58.0f + plotHeight + 10.0f;
    EXPECT_EQ (*layout.controls[0], Rect (14.0f, gridTop, 872.0f, 66.0f));
    // Four columns share 872 px with 8 px gaps, so a unit is (872 - 24) / 4 = 212 wide and the
    // second column starts at 14 + 220 = 234.
    EXPECT_EQ (*layout.controls[2], Rect (234.0f, gridTop + 74.0f, 212.0f, 66.0f));
    EXPECT_EQ (*layout.controls[6], Rect (234.0f, gridTop + 148.0f, 212.0f, 66.0f));
    EXPECT_FLOAT_EQ (layout.controls[6]->getBottom(), 590.0f) << "the grid ends 10 px above the bottom";
}

TEST (EffectEditorLayout, RampartTabsModesAndSections)
{
    const auto& spec = *findEffectSpec ("rampart");
    const std::vector<float> modes{60.0f, 60.0f, 50.0f, 100.0f, 55.0f};
    const auto primary = layoutEffectEditor (1000.0f, 680.0f, &spec, 0, modes, widths (spec, 90.0f));
    EXPECT_EQ (primary.meters.getWidth(), 116.0f);
    EXPECT_EQ (primary.modeButtons.size(), 5u);
    EXPECT_EQ (primary.modeButtons[4].getRight(), primary.removeButton.getX() - 12.0f);
    EXPECT_EQ (primary.modeButtons[3].getRight(), primary.modeButtons[4].getX() - 4.0f);
    EXPECT_EQ (primary.headerButtonsLeft(), primary.modeButtons[0].getX());
    EXPECT_FALSE (primary.controls[0].has_value()) << "mode has its buttons";
    EXPECT_EQ (primary.rows, 2);
    // The 48 is 10 px below the plot, 30 px of tabs and 8 px above the grid, which leaves 424 for
    // the plot.
    EXPECT_EQ (primary.plot.getHeight(), 612.0f - 8.0f - 132.0f - 48.0f);
    ASSERT_EQ (primary.tabs.size(), 4u);
    EXPECT_EQ (primary.tabs[1], Rect (110.0f, primary.plot.getBottom() + 10.0f, 90.0f, 30.0f));
    EXPECT_TRUE (primary.controls[(size_t) spec.indexOf ("thresholdDb")].has_value());
    EXPECT_FALSE (primary.controls[(size_t) spec.indexOf ("detector")].has_value());

    // The OUTPUT tab shows its one row; an index past the tabs shows the last one.
    const auto output = layoutEffectEditor (1000.0f, 680.0f, &spec, 9, modes, widths (spec, 90.0f));
    // One row less gives the plot 66 + 8 = 74 px more than on the primary tab.
    EXPECT_EQ (output.rows, 1);
    EXPECT_TRUE (output.controls[(size_t) spec.indexOf ("ceilingDb")].has_value());
    EXPECT_FALSE (output.controls[(size_t) spec.indexOf ("thresholdDb")].has_value());
    EXPECT_GT (output.plot.getHeight(), primary.plot.getHeight());

    // Without room a header button is centred in what is left.
    const auto narrow = layoutEffectEditor (300.0f, 680.0f, &spec, 0, modes, widths (spec, 90.0f));
    // The last mode button starts at x 25, leaving 7 px of header for a 100 px button, which keeps
    // its width instead of shrinking.
    EXPECT_EQ (narrow.modeButtons[3].getWidth(), 100.0f);
    EXPECT_LT (narrow.modeButtons[3].getX(), narrow.modeButtons[4].getX());
}

TEST (EffectEditorLayout, SmallSizesAndUnknownKinds)
{
    const auto& spec = *findEffectSpec ("chorus");
    // The 14 px margins alone exceed a width of 20, so sizes must stop at 0 instead of going
    // negative.
    const auto tiny = layoutEffectEditor (20.0f, 15.0f, &spec, 0, {}, {});
    EXPECT_EQ (tiny.header.getWidth(), 0.0f);
    EXPECT_EQ (tiny.header.getHeight(), 0.0f);
    EXPECT_EQ (tiny.plot.getHeight(), 0.0f) << "the plot is never taller than the body";
    EXPECT_EQ (tiny.meters.getWidth(), 0.0f);

    const auto unknown = layoutEffectEditor (900.0f, 600.0f, nullptr, 0, {}, {});
    EXPECT_EQ (unknown.rows, 0);
    EXPECT_TRUE (unknown.controls.empty());
    EXPECT_EQ (unknown.meters.getWidth(), 84.0f);

    // A short editor keeps a 110 px plot.
    EXPECT_EQ (layoutEffectEditor (900.0f, 300.0f, &spec, 0, {}, {}).plot.getHeight(), 110.0f);
}
