/*
 * Checks vector drawings by rendering them into transparent images and examining the pixels. One
 * helper finds the box around everything drawn, another counts separate bars along a row, and the
 * tests compare these with positions worked out by hand. Icons, peak bars, the wave glyph and the
 * wordmark are covered, along with input that must draw nothing. Thresholds and tolerances allow
 * for smoothed edges.
 */
#include "visual/NamedIcons.h"
#include "visual/Wordmark.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

namespace
{
// `size` sets the image and `area` the space given to the icon, so a test can vary one without the
// other. The image starts fully transparent, which makes any alpha a sign of drawing.
juce::Image drawIcon (const juce::String& name, juce::Rectangle<float> area, int size = 40)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawNamedIcon (g, name, area, juce::Colours::black);
    return image;
}

/** The bounds of the pixels with any coverage. */
juce::Rectangle<int> inkedBounds (const juce::Image& image)
{
    // Stays empty when no pixel is covered, which is what the tests for drawing nothing look for.
    // Even the faintest smoothing widens it.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});
    return bounds;
}

/** Counts the runs of clearly covered pixels along one row (edge smoothing of a neighbour does not join runs). */
int runsAlongRow (const juce::Image& image, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto covered = image.getPixelAt (x, y).getAlpha() > 60;
        // A run counts at its first covered pixel. Alphas 0, 200, 200, 30, 200 give 2 runs,
        // because 30 is below the threshold and ends the first.
        runs += covered && !inside ? 1 : 0;
        inside = covered;
    }
    return runs;
}
} // namespace

TEST (NamedIcons, EveryIconDrawsInsideItsBoxAndNowhereElse)
{
    // A fixed count, so adding or removing an icon has to be matched here.
    ASSERT_EQ (namedIconNames().size(), 20);
    for (const auto& name : namedIconNames())
    {
        // A 40 x 40 area gives the 20 x 20 box a 10-pixel margin on every side.
        const auto bounds = inkedBounds (drawIcon (name, {0.0f, 0.0f, 40.0f, 40.0f}));
        EXPECT_FALSE (bounds.isEmpty()) << name;
        EXPECT_TRUE (juce::Rectangle<int> (10, 10, 20, 20).contains (bounds)) << name << " " << bounds.toString();
        // The box around the drawing must cover at least 20 pixels, so a stray dot does not pass
        // for an icon.
        EXPECT_GE (bounds.getWidth() * bounds.getHeight(), 20) << name;
    }
}

TEST (NamedIcons, UnknownOrMiscasedNamesDrawNothing)
{
    // Names match exactly: letter case and a trailing space both matter.
    for (const auto* name : {"Play", "PLAY", "", "play ", "star"})
        EXPECT_TRUE (inkedBounds (drawIcon (name, {0.0f, 0.0f, 40.0f, 40.0f})).isEmpty()) << name;
}

TEST (NamedIcons, RedoMirrorsUndo)
{
    const auto undo = drawIcon ("undo", {0.0f, 0.0f, 20.0f, 20.0f}, 20);
    const auto redo = drawIcon ("redo", {0.0f, 0.0f, 20.0f, 20.0f}, 20);
    int differences = 0;
    // Column x of one is held against column 19 - x of the other, so 2 pairs with 17. A difference
    // of up to 40 is put down to smoothing.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            differences +=
                std::abs (undo.getPixelAt (x, y).getAlpha() - redo.getPixelAt (19 - x, y).getAlpha()) > 40 ? 1 : 0;
    EXPECT_EQ (differences, 0);
    // Two blank images would also mirror each other, so both heads are checked for ink.
    EXPECT_GT (undo.getPixelAt (2, 8).getAlpha(), 100) << "undo's head is on the left";
    EXPECT_GT (redo.getPixelAt (17, 8).getAlpha(), 100);
}

TEST (NamedIcons, IconsDoNotScaleWithTheArea)
{
    const auto small = inkedBounds (drawIcon ("stop", {0.0f, 0.0f, 20.0f, 20.0f}, 80));
    const auto large = inkedBounds (drawIcon ("stop", {0.0f, 0.0f, 80.0f, 80.0f}, 80));
    EXPECT_EQ (small.getWidth(), large.getWidth());
    // The icon keeps its size and stays centred, so growing the area from 20 to 80 moves it by (80
    // - 20) / 2 = 30 each way.
    EXPECT_EQ (large.getPosition(), small.getPosition() + juce::Point<int> (30, 30));
}

