/*
 * Renders a shadow into an image on the first draw or when the shadow or path differs from the
 * stored copies, then blits that image at its remembered origin.
 */
#include "visual/CachedShadow.h"

namespace tonekiln::visual
{
namespace
{
bool sameShadow (const juce::DropShadow& a, const juce::DropShadow& b)
{
    return a.colour == b.colour && a.radius == b.radius && a.offset == b.offset;
}
} // namespace

void CachedShadow::draw (juce::Graphics& g, const juce::DropShadow& shadow, const juce::Path& path)
{
    if (image.isNull() || !sameShadow (shadow, shadowDrawn) || path != pathDrawn)
    {
        shadowDrawn = shadow;
        pathDrawn = path;
        // Bounds (10, 10, 100, 40) with offset (0, 4) and radius 8 give (1, 5, 118, 58), leaving
        // room for the blur on each side.
        const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset).expanded (shadow.radius + 1);
        image = {};
        origin = area.getPosition();
        if (area.getWidth() > 2 && area.getHeight() > 2)
        {
            image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics painter (image);
            // Shifts path coordinates so the area's top-left corner lands on pixel (0, 0).
            painter.setOrigin (-origin);
            shadow.drawForPath (painter, path);
        }
    }
    if (image.isValid())
        g.drawImageAt (image, origin.x, origin.y);
}
} // namespace tonekiln::visual
