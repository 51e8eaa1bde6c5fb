#pragma once

// The drawing area of an effect plot inside its bounds (42 px on the left, 16 on the right, 30 at
// the top and 26 at the bottom are left for the title and the labels), its linear axes, and the
// grid lines a picture asks for.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tonekiln::lab
{
struct PlotGridLine
{
    float at;           // x of a vertical line, y of a horizontal one
    juce::String label; // empty for none
    bool isZero;        // drawn in the zero or reference colour
};

class EffectPlotArea
{
public:
    explicit EffectPlotArea (juce::Rectangle<float> bounds);

    juce::Rectangle<float> area() const noexcept { return rect; }

    /** Pictures are drawn only in an area at least 20 px wide and high. */
    bool isDrawable() const noexcept;

    /** The x of v on a horizontal axis from a (left) to b (right). */
    float xFor (double v, double a, double b) const noexcept;
    /** The y of v on a vertical axis from a (bottom) to b (top). */
    float yFor (double v, double a, double b) const noexcept;
    /** The value at y on a vertical axis from a to b, y limited to the area. */
    double valueAtY (float y, double a, double b) const noexcept;

    /** The x positions from the left edge to the right edge in 2 px steps. */
    std::vector<float> pixelSteps() const;

private:
    juce::Rectangle<float> rect;
};
} // namespace tonekiln::lab
