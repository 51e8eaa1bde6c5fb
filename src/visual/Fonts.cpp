/*
 * Builds a font from a fixed family name on each call, passing height and style through unchanged.
 */
#include "visual/Fonts.h"

namespace tonekiln::visual
{
juce::Font uiFont (float height, int styleFlags)
{
    return juce::Font ("Liberation Sans", height, styleFlags);
}

juce::Font monoFont (float height, int styleFlags)
{
    return juce::Font ("Liberation Mono", height, styleFlags);
}
} // namespace tonekiln::visual
