#include "visual/CachedGradientFill.h"

namespace tonekiln::visual
{
void CachedGradientFill::fill (juce::Graphics& g, const juce::ColourGradient& gradient, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    if (image.getWidth() != width || image.getHeight() != height || !(gradient == gradientDrawn))
    {
        gradientDrawn = gradient;
        // An opaque gradient is kept without alpha, so that a repaint copies it instead of blending.
        image = juce::Image (gradient.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, width, height, true);
        juce::Graphics painter (image);
        painter.setGradientFill (gradient);
        painter.fillAll();
    }
    g.drawImageAt (image, 0, 0);
}
} // namespace tonekiln::visual
