#include "visual/OpaqueImageDraw.h"

#include <cstring>

namespace tonekiln::visual
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;

/** The software renderer's state: the target image, the clip and the transform. */
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&RendererState::stack));
    }
};

/** One row of opaque pixels into a target row of the same or the other of the two whole-pixel formats. */
void copyRow (juce::uint8* to, juce::Image::PixelFormat toFormat, const juce::uint8* from,
              juce::Image::PixelFormat fromFormat, int width)
{
    if (toFormat == fromFormat)
    {
        std::memcpy (to, from, (size_t) width * (toFormat == juce::Image::ARGB ? 4 : 3));
        return;
    }
    if (toFormat == juce::Image::ARGB)
        for (int i = 0; i < width; ++i, to += 4, from += 3)
        {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0xff;
        }
    else
        for (int i = 0; i < width; ++i, to += 3, from += 4)
        {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
}

bool isWholePixelFormat (juce::Image::PixelFormat format)
{
    return format == juce::Image::ARGB || format == juce::Image::RGB;
}
} // namespace

void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Point<int> at)
{
    source = source.getIntersection (image.getBounds());
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = renderer != nullptr ? &RendererState::of (*renderer) : nullptr;
    if (source.isEmpty() || (state != nullptr && state->clip == nullptr))
        return; // nothing to draw, or nothing left to draw into
    auto* rectangles =
        state != nullptr ? dynamic_cast<SavedState::RectangleListRegionType*> (state->clip.get()) : nullptr;
    if (rectangles == nullptr || !state->transform.isOnlyTranslated || state->fillType.getOpacity() < 1.0f ||
        !isWholePixelFormat (state->image.getFormat()) || !isWholePixelFormat (image.getFormat()))
    {
        g.drawImage (image, at.x, at.y, source.getWidth(), source.getHeight(), source.getX(), source.getY(),
                     source.getWidth(), source.getHeight());
        return;
    }

    // The clip is in the target's pixels; the part lands at the point moved by the graphics' origin.
    const auto placed = source.withPosition (at + state->transform.offset);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (state->image, juce::Image::BitmapData::readWrite);
    for (const auto& part : rectangles->clip)
    {
        const auto area = part.getIntersection (placed).getIntersection (state->image.getBounds());
        for (auto row = area.getY(); row < area.getBottom(); ++row)
            copyRow (
                to.getPixelPointer (area.getX(), row), to.pixelFormat,
                from.getPixelPointer (area.getX() - placed.getX() + source.getX(), row - placed.getY() + source.getY()),
                from.pixelFormat, area.getWidth());
    }
}
} // namespace tonekiln::visual
