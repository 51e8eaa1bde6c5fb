/*
 * Pins the mixer's geometry to exact pixels, from the whole view down to the parts of one strip,
 * without opening a window. The view layout is computed first from size, density and track count,
 * and the header texts and scroll functions then take that layout as their input. The scroll
 * functions keep no state: each takes the current offset and returns a new one within the scroll
 * range. Strip layouts are computed separately from a strip's own size and whether it is MASTER.
 */
#include "lab/mixer/logic/MixerHeaderText.h"
#include "lab/mixer/logic/MixerStripLayout.h"
#include "lab/mixer/logic/MixerViewLayout.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (MixerViewLayout, StripWidthsAndTheMasterAllowance)
{
    // The content is 1500 - 2 * 14 = 1472 px wide. Between the 36 px header and the scroll row at
    // 574, the strips get 534 px, which leaves a 4 px gap below them.
    const auto narrow = layoutMixerView (1500, 600, true, 8);
    EXPECT_EQ (narrow.header, juce::Rectangle<float> (14.0f, 0.0f, 1472.0f, 36.0f));
    EXPECT_EQ (narrow.scrollRow, juce::Rectangle<float> (14.0f, 574.0f, 1472.0f, 26.0f));
    EXPECT_EQ (narrow.stripWidth, 108);
    EXPECT_EQ (narrow.master, juce::Rectangle<int> (14 + 1472 - 132, 36, 132, 534));
    EXPECT_EQ (narrow.stripArea, juce::Rectangle<int> (14, 36, 1472 - 132 - 10, 534));
    // Strip bounds are relative to the scrolled container, not the view: 2 * (108 + 8) = 232, with
    // y at 0.
    EXPECT_EQ (narrow.stripBounds (2), juce::Rectangle<int> (232, 0, 108, 534));
    // The strips need only 8 * 116 - 8 = 920 px, but the container is not made smaller than the
    // 1330 px area that shows it.
    EXPECT_EQ (narrow.containerWidth(), narrow.stripArea.getWidth()); // eight narrow strips fit

    // Wide: eight strips with 8 px gaps fill the width left of MASTER, which is 14 px wider than a strip.
    const auto wide = layoutMixerView (1800, 600, false, 8);
    // The 80 px are seven 8 px gaps, the 10 px before MASTER and its extra 14 px. The rest is
    // shared by nine widths, 1692 / 9 = 188.
    EXPECT_EQ (wide.stripWidth, (1772 - 80) / 9);
    EXPECT_EQ (wide.master.getWidth(), wide.stripWidth + 14);
    EXPECT_EQ (wide.containerWidth(), 8 * (wide.stripWidth + 8) - 8);
    EXPECT_EQ (wide.containerWidth(), wide.stripArea.getWidth());
    EXPECT_EQ (wide.visibleStripCount(), 8);
    EXPECT_EQ (mixerCountText (wide), "8 TRACKS");
    const auto designWide = layoutMixerView (1804, 560, false, 8); // the editor at the design size
    // Here 1696 / 9 is 188.4 and must round down: strips of 189 px would need 1568 px where only
    // 1563 are left, and the view would scroll.
    EXPECT_LE (designWide.containerWidth(), designWide.stripArea.getWidth());
    // The share would be 76 px here, so the lower limit of 150 applies. MASTER has its own minimum
    // of 170, more than 150 + 14.
    EXPECT_EQ (layoutMixerView (800, 600, false, 8).stripWidth, 150);
    EXPECT_EQ (layoutMixerView (800, 600, false, 8).master.getWidth(), 170);
    EXPECT_EQ (layoutMixerView (3000, 600, false, 8).stripWidth, 200);
    EXPECT_EQ (layoutMixerView (100, 600, true, 1).master.getWidth(), 72); // never more than the content width
    EXPECT_EQ (layoutMixerView (100, 600, true, 1).stripArea.getWidth(), 0);

    const auto flat = layoutMixerView (600, 30, true, 3); // too low for its rows
    EXPECT_FLOAT_EQ (flat.header.getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (flat.scrollRow.getHeight(), 0.0f);
    EXPECT_EQ (flat.stripArea.getHeight(), 0);
}

TEST (MixerViewLayout, VisibleStripsAndHeaderTexts)
{
    EXPECT_EQ (layoutMixerView (1500, 600, true, 0).visibleStripCount(), 0);
    EXPECT_EQ (layoutMixerView (1500, 600, true, 3).visibleStripCount(), 3);
    const auto many = layoutMixerView (1500, 600, true, 40);
    // The last strip needs no gap after it, hence the added 8: 1338 / 116 gives 11 whole strips,
    // and a partly shown one is not counted.
    EXPECT_EQ (many.visibleStripCount(), (1330 + 8) / 116);
    EXPECT_EQ (many.containerWidth(), 40 * 116 - 8);

    EXPECT_EQ (mixerTitle ("Night drive"), "PROJECT  /  NIGHT DRIVE  /  LAB  /  MIX");
    EXPECT_EQ (mixerCountText (layoutMixerView (1500, 600, true, 0)), "0 TRACKS");
    EXPECT_EQ (mixerCountText (layoutMixerView (1500, 600, true, 1)), "1 TRACK");
    EXPECT_EQ (mixerCountText (layoutMixerView (1500, 600, true, 5)), "5 TRACKS");
    EXPECT_EQ (mixerCountText (many), juce::String::fromUTF8 ("11 VISIBLE \xc2\xb7 SCROLL FOR MORE"));

    // The two buttons are placed from the content's right edge at 1486, 4 px apart.
    EXPECT_EQ (many.densityButton (false), juce::Rectangle<float> (1486.0f - 360.0f, 8.0f, 70.0f, 20.0f));
    EXPECT_EQ (many.densityButton (true), juce::Rectangle<float> (1486.0f - 286.0f, 8.0f, 70.0f, 20.0f));
}

TEST (MixerViewLayout, ScrollBarArrowsAndWheel)
{
    const auto many = layoutMixerView (1500, 600, true, 40);
    const auto range = many.containerWidth() - 1330;
    EXPECT_EQ (mixerMaxViewX (many), range);
    // The track lies between the arrows with 8 px on either side: 14 + 26 + 8 = 48, and 1330 - 2 *
    // 34 = 1262. The bar ends with the strip area at 1344 and does not run under MASTER.
    EXPECT_EQ (many.scrollTrack(), juce::Rectangle<float> (48.0f, 584.0f, 1262.0f, 6.0f));
    EXPECT_EQ (many.leftArrow(), juce::Rectangle<float> (14.0f, 574.0f, 26.0f, 26.0f));
    EXPECT_EQ (many.rightArrow(), juce::Rectangle<float> (1318.0f, 574.0f, 26.0f, 26.0f));

    const auto start = mixerScrollThumb (many, 0);
    EXPECT_FLOAT_EQ (start.getX(), 48.0f);
    EXPECT_FLOAT_EQ (start.getWidth(), 1330.0f * 1262.0f / (float) many.containerWidth());
    EXPECT_FLOAT_EQ (mixerScrollThumb (many, range).getRight(), 48.0f + 1262.0f);

    // The middle of the track maps to half the range, 3302 / 2 = 1651. Positions outside the track
    // are held to the ends of the range.
    EXPECT_EQ (mixerViewXFromBar (many, 0, 48.0f + 631.0f), (int) std::lround (range * 0.5));
    EXPECT_EQ (mixerViewXFromBar (many, 0, -100.0f), 0);
    EXPECT_EQ (mixerViewXFromBar (many, 0, 5000.0f), range);

    // An arrow moves by one strip with its gap, 108 + 8 = 116.
    EXPECT_EQ (mixerViewXAfterArrow (many, 0, true), 116);
    EXPECT_EQ (mixerViewXAfterArrow (many, 50, false), 0);
    EXPECT_EQ (mixerViewXAfterArrow (many, range, true), range);

    // Only the axis with the larger movement counts, at 400 px a unit. Adding both would give 260
    // here and 560 in the next case.
    EXPECT_EQ (mixerViewXAfterWheel (many, 500, 0.5f, 0.1f), 300); // 0.5 sideways moves 200 px
    EXPECT_EQ (mixerViewXAfterWheel (many, 500, 0.1f, -0.25f), 600);
    EXPECT_EQ (mixerViewXAfterWheel (many, 100, 0.0f, 1.0f), 0); // never below 0

    // Nothing to scroll: the thumb spans the whole track and the bar changes nothing.
    const auto none = layoutMixerView (1500, 600, true, 0);
    EXPECT_EQ (mixerScrollThumb (none, 0), none.scrollTrack());
    EXPECT_EQ (mixerViewXFromBar (none, 0, 700.0f), 0);
    // MASTER takes all 92 px of content, so a thumb in proportion would have no width; 24 px is
    // its minimum.
    EXPECT_FLOAT_EQ (mixerScrollThumb (layoutMixerView (120, 600, true, 40), 0).getWidth(), 24.0f);
}

TEST (MixerStripLayout, NarrowAndCompactThresholds)
{
    // Both limits are exclusive: 140 by 340 is still the full layout, and one pixel less in either
    // direction switches that direction alone.
    const auto wideTall = layoutMixerStrip (140, 340, false);
    EXPECT_FALSE (wideTall.narrow);
    EXPECT_FALSE (wideTall.compact);
    const auto narrowLow = layoutMixerStrip (139, 339, false);
    EXPECT_TRUE (narrowLow.narrow);
    EXPECT_TRUE (narrowLow.compact);

    // Narrow: a 30 px circle centred on the header's top; wide: 38 px at the left, centred vertically.
    EXPECT_EQ (narrowLow.trackCircle(), juce::Rectangle<float> (8.0f + 61.5f - 15.0f, 8.0f, 30.0f, 30.0f));
    EXPECT_EQ (wideTall.trackCircle(), juce::Rectangle<float> (10.0f, 8.0f + 4.0f, 38.0f, 38.0f));
    EXPECT_EQ (wideTall.nameArea(), juce::Rectangle<float> (58.0f, 8.0f, 124.0f - 50.0f - 14.0f, 46.0f));
    EXPECT_EQ (narrowLow.nameArea(), juce::Rectangle<float> (8.0f, 40.0f, 123.0f, 16.0f));

    // Compact: S and M 24 px beside the 26 px knob, no "..." and no third divider.
    EXPECT_EQ (narrowLow.solo.getWidth(), 24.0f);
    EXPECT_EQ (narrowLow.panKnob.getWidth(), 26.0f);
    EXPECT_EQ (narrowLow.more, juce::Rectangle<float>());
    EXPECT_EQ (narrowLow.dividerY[2], 0.0f);
    EXPECT_FLOAT_EQ (narrowLow.mute.getX() - narrowLow.solo.getX(), 28.0f);

    EXPECT_EQ (wideTall.solo,
               juce::Rectangle<float> (8.0f + 24.0f, 8.0f + 46.0f + 4.0f + 26.0f + 4.0f + 4.0f, 26.0f, 26.0f));
    // S and M form a 76 px group centred in the 124 px inside the margins, (124 - 76) / 2 = 24.
    EXPECT_FLOAT_EQ (wideTall.mute.getRight(), 8.0f + 24.0f + 76.0f);
    EXPECT_EQ (wideTall.panKnob.getWidth(), 32.0f);
    EXPECT_EQ (wideTall.moreRow, juce::Rectangle<float> (8.0f, 300.0f, 124.0f, 32.0f));
    EXPECT_EQ (wideTall.more, juce::Rectangle<float> (53.0f, 304.0f, 34.0f, 24.0f));
    // The divider sits 2 px above the row of the "..." button, which starts at 300.
    EXPECT_FLOAT_EQ (wideTall.dividerY[2], 298.0f);
    EXPECT_EQ (wideTall.gainField, juce::Rectangle<float> (8.0f, 276.0f, 124.0f, 24.0f));
}

TEST (MixerStripLayout, MeterColumnsAndTheFaderTrack)
{
    const auto strip = layoutMixerStrip (160, 600, false);
    // Header 46, gap 4, badge 26, gap 4, S/M 34, pan 42, gap 8: the meter area starts at 172.
    EXPECT_FLOAT_EQ (strip.dividerY[0], 88.0f);
    EXPECT_FLOAT_EQ (strip.dividerY[1], 166.0f);
    EXPECT_EQ (strip.moreRow, juce::Rectangle<float> (8.0f, 560.0f, 144.0f, 32.0f));
    EXPECT_EQ (strip.gainField, juce::Rectangle<float> (8.0f, 536.0f, 144.0f, 24.0f));
    EXPECT_EQ (strip.meterArea, juce::Rectangle<float> (8.0f, 172.0f, 144.0f, 360.0f));
    EXPECT_EQ (strip.meterRange, juce::Rectangle<float> (8.0f, 182.0f, 144.0f, 324.0f));
    // The columns of 22, 34 and 36 px are centred as one block: (144 - 92) / 2 + 8 = 34.
    EXPECT_EQ (strip.meterColumn, juce::Rectangle<float> (34.0f, 182.0f, 22.0f, 324.0f));
    EXPECT_EQ (strip.scaleColumn, juce::Rectangle<float> (56.0f, 182.0f, 34.0f, 324.0f));
    // The fader's 10 px inset track spans exactly the meter range.
    EXPECT_EQ (strip.fader, juce::Rectangle<float> (90.0f, 172.0f, 36.0f, 344.0f));
    // Two bars of 9.5 px with 3 px between them fill the 22 px column.
    EXPECT_EQ (strip.meterBar (0), juce::Rectangle<float> (34.0f, 182.0f, 9.5f, 324.0f));
    EXPECT_EQ (strip.meterBar (1), juce::Rectangle<float> (46.5f, 182.0f, 9.5f, 324.0f));
    EXPECT_EQ (strip.clipLight(), juce::Rectangle<float> (34.0f, 173.0f, 22.0f, 5.0f));
    EXPECT_EQ (strip.fxBadge(), juce::Rectangle<float> (48.0f, 59.0f, 64.0f, 24.0f));
    EXPECT_TRUE (strip.isOnChevron ({140.0f, 20.0f}));
    EXPECT_FALSE (strip.isOnChevron ({120.0f, 20.0f}));

    const auto master = layoutMixerStrip (160, 600, true);
    // MASTER's output box takes the place of the S/M and pan rows, 34 + 42 = 76 px.
    EXPECT_EQ (master.mixOut, juce::Rectangle<float> (8.0f, 88.0f, 144.0f, 76.0f));
    EXPECT_EQ (master.more, juce::Rectangle<float>());
    EXPECT_FLOAT_EQ (master.dividerY[2], 590.0f); // 2 px above the inner bottom
    EXPECT_EQ (master.gainField, juce::Rectangle<float> (8.0f, 568.0f, 144.0f, 24.0f));
    EXPECT_EQ (layoutMixerStrip (160, 300, true).mixOut.getHeight(), 34.0f);

    // The fixed rows above the meter need far more than 80 px, so the heights left over must stop
    // at 0 instead of turning negative.
    const auto squashed = layoutMixerStrip (60, 80, false); // nothing below 0
    EXPECT_GE (squashed.meterRange.getHeight(), 0.0f);
    EXPECT_GE (squashed.gainField.getHeight(), 0.0f);
}
