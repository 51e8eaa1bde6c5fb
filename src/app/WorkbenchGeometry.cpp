/*
 * Turns a window size, mode, operation and prompt focus into the rectangles of the whole screen,
 * with no state kept between calls. Positions scale from a 1920 by 1080 design, while many
 * controls keep a fixed pixel size or a minimum. The blocks run in order, since later ones build
 * on earlier rectangles and the LIBRARY transport replaces some of the preview card's. Rectangles
 * are filled in for every mode, so having one does not mean that its control is to be shown.
 */
#include "app/WorkbenchGeometry.h"

#include "app/WorkbenchMode.h"

namespace tonekiln
{
namespace
{
int R (double v)
{
    return juce::roundToInt (v);
}

// Cuts off the fraction where R rounds: 25.8 gives 25 here and 26 there. Swapping the two can move
// a control by a pixel.
int T (double v)
{
    return (int) v;
}

// Rounds position and size separately, so the right edge can differ by a pixel from the exact one:
// x 10.4 and width 20.4 end at 30, not 31.
juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return {R (r.getX()), R (r.getY()), R (r.getWidth()), R (r.getHeight())};
}
} // namespace

WorkbenchGeometry layoutWorkbench (int width, int height, int mode, const juce::String& operation, bool promptFocused)
{
    WorkbenchGeometry g;
    const double W = width, H = height;
    // The axes scale independently: 1440 by 900 gives 0.75 across and about 0.833 down.
    const double sx = W / 1920.0, sy = H / 1080.0;
    g.scaleX = (float) sx;
    g.scaleY = (float) sy;

    const auto library = mode == mode::library;
    const auto lab = mode == mode::lab;
    const auto regionOperation = operation == "inpaint" || operation == "continue";

    // Mode tabs and the LAB below them.
    const double top = library ? 111.0 : lab ? 98.0 : 136.0;
    // At 1440 wide the strip is 480, which makes each tab 113 wide, with 117 from one to the next.
    const double stripWidth = juce::jmax (640.0 * sx, 440.0);
    g.modeTabStrip = {(float) (W / 2 - stripWidth / 2), (float) (top * sy), (float) stripWidth, 54.0f};
    const double t = (stripWidth - 20.0) / 4.0;
    for (int i = 0; i < 4; ++i)
        g.modeTabs[(size_t) i] = {R (g.modeTabStrip.getX() + 5 + i * (t + 2)), R (g.modeTabStrip.getY() + 5), R (t - 2),
                                  43};
    // The LAB takes everything from 6 px below the tabs to the bottom edge.
    const int labTop = R (g.modeTabStrip.getY() + 54 + 6);
    g.labWorkspace = {0, labTop, width, height - labTop};

    // Header row.
    const int rowY = T ((lab ? 22.0 : library ? 30.0 : 50.0) * sy);
    const double margin = (library || lab ? 88.0 : 102.0) * sx;
    juce::Rectangle<int>* headerButtons[] = {&g.openButton, &g.saveButton, &g.undoButton, &g.redoButton};
    for (int j = 0; j < 4; ++j)
        *headerButtons[j] = {T (margin + 47 * j), rowY, 31, 31};
    // Mirrors the left margin; the chip and the review button are placed from here, so this one
    // goes first.
    g.settingsButton = {T (W - margin - 31), rowY, 31, 31};
    g.engineChip = {g.settingsButton.getX() - 137, rowY, 90, 31};
    g.reviewButton = {g.engineChip.getX(), g.engineChip.getBottom() + 2,
                      g.settingsButton.getX() - 8 - g.engineChip.getX(), 22};

    // Operation bar.
    g.operationBar = {(float) (252 * sx), (float) (218 * sy), (float) (1416 * sx), (float) (70 * sy)};
    {
        const double bx = g.operationBar.getX(), by = g.operationBar.getY();
        const double bw = g.operationBar.getWidth(), bh = g.operationBar.getHeight();
        // Buttons shrink once the bar is narrower than 824 px. The row is four widths plus three 7
        // px gaps, 605 px at full size, centred in the bar.
        const double b = juce::jmin ((bw - 240.0) / 4.0, 146.0);
        for (int k = 0; k < 4; ++k)
            g.operationButtons[(size_t) k] = {R (bx + bw / 2 - (4 * b + 21) / 2 + k * (b + 7)), R (by + bh / 2 - 20),
                                              R (b), 40};
    }

    // Preview card.
    g.previewCard = {(float) (315 * sx), (float) ((mode == mode::play ? 304.0 : 324.0) * sy), (float) (1290 * sx),
                     (float) ((regionOperation ? 320.0 : 300.0) * sy)};
    {
        const double x = g.previewCard.getX(), y = g.previewCard.getY();
        const double w = g.previewCard.getWidth(), h = g.previewCard.getHeight();
        // The button row hangs from the card's bottom edge, so it follows when the inpaint and
        // continue card grows taller.
        const double yb = y + h - 56;
        g.transport = {R (x + 35), R (yb), 39, 37};
        g.stop = {R (x + 86), R (yb), 37, 37};
        g.keep = {R (x + w - 150), R (yb + 2), 34, 32};
        g.exportButton = {R (x + w - 102), R (yb + 2), 34, 32};
        g.more = {R (x + w - 54), R (yb + 2), 34, 32};
        // Starts 300 px in and ends 190 px before the card's right edge, which leaves 40 px before
        // the keep button, until the 80 px minimum applies.
        g.seekBar = {R (x + 300), R (yb + 4), R (juce::jmax (w - 490, 80.0)), 28};
        g.editSource = {R (x + w / 2 - 174), R (y + 13), 110, 29};
        g.source = {R (x + w / 2 - 56), R (y + 13), 110, 29};
        g.result = {R (x + w / 2 + 62), R (y + 13), 110, 29};
        // Ends 8 px above the button row: 58 from the top plus h - 122 is h - 64, and the row
        // begins at h - 56.
        g.regionEditor = {R (x + 38), R (y + 58), R (w - 76), R (h - 122)};
        g.cancel = {R (x + w - 125), R (y + 18), 100, 30};
        g.quickStart = rounded (g.previewCard);
    }

    // Recipe frame and the result row.
    g.details = mode == mode::kiln && operation == "text";
    g.recipeFrame = {(float) (314 * sx), (float) (843 * sy), (float) (1292 * sx), (float) juce::jmax (92 * sy, 90.0)};
    if (g.details)
    {
        const double rows = juce::jmax (116 * sy, 112.0);
        // The taller KILN text frame is anchored by its bottom, 8 px above the prompt line, and
        // grows upward. At 900 high the rows take 112 px and the frame starts near 686.
        g.recipeFrame.setY ((float) (967 * sy - 8 - rows));
        g.recipeFrame.setHeight ((float) rows);
    }
    g.recipeControls = rounded (g.recipeFrame);
    const double frameX = g.recipeFrame.getX(), frameY = g.recipeFrame.getY();
    const double frameW = g.recipeFrame.getWidth(), frameH = g.recipeFrame.getHeight();

    {
        // Keeps the tile height between 140 and 164 px.
        const double q = juce::jmin (164.0, juce::jmax (164 * sy, 140.0));
        const double p = juce::jmax (855 * sx, 550.0);
        double rowTop = (mode == mode::play ? 643.0 : 658.0) * sy;
        if (g.details)
            rowTop = juce::jmin (rowTop, frameY - 4 - q);
        // The step is a third of the width left after one tile, so the fourth tile ends exactly at
        // the row's right edge.
        for (int l = 0; l < 4; ++l)
            g.resultTiles[(size_t) l] = {R (W / 2 - p / 2 + l * (p - 140) / 3), R (rowTop), 140, R (q)};
    }

    // KILN source row.
    {
        const double c = frameW / 4, d = c - 20;
        const int y1 = R (frameY + 44);
        g.lengthField = {R (frameX + 2 * c), y1, R (juce::jmax (d, 80.0)), 30};
        g.candidatesBox = {R (frameX + 3 * c), y1, R (juce::jmax (d, 70.0)), 30};
        g.soundButton = {R (frameX), y1, R (d), 30};
        // Several controls share one slot here and below, so those with the same rectangle must
        // not be visible together.
        g.chooseWav = g.soundButton;
        g.classBox = {R (frameX + c + 12), y1, R (c - 30), 30};
        g.amountField = g.classBox;
        g.startField = g.classBox;
        g.endField = g.lengthField;
        g.amountSlider = {g.amountField.getX(), T (frameY + 74), g.amountField.getWidth(), 12};
        g.continuationSlider = {g.endField.getX(), T (frameY + 74), g.endField.getWidth(), 12};
    }

    // Prompt and GENERATE.
    {
        const double pw = juce::jmax (1140 * sx, 720.0);
        const double px = W / 2 - pw / 2;
        const double base = 967 * sy;
        double k = 53;
        if (promptFocused)
            k = juce::jlimit (53.0, 80.0, base - (frameY + frameH) - 6 + 53);
        // The top rises by the added height, so the bottom edge stays level with GENERATE.
        g.promptEditor = {R (px), R (base - (k - 53)), R (pw - 143), R (k)};
        g.generate = {R (px + pw - 130), R (base), 130, 53};
    }
    g.advanced = {R (frameX + frameW - 100), R (frameY + 6), 100, 25};

    // LIBRARY header.
    g.libraryHeaderBand = {(float) (175 * sx), (float) (199 * sy), (float) (1570 * sx), (float) (63 * sy)};
    {
        // Centres the 36 px buttons in the band.
        const double cy = g.libraryHeaderBand.getY() + g.libraryHeaderBand.getHeight() / 2 - 18;
        const double r = g.libraryHeaderBand.getRight();
        const int rowTop = R (cy);
        g.allSounds = {R (g.libraryHeaderBand.getX()), rowTop, R (juce::jmax (148 * sx, 92.0)), 36};
        g.recentFacet = {g.allSounds.getRight() + 8, rowTop, 78, 36};
        g.favorites = {g.recentFacet.getRight() + 3, rowTop, 87, 36};
        g.collections = {g.favorites.getRight() + 13, rowTop, 110, 36};
        g.galleryView = {R (r - 72), R (cy + 2), 34, 32};
        g.listView = {R (r - 35), R (cy + 2), 34, 32};
        g.sortButton = {R (r - 177), rowTop, 87, 36};
        g.filters = {R (r - 278), rowTop, 89, 36};
        // Fills the space between the two button groups with 12 px on either side, but never gets
        // narrower than 100 px. It needs both neighbours placed first.
        g.searchField = {g.collections.getRight() + 12, R (cy - 2),
                         juce::jmax (g.filters.getX() - g.collections.getRight() - 24, 100), 40};
    }

    // Gallery, list and paging.
    g.galleryArea = {(float) (235 * sx), (float) (326 * sy), (float) (1450 * sx), (float) (552 * sy)};
    {
        const double cw = g.galleryArea.getWidth() / 6, ch = g.galleryArea.getHeight() / 3;
        // Tiles run row by row, six across: index 7 is the second tile of the second row.
        for (int m = 0; m < 18; ++m)
            g.pageTiles[(size_t) m] = {R (g.galleryArea.getX() + 6 + (m % 6) * cw),
                                       R (g.galleryArea.getY() + (m / 6) * ch), R (cw - 12), R (ch - 4)};
        g.emptyLabel = rounded (g.galleryArea);
    }
    g.listBox = {R (380 * sx), R (330 * sy), R (1160 * sx), R (540 * sy)};
    g.listRowHeight = juce::jmax (T (30 * sy), 26);
    {
        const int y = T (892 * sy);
        g.previousPage = {T (W / 2 - 80), y, 26, 26};
        g.currentPage = {g.previousPage.getRight() + 10, y, 26, 26};
        g.nextPage = {g.currentPage.getRight() + 10, y, 26, 26};
        g.pageCount = {g.nextPage.getRight() + 10, y, 35, 26};
    }

    // LIBRARY transport.
    g.transportBand = {(float) (340 * sx), (float) (955 * sy), (float) (1240 * sx), (float) (65 * sy)};
    {
        const double x = g.transportBand.getX(), y = g.transportBand.getY(), w = g.transportBand.getWidth();
        g.openInKiln = {R (x + w - 137), R (y + 15), 137, 36};
        g.volumeButton = {g.openInKiln.getX() - 43, g.openInKiln.getY() + 3, 28, 28};
        // Replaces the places given by the preview card, so this has to stay after that block.
        if (library)
        {
            g.transport = {R (x), R (y + 14), 37, 37};
            g.seekBar = {R (x + 300), R (y + 19), R (juce::jmax (w - 575, 70.0)), 28};
            // The band ends at 1580/1920 of the width, so the fixed place near the edge applies
            // only below about 339 px.
            g.exportButton = {x + w > W - 60 ? (int) (W - 45) : T (x + w + 14), g.openInKiln.getY() + 2, 34, 32};
        }
    }
    g.volumeSlider = {g.volumeButton.getX() - 70, g.volumeButton.getY() - 40, 120, 28};
    return g;
}
} // namespace tonekiln
