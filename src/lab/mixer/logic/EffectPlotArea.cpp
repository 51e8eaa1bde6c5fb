/*
 * Maps values to pixels and back inside the margins, so that pictures and pointer positions can
 * share one set of axes.
 */
#include "lab/mixer/logic/EffectPlotArea.h"

namespace tonekiln::lab
{
EffectPlotArea::EffectPlotArea (juce::Rectangle<float> bounds)
    : rect (bounds.getX() + 42.0f, bounds.getY() + 30.0f, std::max (0.0f, bounds.getWidth() - 58.0f),
            std::max (0.0f, bounds.getHeight() - 56.0f))
{
}

bool EffectPlotArea::isDrawable() const noexcept
{
    return rect.getWidth() >= 20.0f && rect.getHeight() >= 20.0f;
}

float EffectPlotArea::xFor (double v, double a, double b) const noexcept
{
    // The ends a and b must differ. Values beyond them land outside the area, so a picture has to
    // limit them itself.
    return rect.getX() + (float) ((v - a) / (b - a)) * rect.getWidth();
}

float EffectPlotArea::yFor (double v, double a, double b) const noexcept
{
    return rect.getBottom() - (float) ((v - a) / (b - a)) * rect.getHeight();
}

double EffectPlotArea::valueAtY (float y, double a, double b) const noexcept
{
    // Without height there is nothing to divide by, so the axis bottom is returned.
    if (!(rect.getHeight() > 0.0f))
        return a;
    const auto clamped = juce::jlimit (rect.getY(), rect.getBottom(), y);
    return a + (double) ((rect.getBottom() - clamped) / rect.getHeight()) * (b - a);
}

std::vector<float> EffectPlotArea::pixelSteps() const
{
    std::vector<float> xs;
    // A width of 101 gives 51 positions, the last 1 px short of the right edge.
    for (int step = 0; 2.0f * (float) step <= rect.getWidth(); ++step)
        xs.push_back (rect.getX() + 2.0f * (float) step);
    return xs;
}
} // namespace tonekiln::lab
