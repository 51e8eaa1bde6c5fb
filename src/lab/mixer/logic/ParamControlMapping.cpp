/*
 * Converts between parameter values and places on a control. Slider and drag both go through the
 * 0..1 position, so a logarithmic parameter moves evenly in ratio; choices and toggles divide a
 * row at the bottom of the control into equal segments.
 */
#include "lab/mixer/logic/ParamControlMapping.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
bool isLogScale (const EffectParamSpec& spec) noexcept
{
    // A minimum of 0 or less has no usable logarithm, so such a parameter falls back to the linear
    // scale.
    return spec.logarithmic && spec.minValue > 0.0f;
}
} // namespace

float paramToNormalised (const EffectParamSpec& spec, float value) noexcept
{
    double n = 0.0;
    if (isLogScale (spec))
        n = std::log ((double) value / spec.minValue) / std::log ((double) spec.maxValue / spec.minValue);
    else if (spec.maxValue > spec.minValue)
        n = ((double) value - spec.minValue) / ((double) spec.maxValue - spec.minValue);
    // Equal limits on a log scale can give 0 / 0, and a negative value has no logarithm; both NaNs
    // become 0.
    return std::isnan (n) ? 0.0f : (float) juce::jlimit (0.0, 1.0, n);
}

float paramFromNormalised (const EffectParamSpec& spec, float normalised) noexcept
{
    const auto n = (double) normalised;
    if (isLogScale (spec))
        return (float) (spec.minValue * std::pow ((double) spec.maxValue / spec.minValue, n));
    return (float) (spec.minValue + ((double) spec.maxValue - spec.minValue) * n);
}

float paramValueForDrag (const EffectParamSpec& spec, float startValue, float dx, float width, bool fine) noexcept
{
    // dx counts from the start of the drag, so startValue stays fixed. At width 228 the range
    // takes 200 px: 50 px add 0.25, or 0.0375 when fine.
    const auto travel = dx / std::max (60.0f, width - 28.0f) * (fine ? 0.15f : 1.0f);
    const auto n = juce::jlimit (0.0f, 1.0f, paramToNormalised (spec, startValue) + travel);
    return spec.sanitize (paramFromNormalised (spec, n));
}

juce::StringArray paramChoiceLabels (const EffectParamSpec& spec)
{
    if (spec.kind == ParamKind::Toggle)
        return {"OFF", "ON"};
    juce::StringArray labels;
    for (const auto* label : spec.choices)
        labels.add (label);
    return labels;
}

int paramSegmentAt (const EffectParamSpec& spec, float x, float y, float width, float height)
{
    const auto count = paramChoiceLabels (spec).size();
    const auto rowWidth = width - 16.0f;
    if (count == 0 || !(rowWidth > 0.0f) || x < 8.0f || x > 8.0f + rowWidth || y < height - 36.0f || y > height - 4.0f)
        return -1;
    // A press on the right edge computes to count, so the limit keeps it in the last segment.
    return juce::jlimit (0, count - 1, (int) std::floor ((x - 8.0f) / rowWidth * (float) count));
}

juce::Rectangle<float> paramSegmentBounds (const EffectParamSpec& spec, int index, float width, float height)
{
    const auto count = std::max (1, paramChoiceLabels (spec).size());
    const auto pitch = (width - 16.0f) / (float) count;
    // Half of the 3 px gap goes on each side: 8 + 1.5 = 9.5.
    return {9.5f + (float) index * pitch, height - 32.0f, pitch - 3.0f, 24.0f};
}

float paramSliderX (const EffectParamSpec& spec, float value, float width) noexcept
{
    return 14.0f + paramToNormalised (spec, value) * (width - 28.0f);
}

int paramControlSpan (const EffectParamSpec& spec) noexcept
{
    if (spec.kind != ParamKind::Choice)
        return 1;
    const auto labels = spec.choices.size();
    return labels >= 6 ? 4 : (labels >= 4 ? 2 : 1);
}
} // namespace tonekiln::lab
