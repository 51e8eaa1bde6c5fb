/*
 * Draws small vector graphics straight into a Graphics context. For a named icon, buildIcon fills
 * two paths in a 20 x 20 box, one to stroke and one to fill, and drawNamedIcon moves them to the
 * middle of the area and paints each that is not empty. The chevron, the peak bars and the wave
 * glyph compute their geometry directly from the caller's centre or area. Nothing is cached
 * between calls except the constant stroke style and the name list.
 */
#include "visual/NamedIcons.h"

#include <cmath>

namespace tonekiln::visual
{
namespace
{
const juce::PathStrokeType iconStroke{1.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};

// Appends one subpath to whatever the path already holds. The first point is read before any
// check, so the list must not be empty.
void addPolyline (juce::Path& path, std::initializer_list<juce::Point<float>> points, bool closed = false)
{
    auto it = points.begin();
    path.startNewSubPath (*it);
    for (++it; it != points.end(); ++it)
        path.lineTo (*it);
    if (closed)
        path.closeSubPath();
}

void addLine (juce::Path& path, float x1, float y1, float x2, float y2)
{
    path.startNewSubPath (x1, y1);
    path.lineTo (x2, y2);
}

void addUndo (juce::Path& path)
{
    // The head comes first, then the shaft starts a new subpath at its tip (2, 8), so both meet
    // there without being one line.
    addPolyline (path, {{6, 4}, {2, 8}, {6, 12}});
    path.startNewSubPath (2, 8);
    path.lineTo (12, 8);
    path.cubicTo (18, 8, 18, 16, 12, 16);
}

/** Builds one icon in its 20 x 20 design box: the parts to stroke and the parts to fill. */
bool buildIcon (const juce::String& name, juce::Path& stroked, juce::Path& filled)
{
    if (name == "play")
    {
        addPolyline (filled, {{6, 3}, {17, 10}, {6, 17}}, true);
    }
    else if (name == "pause")
    {
        filled.addRectangle (5, 4, 3, 12);
        filled.addRectangle (12, 4, 3, 12);
    }
    else if (name == "stop")
    {
        filled.addRectangle (5, 5, 10, 10);
    }
    else if (name == "kiln")
    {
        const float lengths[]{5, 10, 16, 10, 5};
        // Five upright lines at x = 3, 6.5, 10, 13.5 and 17, each centred on y = 10; the middle
        // one, 16 long, runs from 2 to 18.
        for (int i = 0; i < 5; ++i)
        {
            const auto x = 3.0f + 3.5f * (float) i;
            addLine (stroked, x, 10 - lengths[i] / 2, x, 10 + lengths[i] / 2);
        }
    }
    else if (name == "lab")
    {
        stroked.addRoundedRectangle (8, 2, 4, 16, 1.2f);
        addLine (stroked, 10, 6, 10, 14);
    }
    else if (name == "library")
    {
        // Three chevrons whose tips lie at y = 10, 14 and 18. The roof added after the loop shares
        // the end points (2, 6) and (18, 6) with the first one and completes a diamond.
        for (const float k : {10.0f, 14.0f, 18.0f})
            addPolyline (stroked, {{2, k - 4}, {10, k}, {18, k - 4}});
        addPolyline (stroked, {{2, 6}, {10, 2}, {18, 6}});
    }
    else if (name == "folder")
    {
        addPolyline (stroked, {{2, 5}, {8, 5}, {10, 7}, {18, 7}, {18, 16}, {2, 16}}, true);
    }
    else if (name == "save")
    {
        stroked.addRectangle (3, 3, 14, 14);
        stroked.addRectangle (6, 3, 8, 5);
        stroked.addRectangle (6, 11, 8, 6);
    }
    else if (name == "undo")
    {
        addUndo (stroked);
    }
    else if (name == "redo")
    {
        addUndo (stroked);
        // Mirrors the undo arrow inside the box: x becomes 20 - x, so the tip at 2 lands on 18.
        // Without the shift the icon would lie at negative x.
        stroked.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (20.0f, 0.0f));
    }
    else if (name == "settings")
    {
        stroked.addEllipse (5, 5, 10, 10);
        stroked.addEllipse (8, 8, 4, 4);
        // Eight spokes 45 degrees apart, from radius 7 to 9, which leaves a gap to the ring of
        // radius 5.
        for (int k = 0; k < 8; ++k)
        {
            const auto angle = juce::degreesToRadians (45.0f * (float) k);
            const auto dx = std::cos (angle), dy = std::sin (angle);
            addLine (stroked, 10 + 7 * dx, 10 + 7 * dy, 10 + 9 * dx, 10 + 9 * dy);
        }
    }
    else if (name == "loop")
    {
        stroked.startNewSubPath (3, 11);
        stroked.lineTo (3, 8);
        stroked.quadraticTo (3, 6, 5, 6);
        stroked.lineTo (16, 6);
        addPolyline (stroked, {{13, 3.5f}, {16, 6}, {13, 8.5f}});
        stroked.startNewSubPath (17, 9);
        stroked.lineTo (17, 12);
        stroked.quadraticTo (17, 14, 15, 14);
        stroked.lineTo (4, 14);
        addPolyline (stroked, {{7, 11.5f}, {4, 14}, {7, 16.5f}});
    }
    else if (name == "grid")
    {
        for (const auto& [x, y] : {std::pair{3, 3}, {11, 3}, {3, 11}, {11, 11}})
            stroked.addRectangle ((float) x, (float) y, 5, 5);
    }
    else if (name == "list")
    {
        for (const float k : {3.0f, 9.0f, 15.0f})
        {
            addLine (stroked, 7, k + 1, 18, k + 1);
            filled.addEllipse (2, k, 2, 2);
        }
    }
    else if (name == "search")
    {
        stroked.addEllipse (2, 2, 11, 11);
        addLine (stroked, 12, 12, 18, 18);
    }
    else if (name == "keep")
    {
        // A five-pointed star from ten corners 36 degrees apart, outer radius 9 on even steps and
        // 4 on odd ones. Using sine for x and minus cosine for y starts it at the top, (10, 1),
        // and goes clockwise.
        for (int i = 0; i < 10; ++i)
        {
            const auto radius = i % 2 == 0 ? 9.0f : 4.0f;
            const auto angle = juce::degreesToRadians (36.0f * (float) i);
            const juce::Point<float> p{10 + radius * std::sin (angle), 10 - radius * std::cos (angle)};
            if (i == 0)
                stroked.startNewSubPath (p);
            else
                stroked.lineTo (p);
        }
        stroked.closeSubPath();
    }
    else if (name == "export" || name == "arrow")
    {
        addLine (stroked, 4, 16, 16, 4);
        addPolyline (stroked, {{6, 4}, {16, 4}, {16, 14}});
    }
    else if (name == "more")
    {
        for (const float x : {3.0f, 9.0f, 15.0f})
            filled.addEllipse (x, 9, 2, 2);
    }
    else if (name == "volume")
    {
        addPolyline (stroked, {{2, 8}, {6, 8}, {11, 4}, {11, 16}, {6, 12}, {2, 12}}, true);
        stroked.startNewSubPath (14, 6);
        stroked.quadraticTo (19, 10, 14, 14);
    }
    else
    {
        // Both paths are still empty here; the false result makes drawNamedIcon return before it
        // touches the graphics state.
        return false;
    }
    return true;
}
} // namespace