TEST (PeakBars, BarCountPicksEvenlySpacedPeaks)
{
    // Peaks that are high only where i * 256 / 15 lands show every bar at full height.
    std::vector<float> peaks (256, 0.0f);
    // Integer division puts the high peaks at 0, 17, 34 and so on up to 238. A bar that read any
    // other index would find 0 and be missing near the top, in row 2.
    for (int i = 0; i < 15; ++i)
        peaks[(size_t) (i * 256 / 15)] = 1.0f;

    juce::Image image (juce::Image::ARGB, 300, 40, true);
    {
        juce::Graphics g (image);
        drawPeakBars (g, &peaks, {0.0f, 0.0f, 300.0f, 40.0f}, juce::Colours::black, 15);
    }
    EXPECT_EQ (runsAlongRow (image, 2), 15) << "15 full-height bars";
    EXPECT_EQ (runsAlongRow (image, 20), 15);

    juce::Image all (juce::Image::ARGB, 512, 40, true);
    {
        juce::Graphics g (all);
        // A count of 0 draws one bar per peak, here 256 bars at a pitch of 2 pixels. The middle
        // row meets them all, row 2 only the 15 high ones.
        drawPeakBars (g, &peaks, {0.0f, 0.0f, 512.0f, 40.0f}, juce::Colours::black, 0);
    }
    EXPECT_EQ (runsAlongRow (all, 20), 256) << "a peak of 0 still draws a bar one pixel high";
    EXPECT_EQ (runsAlongRow (all, 2), 15);
}

TEST (PeakBars, AbsentOrEmptyPeaksDrawNothing)
{
    juce::Image image (juce::Image::ARGB, 50, 20, true);
    const std::vector<float> empty;
    {
        juce::Graphics g (image);
        drawPeakBars (g, nullptr, {0.0f, 0.0f, 50.0f, 20.0f}, juce::Colours::black, 10);
        drawPeakBars (g, &empty, {0.0f, 0.0f, 50.0f, 20.0f}, juce::Colours::black, 10);
    }
    EXPECT_TRUE (inkedBounds (image).isEmpty());
}

TEST (WaveGlyph, DrawsNineBars)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        drawWaveGlyph (g, {0.0f, 0.0f, 100.0f, 60.0f}, juce::Colours::black);
    }
    // Row 30 is the middle of the 60-pixel height, where even the shortest bar is crossed.
    EXPECT_EQ (runsAlongRow (image, 30), 9);
    const auto bounds = inkedBounds (image);
    EXPECT_EQ (bounds.getX(), 26);
    EXPECT_NEAR (bounds.getHeight(), 34, 1) << "the tallest bars are 0.34 of the width";
}

TEST (Wordmark, FitsCentredWithItsProportions)
{
    const auto& paths = wordmarkPaths();
    ASSERT_FALSE (paths.letters.isEmpty());
    ASSERT_FALSE (paths.accent.isEmpty());
    EXPECT_TRUE (paths.letters.getBounds().contains (paths.accent.getBounds())) << "the accent sits within the letters";
    // The same address on a second call shows that the paths are kept, not built anew.
    EXPECT_EQ (&paths, &wordmarkPaths());

    const auto box = paths.letters.getBounds().getUnion (paths.accent.getBounds());
    juce::Image image (juce::Image::ARGB, 600, 60, true);
    {
        juce::Graphics g (image);
        drawWordmark (g, {0.0f, 0.0f, 600.0f, 60.0f}, juce::Colours::black);
    }
    const auto drawn = inkedBounds (image);
    // The area is much wider than the mark, so the height of 60 sets the scale and the width
    // follows from the proportions of the paths.
    EXPECT_NEAR (drawn.getHeight(), 60, 1);
    EXPECT_NEAR ((double) drawn.getWidth() / drawn.getHeight(), box.getWidth() / box.getHeight(), 0.05);
    EXPECT_NEAR (drawn.getX(), 600 - drawn.getRight(), 1) << "equal space left and right";

    // The accent is filled with the red-to-yellow gradient, not the letter colour.
    bool warm = false;
    // The letters are black, with red at 0, so an opaque pixel with red above 200 can come only
    // from the accent.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 600; ++x)
            warm = warm || (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getAlpha() == 255);
    EXPECT_TRUE (warm);
}
