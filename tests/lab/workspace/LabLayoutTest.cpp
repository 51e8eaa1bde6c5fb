/*
 * Checks the LAB screen's layout by number, with no window: a LabLayoutScale holds the window size
 * and top offset, a LabViewState says what is folded or shown, and layoutLabScreen() turns them
 * into whole-pixel rectangles. The grid's units are the pixels of a 1920 x 1080 window, so
 * expected values at other sizes are those units scaled, less the top offset. Tool buttons are the
 * exception, since their widths also depend on the text widths passed in. Floating panels have
 * functions of their own, which place them inside a given area.
 */
#include "lab/workspace/LabLayout.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using Rect = juce::Rectangle<int>;

namespace
{
const std::array<float, 5> toolTexts{40, 30, 34, 24, 36};

LabLayout layoutAt (int width, int height, const LabViewState& state = {}, int top = 0)
{
    return layoutLabScreen (LabLayoutScale (width, height, top), state, toolTexts);
}
} // namespace

TEST (LabLayout, ReferenceGridAtFourWindowSizes)
{
    // Expected pixels ("x y w h"): the reference rectangle scaled by width / 1920 and height / 1080, each value
    // rounded; at 1920 x 1080 the reference numbers themselves.
    struct Row
    {
        const char* name;
        Rect LabLayout::*member;
        const char *at1280x800, *at1440x900, *at1920x1080, *at2560x1440;
    };
    // First cell traced: the toggle's 68, 184, 134, 44 at 1280 x 800 become 68 x 2/3 = 45.3, 184 x
    // 20/27 = 136.3, 134 x 2/3 = 89.3 and 44 x 20/27 = 32.6, hence 45 136 89 33.
    const Row rows[] = {
        {"INSPECTOR", &LabLayout::inspectorToggle, "45 136 89 33", "51 153 101 37", "68 184 134 44", "91 245 179 59"},
        {"zoom slider", &LabLayout::zoomSlider, "1060 145 80 16", "1193 163 90 18", "1590 196 120 22",
         "2120 261 160 29"},
        {"timeline frame", &LabLayout::timelineFrame, "39 185 1203 409", "44 208 1353 460", "58 250 1804 552",
         "77 333 2405 736"},
        {"timeline", &LabLayout::timeline, "52 194 1176 317", "59 218 1323 357", "78 262 1764 428", "104 349 2352 571"},
        {"mixer", &LabLayout::mixer, "52 194 1176 317", "59 218 1323 357", "78 262 1764 428", "104 349 2352 571"},
        {"Play", &LabLayout::playButton, "62 552 29 33", "70 621 33 37", "93 745 44 44", "124 993 59 59"},
        {"seek bar", &LabLayout::seekBar, "560 557 280 22", "630 627 315 25", "840 752 420 30", "1120 1003 560 40"},
        {"HIDE PANEL", &LabLayout::foldButton, "1141 615 100 32", "1284 692 113 36", "1712 830 150 43",
         "2283 1107 200 57"},
        {"lower panel body", &LabLayout::lowerPanelBody, "39 656 1203 85", "44 738 1353 96", "58 885 1804 115",
         "77 1180 2405 153"},
        {"APPLY", &LabLayout::applyButton, "1141 675 100 37", "1284 759 113 42", "1712 911 150 50", "2283 1215 200 67"},
        {"render card", &LabLayout::renderCard, "313 756 427 37", "353 851 480 42", "470 1021 640 50",
         "627 1361 853 67"},
        {"EXPORT", &LabLayout::exportButton, "1101 758 140 34", "1239 853 158 38", "1652 1023 210 46",
         "2203 1364 280 61"},
    };
    const auto at1280 = layoutAt (1280, 800), at1440 = layoutAt (1440, 900), at1920 = layoutAt (1920, 1080),
               at2560 = layoutAt (2560, 1440);
    for (const auto& row : rows)
    {
        EXPECT_EQ ((at1280.*row.member).toString(), row.at1280x800) << row.name;
        EXPECT_EQ ((at1440.*row.member).toString(), row.at1440x900) << row.name;
        EXPECT_EQ ((at1920.*row.member).toString(), row.at1920x1080) << row.name;
        EXPECT_EQ ((at2560.*row.member).toString(), row.at2560x1440) << row.name;
    }
}