const juce::StringArray& namedIconNames()
{
    // Built once, on the first call. Drawing does not consult this list, so a name added to
    // buildIcon has to be added here as well, and the other way round.
    static const juce::StringArray names{"play",   "pause", "stop",   "kiln",     "lab",  "library", "folder",
                                         "save",   "undo",  "redo",   "settings", "loop", "grid",    "list",
                                         "search", "keep",  "export", "arrow",    "more", "volume"};
    return names;
}

void drawNamedIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path stroked, filled;
    if (!buildIcon (name, stroked, filled))
        return;

    // Centres the box without scaling: an area 24 wide shifts it by 2, while one 16 wide shifts it
    // by -2 and the box reaches past both sides.
    const auto origin = juce::AffineTransform::translation (area.getX() + (area.getWidth() - 20.0f) / 2.0f,
                                                            area.getY() + (area.getHeight() - 20.0f) / 2.0f);
    g.setColour (colour);
    if (!filled.isEmpty())
        g.fillPath (filled, origin);
    if (!stroked.isEmpty())
        g.strokePath (stroked, iconStroke, origin);
}

void drawChevronDown (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, float halfWidth)
{
    // With a half width of 4 the arms start 1.8 above the centre and the tip lies 2.2 below it.
    const auto w = halfWidth;
    juce::Path chevron;
    chevron.startNewSubPath (centre.x - w, centre.y - 0.45f * w);
    chevron.lineTo (centre.x, centre.y + 0.55f * w);
    chevron.lineTo (centre.x + w, centre.y - 0.45f * w);
    g.setColour (colour);
    g.strokePath (chevron, {1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded});
}

void drawPeakBars (juce::Graphics& g, const std::vector<float>* peaks, juce::Rectangle<float> area, juce::Colour colour,
                   int barCount)
{
    if (peaks == nullptr || peaks->empty())
        return;

    const auto n = (int) peaks->size();
    const auto count = barCount >= 1 ? barCount : n;
    const auto pitch = area.getWidth() / (float) count;
    // A bar takes about half its pitch, the rest being the gap. The 0.8 floor keeps bars visible
    // when many share a narrow area; below a pitch of 0.8 they overlap.
    const auto barWidth = juce::jmax (0.53f * pitch, 0.8f);

    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        // Picks one peak per bar rather than the loudest of a group: 100 peaks in 40 bars read 0,
        // 2, 5 and so on, and 3 peaks in 6 bars read 0, 0, 1, 1, 2, 2. The 64-bit product keeps i
        // * n from overflowing.
        const auto index = juce::jmin ((int) ((juce::int64) i * n / count), n - 1);
        const auto peak = (*peaks)[(size_t) index];
        // A NaN would pass through the clamp, so non-finite peaks count as 0 first. Silence still
        // gives a bar one unit high.
        const auto height =
            juce::jmax (area.getHeight() * (std::isfinite (peak) ? juce::jlimit (0.0f, 1.0f, peak) : 0.0f), 1.0f);
        g.fillRect (area.getX() + (float) i * pitch, area.getCentreY() - height / 2.0f, barWidth, height);
    }
}

void drawWaveGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto w = area.getWidth();
    g.setColour (colour);
    for (int i = 0; i < 9; ++i)
    {
        // Heights mirror around the middle bar and follow the area's width, not its height: at
        // width 100 they are 34, 22 or 12.
        const auto f = (i == 1 || i == 4 || i == 7) ? 0.34f : (i == 3 || i == 5) ? 0.22f : 0.12f;
        const auto height = f * w;
        g.fillRect (area.getX() + 0.26f * w + 0.055f * w * (float) i, area.getCentreY() - height / 2.0f, 1.2f, height);
    }
}
} // namespace tonekiln::visual
