#pragma once

// The timeline's rounded clip shapes filled row by row: a few rectangle fills and no path, which costs a fraction
// of what rasterising a path does when hundreds of clips are in view. No pixel row is filled twice, so a
// translucent colour is laid on once everywhere. A curve is smoothed across its width only, which is as good as a
// path for the small corners of clips and ghosts but visibly coarser for large ones (use a path for those).

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** Fills the rectangle with corners of that radius (at most half its width or height). */
void fillRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** Fills an outline of that thickness centred on the edge of the rounded rectangle, as a stroke of it would be. */
void outlineRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness);

/** Fills what lies between two straight edges from top to bottom, each given by its x at the top and at the bottom
    (a narrow fade's shade or its steep line), in bands of rows that each edge crosses by half a pixel at most. When
    an edge leans by more than a few pixels the bands would be many and thin: nothing is drawn and the result is
    false, so that the caller fills a path instead. */
bool fillSteepSpan (juce::Graphics& g, float top, float bottom, float leftAtTop, float leftAtBottom, float rightAtTop,
                    float rightAtBottom);

/** Adds the polygon to the path cut to the columns from left to right. A path is rasterised in a fixed-point range
    that the far end of a long clip at a close zoom lies beyond, so shapes reaching out of view are cut first. */
void addPolygonWithin (juce::Path& path, std::initializer_list<juce::Point<float>> corners, float left, float right);
} // namespace tonekiln::lab
