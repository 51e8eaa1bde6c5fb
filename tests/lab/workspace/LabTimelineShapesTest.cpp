// The timeline's sliced rounded shapes against the framework's path fills: the same pixels within the smoothing of a
// curve, and no pixel covered twice (a translucent fill would show a seam there).
#include "lab/workspace/timeline/LabTimelineShapes.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
using Painter = std::function<void (juce::Graphics&)>;

juce::Image paintedWith (const Painter& painter)
{
    juce::Image image (juce::Image::ARGB, 120, 90, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    painter (g);
    return image;
}

struct Difference
{
    int largest = 0;     // of one pixel's red channel
    double total = 0.0;  // of all red channels, in whole pixels of full brightness
    int overBlended = 0; // pixels brighter than one translucent layer can make them
};

Difference compare (const juce::Image& ours, const juce::Image& theirs)
{
    Difference d;
    const auto oneLayer = 128; // white at half opacity over black
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
        {
            const auto a = (int) ours.getPixelAt (x, y).getRed(), b = (int) theirs.getPixelAt (x, y).getRed();
            d.largest = std::max (d.largest, std::abs (a - b));
            d.total += std::abs (a - b) / 255.0;
            d.overBlended += a > oneLayer + 1 ? 1 : 0;
        }
    return d;
}
} // namespace

TEST (LabTimelineShapes, RoundedFillsAndOutlinesMatchThePathsTheyReplace)
{
    const juce::Rectangle<float> areas[] = {
        {10, 10, 100, 70}, {10.3f, 9.6f, 97.45f, 54.2f}, {20.5f, 30.5f, 12.0f, 40.0f}, {40.2f, 20.7f, 3.0f, 50.0f}};
    for (const auto& area : areas)
        for (const auto corner : {6.0f, 2.0f, 0.0f}) // the corners of clips, ghosts and grips
        {
            const auto what = area.toString() + " corner " + juce::String (corner);

            const auto filled =
                compare (paintedWith ([&] (juce::Graphics& g) { fillRoundedBox (g, area, corner); }),
                         paintedWith ([&] (juce::Graphics& g) { g.fillRoundedRectangle (area, corner); }));
            EXPECT_LE (filled.largest, 48) << what;
            EXPECT_LT (filled.total, 2.0) << what;
            EXPECT_EQ (filled.overBlended, 0) << what;

            for (const auto thickness : {1.2f, 2.2f})
            {
                const auto outlined = compare (
                    paintedWith ([&] (juce::Graphics& g) { outlineRoundedBox (g, area, corner, thickness); }),
                    paintedWith ([&] (juce::Graphics& g) { g.drawRoundedRectangle (area, corner, thickness); }));
                EXPECT_LE (outlined.largest, 64) << what << " outline " << thickness;
                EXPECT_LT (outlined.total, 4.0) << what << " outline " << thickness;
                EXPECT_EQ (outlined.overBlended, 0) << what << " outline " << thickness;
            }
        }
}
