// Drawing an opaque image by copying its rows: the same pixels as the framework's own drawing, for both target
// formats, a moved origin, a clip of several rectangles and a part of the image.
#include "visual/OpaqueImageDraw.h"

#include <gtest/gtest.h>

namespace
{
juce::Image stripes (juce::Image::PixelFormat format)
{
    juce::Image image (format, 60, 40, false);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 6), (juce::uint8) (x ^ y)));
    return image;
}
} // namespace

TEST (OpaqueImageDraw, CopiesWhatTheFrameworkWouldDraw)
{
    struct Case
    {
        juce::Image::PixelFormat target, source;
        bool transformed; // a scaled context, which the copy leaves to the framework
    };
    const Case cases[] = {
        {juce::Image::ARGB, juce::Image::ARGB, false}, {juce::Image::ARGB, juce::Image::RGB, false},
        {juce::Image::RGB, juce::Image::ARGB, false},  {juce::Image::RGB, juce::Image::RGB, false},
        {juce::Image::ARGB, juce::Image::ARGB, true},
    };
    for (const auto& c : cases)
    {
        const auto image = stripes (c.source);
        auto drawInto = [&] (bool copying)
        {
            juce::Image target (c.target, 100, 80, true);
            juce::Graphics g (target);
            g.fillAll (juce::Colours::darkgrey);
            g.setOrigin ({7, 5});
            if (c.transformed)
                g.addTransform (juce::AffineTransform::scale (1.5f));
            juce::RectangleList<int> clip ({0, 0, 30, 20});
            clip.add ({40, 10, 25, 50});
            g.reduceClipRegion (clip);
            const juce::Rectangle<int> part (10, 5, 45, 30);
            if (copying)
                tonekiln::visual::drawOpaqueImage (g, image, part, {12, 3});
            else
                g.drawImage (image, 12, 3, part.getWidth(), part.getHeight(), part.getX(), part.getY(), part.getWidth(),
                             part.getHeight());
            return target;
        };
        const auto copied = drawInto (true), drawn = drawInto (false);
        for (int y = 0; y < copied.getHeight(); ++y)
            for (int x = 0; x < copied.getWidth(); ++x)
                ASSERT_EQ (copied.getPixelAt (x, y), drawn.getPixelAt (x, y))
                    << x << ", " << y << " target " << (int) c.target << " source " << (int) c.source;
    }
}
