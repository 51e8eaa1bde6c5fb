/*
 * Parses the letter and accent outlines on first use and keeps them for later calls. Drawing fits
 * both with one transform taken from their joint bounds, so the bar keeps its place inside the E
 * at any size. The letters take the caller's colour, while the accent's gradient colours are
 * fixed.
 */
#include "visual/Wordmark.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
namespace
{
// Geometric capitals 100 units high with 16-unit strokes; the counters of O and R are holes,
// so the letters are filled even-odd. The accent is the middle bar of the E.
constexpr const char* letterData =
    "M0 0H16V42L52 0H74L36 46L76 100H54L26 60L16 71V100H0Z"
    "M126 0A40 40 0 0 1 166 40V60A40 40 0 0 1 126 100A40 40 0 0 1 86 60V40A40 40 0 0 1 126 0Z"
    "M126 16A24 24 0 0 0 102 40V60A24 24 0 0 0 126 84A24 24 0 0 0 150 60V40A24 24 0 0 0 126 16Z"
    "M178 0H220A29 29 0 0 1 234 54L254 100H236L217 58H194V100H178Z"
    "M194 16H220A13 13 0 0 1 220 42H194Z"
    "M262 0H280L299 76L318 0H336L308 100H290Z"
    "M348 0H406V16H364V84H406V100H348Z"
    "M418 0H434V84H472V100H418Z";

// Starts at x 364, the right edge of the E's stem, and runs from y 42 to 58, the same 16 units as
// the strokes.
constexpr const char* accentData = "M364 42H400V58H364Z";

WordmarkPaths buildWordmark()
{
    WordmarkPaths paths;
    paths.letters = juce::Drawable::parseSVGPath (letterData);
    paths.letters.setUsingNonZeroWinding (false);
    paths.accent = juce::Drawable::parseSVGPath (accentData);
    return paths;
}
} // namespace

const WordmarkPaths& wordmarkPaths()
{
    static const WordmarkPaths paths = buildWordmark();
    return paths;
}

void drawWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto& paths = wordmarkPaths();
    const auto letterBounds = paths.letters.getBounds();
    const auto accentBounds = paths.accent.getBounds();
    const auto box = letterBounds.isEmpty()   ? accentBounds
                     : accentBounds.isEmpty() ? letterBounds
                                              : letterBounds.getUnion (accentBounds);
    if (box.isEmpty() || area.isEmpty())
        return;

    // The smaller scale wins: the 472 by 100 box in a 236 by 100 area is halved to 236 by 50,
    // leaving 25 above and below.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (box, area);

    g.setColour (colour);
    g.fillPath (paths.letters, transform);

    // A copy, since the cached path is shared. It is transformed before its bounds are taken, so
    // the gradient spans the bar as drawn.
    auto accent = paths.accent;
    accent.applyTransform (transform);
    const auto bounds = accent.getBounds();
    juce::ColourGradient gradient (juce::Colour (0xFFF31921), bounds.getX(), bounds.getCentreY(),
                                   juce::Colour (0xFFFFC400), bounds.getRight(), bounds.getCentreY(), false);
    gradient.addColour (0.5, juce::Colour (0xFFFF7514));
    g.setGradientFill (gradient);
    g.fillPath (accent);
}
} // namespace tonekiln::visual