// Both factors are 1 here, so neighbours can be checked by adding: the drop hint strip starts at
// 690, where the timeline ends (262 + 428), and the status line keeps 8 units from the readout
// that ends at 492 and from the scope label at 1326.
TEST (LabLayout, ReferenceSizeIsTheGridItself)
{
    const auto layout = layoutAt (1920, 1080);
    EXPECT_EQ (layout.processModeButton, Rect (374, 184, 124, 44));
    EXPECT_EQ (layout.projectButton, Rect (1718, 190, 110, 32));
    EXPECT_EQ (layout.dropHintStrip, Rect (78, 690, 1764, 40));
    EXPECT_EQ (layout.clock, Rect (268, 745, 300, 44));
    EXPECT_EQ (layout.masterMeter, Rect (1290, 752, 180, 30));
    EXPECT_EQ (layout.speakerVolume, Rect (1618, 754, 136, 26));
    EXPECT_EQ (layout.analyzeTab, Rect (490, 830, 132, 43));
    EXPECT_EQ (layout.candidatesShelf, Rect (58, 868, 1804, 128));
    EXPECT_EQ (layout.fadeOutBox, Rect (1464, 923, 146, 50));
    EXPECT_EQ (layout.lengthSlider, Rect (777, 958, 240, 22));
    EXPECT_EQ (layout.followToggle, Rect (1046, 954, 174, 30));
    EXPECT_EQ (layout.processShelf, Rect (421, 884, 1441, 108));
    EXPECT_EQ (layout.renderStrip, Rect (58, 1015, 1804, 60));
    EXPECT_EQ (layout.headerBand, Rect (58, 177, 1780, 60));
    EXPECT_EQ (layout.headerDividerXs, (std::array<int, 4>{512, 828, 1144, 1496}));
    EXPECT_EQ (layout.lowerPanelRule, Rect (660, 851, 1040, 1));
    EXPECT_EQ (layout.selectionReadout, Rect (72, 1023, 420, 46));
    EXPECT_EQ (layout.statusLine, Rect (500, 1023, 818, 46));
    EXPECT_EQ (layout.renderScopeLabel, Rect (1326, 1023, 136, 46));
}

TEST (LabLayout, FoldInspectorAndShelf)
{
    // One state is carried through the next three layouts and gains a flag each time, so each
    // check builds on the flags set before it.
    LabViewState folded;
    folded.lowerPanelFolded = true;
    auto layout = layoutAt (1280, 800, folded);
    // The editor grows by 150 units and the transport row moves down by as much; the lower rows stay.
    EXPECT_EQ (layout.timelineFrame, Rect (39, 185, 1203, 520));
    // 150 units are 111 px at this height (150 x 20/27), so the timeline grows from 317 to 428 and
    // Play moves from y 552 to 663.
    EXPECT_EQ (layout.timeline, Rect (52, 194, 1176, 428));
    EXPECT_EQ (layout.playButton, Rect (62, 663, 29, 33));
    EXPECT_EQ (layout.seekBar, Rect (560, 668, 280, 22));
    EXPECT_EQ (layout.foldButton, Rect (39, 713, 173, 27)); // "SHOW CLIP PANEL" where the panel was
    EXPECT_EQ (layout.lowerPanelBody, layoutAt (1280, 800).lowerPanelBody);

    // The timeline gives up 227 of its 1176 px: 220 for the inspector and 7 for the gap between
    // them.
    folded.inspectorToggleOn = true;
    layout = layoutAt (1280, 800, folded);
    EXPECT_EQ (layout.inspector, Rect (52, 194, 220, 428));
    EXPECT_EQ (layout.timeline, Rect (279, 194, 949, 428));

    folded.mixShown = true; // the inspector hides in MIX, and the timeline would span the editor again
    layout = layoutAt (1280, 800, folded);
    EXPECT_EQ (layout.timeline, Rect (52, 194, 1176, 428));
    EXPECT_EQ (layout.mixer, Rect (52, 194, 1176, 428));

    LabViewState shelf;
    shelf.candidatesShelfShown = true;
    const auto withShelf = layoutAt (1280, 800, shelf);
    shelf.lowerPanelFolded = true; // folding changes nothing visible while the shelf shows
    const auto foldedWithShelf = layoutAt (1280, 800, shelf);
    EXPECT_EQ (foldedWithShelf.timelineFrame, withShelf.timelineFrame);
    EXPECT_EQ (foldedWithShelf.playButton, withShelf.playButton);
}

TEST (LabLayout, TopOffsetAndStatusBesideTheRenderCard)
{
    // The workspace below the mode tabs of a 1920 x 1080 window: every y moves up by its top, nothing scales.
    const auto layout = layoutAt (1920, 1080, {}, 158);
    // 184 - 158 = 26. The offset comes off after scaling: in the 1440 x 900 case, 250 x 900 / 1080
    // = 208.3, less 60, gives 148.
    EXPECT_EQ (layout.inspectorToggle, Rect (68, 26, 134, 44));
    EXPECT_EQ (layout.exportButton, Rect (1652, 865, 210, 46));
    EXPECT_EQ (layoutAt (1440, 900, {}, 60).timelineFrame, Rect (44, 148, 1353, 460));

    // The line's left edge moves from 500 to 1122, 12 units past the card (470 + 640 = 1110),
    // while its right edge stays at 1318. Its width shrinks from 818 to 196 by as much.
    LabViewState card;
    card.renderCardShown = true;
    EXPECT_EQ (layoutAt (1920, 1080, card).statusLine, Rect (1122, 1023, 196, 46));
    EXPECT_EQ (layoutAt (1280, 800, card).statusLine, Rect (748, 758, 131, 34));
    EXPECT_EQ (layoutAt (1280, 800).statusLine, Rect (333, 758, 545, 34));
}

