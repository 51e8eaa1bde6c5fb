#include "lab/workspace/timeline/LabTimelineShapes.h"

#include <cmath>
#include <vector>

namespace tonekiln::lab
{
namespace
{
/** A rectangle with elliptical corners, as the framework rounds them (each radius at most half the side). */
struct RoundedBox
{
    RoundedBox (juce::Rectangle<float> area, float corner)
        : left (area.getX()), top (area.getY()), right (area.getRight()), bottom (area.getBottom()),
          rx (std::max (0.0f, std::min (corner, area.getWidth() / 2.0f))),
          ry (std::max (0.0f, std::min (corner, area.getHeight() / 2.0f)))
    {
    }

    /** How far the edge lies inside the straight sides at the height y. */
    float inset (float y) const noexcept
    {
        if (ry <= 0.0f)
            return 0.0f;
        float dy = 0.0f;
        if (y < top + ry)
            dy = top + ry - y;
        else if (y > bottom - ry)
            dy = y - (bottom - ry);
        const auto t = std::min (dy / ry, 1.0f);
        return rx - rx * std::sqrt (1.0f - t * t);
    }

    /** The whole pixel rows that lie between the corners, where the sides run straight. */
    juce::Range<int> straightRows() const noexcept
    {
        return {(int) std::ceil (top + ry), std::max ((int) std::ceil (top + ry), (int) std::floor (bottom - ry))};
    }

    float left, top, right, bottom, rx, ry;
};

void fillSpan (juce::Graphics& g, float left, float right, float top, float bottom)
{
    if (right > left && bottom > top)
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom));
}

/** Calls row (top, bottom) for each pixel row the box covers outside the rows given, with the part of the row it
    covers; no two calls share a pixel row, so nothing is laid on twice. */
template <typename Row> void forEachRowOutside (const RoundedBox& box, juce::Range<int> skipped, Row&& row)
{
    for (auto k = (int) std::floor (box.top); (float) k < box.bottom; ++k)
        if (!skipped.contains (k))
            row (std::max ((float) k, box.top), std::min ((float) k + 1.0f, box.bottom));
}
} // namespace

void fillRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    if (area.isEmpty())
        return;
    const RoundedBox box (area, corner);
    const auto straight = box.straightRows();
    fillSpan (g, box.left, box.right, (float) straight.getStart(), (float) straight.getEnd());
    forEachRowOutside (box, straight,
                       [&] (float top, float bottom)
                       {
                           const auto inset = box.inset ((top + bottom) / 2.0f);
                           fillSpan (g, box.left + inset, box.right - inset, top, bottom);
                       });
}

void outlineRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    const auto half = thickness / 2.0f;
    const auto innerArea = area.reduced (half);
    if (innerArea.isEmpty())
    {
        fillRoundedBox (g, area.expanded (half), corner + half);
        return;
    }
    const RoundedBox outer (area.expanded (half), corner + half), inner (innerArea, std::max (corner - half, 0.0f));

    // Where both run straight the outline is its two sides; every other row is worked out on its own.
    const auto straight = outer.straightRows().getIntersectionWith (inner.straightRows());
    fillSpan (g, outer.left, inner.left, (float) straight.getStart(), (float) straight.getEnd());
    fillSpan (g, inner.right, outer.right, (float) straight.getStart(), (float) straight.getEnd());

    forEachRowOutside (outer, straight,
                       [&] (float top, float bottom)
                       {
                           const auto outerInset = outer.inset ((top + bottom) / 2.0f);
                           const auto ol = outer.left + outerInset, orr = outer.right - outerInset;
                           const auto holeTop = std::max (top, inner.top), holeBottom = std::min (bottom, inner.bottom);
                           if (holeBottom <= holeTop)
                           {
                               fillSpan (g, ol, orr, top, bottom);
                               return;
                           }
                           // The sides take the whole row; over the hole only what lies above or below it.
                           const auto innerInset = inner.inset ((holeTop + holeBottom) / 2.0f);
                           const auto il = inner.left + innerInset, ir = inner.right - innerInset;
                           fillSpan (g, ol, il, top, bottom);
                           fillSpan (g, ir, orr, top, bottom);
                           fillSpan (g, il, ir, top, holeTop);
                           fillSpan (g, il, ir, holeBottom, bottom);
                       });
}

bool fillSteepSpan (juce::Graphics& g, float top, float bottom, float leftAtTop, float leftAtBottom, float rightAtTop,
                    float rightAtBottom)
{
    constexpr float steepest = 8.0f; // pixels of lean over the whole height
    const auto lean = std::max (std::abs (leftAtBottom - leftAtTop), std::abs (rightAtBottom - rightAtTop));
    if (lean > steepest)
        return false;
    if (bottom <= top)
        return true;

    // Bands start and end on whole rows (the first and last may be partial) so that no row is filled twice.
    const auto firstRow = (int) std::floor (top), endRow = (int) std::ceil (bottom);
    const auto rowsPerBand =
        std::max (1, (int) ((float) (endRow - firstRow) / std::max (1.0f, std::ceil (lean * 2.0f))));
    for (auto row = firstRow; row < endRow; row += rowsPerBand)
    {
        const auto bandTop = std::max ((float) row, top), bandBottom = std::min ((float) (row + rowsPerBand), bottom);
        const auto t = ((bandTop + bandBottom) / 2.0f - top) / (bottom - top);
        fillSpan (g, leftAtTop + (leftAtBottom - leftAtTop) * t, rightAtTop + (rightAtBottom - rightAtTop) * t, bandTop,
                  bandBottom);
    }
    return true;
}

void addPolygonWithin (juce::Path& path, std::initializer_list<juce::Point<float>> corners, float left, float right)
{
    using Point = juce::Point<double>;
    std::vector<Point> polygon;
    for (const auto& corner : corners)
        polygon.push_back (corner.toDouble());

    // One side at a time: keep what lies inside, and where an edge crosses the side, the crossing.
    auto cut = [&polygon] (double x, bool keepRight)
    {
        auto inside = [&] (const Point& p) { return keepRight ? p.x >= x : p.x <= x; };
        std::vector<Point> kept;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const auto& a = polygon[i];
            const auto& b = polygon[(i + 1) % polygon.size()];
            if (inside (a))
                kept.push_back (a);
            if (inside (a) != inside (b))
                kept.push_back ({x, a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x)});
        }
        polygon = std::move (kept);
    };
    cut (left, true);
    cut (right, false);
    if (polygon.size() < 3)
        return;

    path.startNewSubPath (polygon[0].toFloat());
    for (size_t i = 1; i < polygon.size(); ++i)
        path.lineTo (polygon[i].toFloat());
    path.closeSubPath();
}
} // namespace tonekiln::lab