TEST (LabLayout, ToolButtonsFitTheirTexts)
{
    // Texts + 6 px take 194 px; the rest of 296 units is shared out equally.
    auto layout = layoutAt (1920, 1080);
    // The spare 102 px give each button 20.4, so Select is 40 + 6 + 20.4 = 66.4 wide. Positions
    // add up unrounded and are rounded last: Copy starts at 646.8 and lands on 647, though 590 +
    // 56 is 646.
    EXPECT_EQ (layout.selectButton, Rect (524, 190, 66, 32));
    EXPECT_EQ (layout.splitButton, Rect (590, 190, 56, 32));
    EXPECT_EQ (layout.copyButton, Rect (647, 190, 60, 32));
    EXPECT_EQ (layout.cutButton, Rect (707, 190, 50, 32));
    EXPECT_EQ (layout.undoButton, Rect (758, 190, 62, 32));

    // Text widths stay in pixels while the row shrinks to 197.3, so only 3.3 px are left to share
    // and Select gets 46.7.
    layout = layoutAt (1280, 800);
    EXPECT_EQ (layout.selectButton, Rect (349, 141, 47, 24));
    EXPECT_EQ (layout.undoButton, Rect (504, 141, 43, 24));

    // Texts wider than the share: no spare, the buttons keep their text widths.
    layout = layoutLabScreen (LabLayoutScale (1280, 800, 0), {}, {80, 70, 74, 64, 76});
    EXPECT_EQ (layout.selectButton.getWidth(), 86);
    EXPECT_EQ (layout.splitButton.getX(), 435);
    EXPECT_EQ (layout.undoButton, Rect (661, 141, 82, 24));
}

TEST (LabLayout, ScaleForPainting)
{
    // The top offset of 20 changes neither factor; mapExact() takes it off y alone and leaves the
    // result unrounded.
    const LabLayoutScale scale (1280, 800, 20);
    EXPECT_FLOAT_EQ (scale.scaleX(), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (scale.scaleY(), 20.0f / 27.0f);
    const auto exact = scale.mapExact ({74, 897, 72, 72});
    EXPECT_NEAR (exact.getX(), 49.333f, 1e-3);
    EXPECT_NEAR (exact.getY(), 897.0f * 20.0f / 27.0f - 20.0f, 1e-3);
    EXPECT_NEAR (exact.getWidth(), 48.0f, 1e-4);
    EXPECT_NEAR (exact.getHeight(), 53.333f, 1e-3);
}

TEST (LabLayout, FloatingPanels)
{
    // Centred at 640 x 532 where that fits. In the smaller area the margins win, 20 at the sides
    // and 12 above and below: 600 - 40 = 560 and 400 - 24 = 376.
    EXPECT_EQ (effectBrowserBounds ({0, 0, 1920, 920}, 6), Rect (640, 194, 640, 532));
    EXPECT_EQ (effectBrowserBounds ({0, 0, 600, 400}, 6), Rect (20, 12, 560, 376));

    // Centred under the tool row, kept 12 px clear of the bottom.
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1280, 640}, LabLayoutScale (1280, 800, 160), std::nullopt),
               Rect (246, 25, 787, 560));
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1920, 900}, LabLayoutScale (1920, 1080, 180), std::nullopt),
               Rect (400, 70, 1120, 560));
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1280, 560}, LabLayoutScale (1280, 800, 20), std::nullopt),
               Rect (246, 12, 787, 536));

    // Placed by the user: kept, only limited to 4 px inside.
    const LabLayoutScale scale (1280, 800, 0);
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1280, 640}, scale, Rect (100, 50, 700, 500)), Rect (100, 50, 700, 500));
    // x is pulled back to 1280 - 4 - 700 = 576 and the size is kept. The next panel is larger than
    // the area, so its size is cut as well, to 1280 - 8 by 640 - 8.
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1280, 640}, scale, Rect (900, -30, 700, 500)), Rect (576, 4, 700, 500));
    EXPECT_EQ (addSoundPanelBounds ({0, 0, 1280, 640}, scale, Rect (-50, 300, 1400, 900)), Rect (4, 4, 1272, 632));
}

TEST (LabLayout, SavedViewOnlyWithAFolder)
{
    // Either a missing folder or a zero as the second argument is enough to drop the saved view.
    EXPECT_TRUE (keepsSavedView (true, 100.0));
    EXPECT_FALSE (keepsSavedView (false, 100.0)); // a folderless project fits to the view
    EXPECT_FALSE (keepsSavedView (true, 0.0));
}
