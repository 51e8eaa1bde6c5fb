/*
 * Splits the view into rows, pins MASTER to the right and gives the strips the width that is left;
 * the members and the scroll functions derive everything else from those values. The scroll
 * functions store no position: the caller passes viewX in container pixels and gets a new
 * position, or the thumb for it, back.
 */
#include "lab/mixer/logic/MixerViewLayout.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr int margin = 14;
constexpr int gap = 8;
constexpr float arrowWidth = 26.0f;
constexpr float trackInset = 34.0f;

int wideStripWidth (int space) noexcept
{
    // Eight strips and their 7 gaps of 8 px fill the space: 8 sw + 56 = space.
    return juce::jlimit (150, 200, (space - 56) / 8);
}

/** Wide strips for a content width w: eight strips with their 7 gaps, MASTER (14 px wider than a
    strip) and the 10 px gap before it fill w exactly: 8 sw + 56 + sw + 14 + 10 = w. */
int wideStripWidthBesideMaster (int w) noexcept
{
    return juce::jlimit (150, 200, (w - 80) / 9);
}
} // namespace

MixerViewLayout layoutMixerView (int width, int height, bool narrow, int stripCount)
{
    MixerViewLayout layout;
    layout.narrow = narrow;
    layout.stripCount = std::max (0, stripCount);

    const auto w = std::max (0, width - 2 * margin);
    // The header takes its height first, then the scroll row, and the strips get the rest: at
    // height 50 they are 36, 14 and 0.
    const auto headerHeight = std::max (0, std::min (height, 36));
    const auto scrollHeight = std::max (0, std::min (height - headerHeight, 26));
    const auto stripHeight = std::max (0, height - headerHeight - scrollHeight - 4);

    layout.header = {(float) margin, 0.0f, (float) w, (float) headerHeight};
    layout.scrollRow = {(float) margin, (float) (height - scrollHeight), (float) w, (float) scrollHeight};
    layout.stripWidth = narrow ? 108 : wideStripWidthBesideMaster (w);

    // In wide density at width 1628, w is 1600: strips are 168 px, MASTER is 182 and the strip
    // area 1408.
    const auto masterWidth = std::min (w, narrow ? 132 : std::max (170, layout.stripWidth + 14));
    layout.master = {margin + w - masterWidth, headerHeight, masterWidth, stripHeight};
    layout.stripArea = {margin, headerHeight, std::max (0, w - masterWidth - 10), stripHeight};
    return layout;
}

int MixerViewLayout::containerWidth() const noexcept
{
    // The last strip has no gap after it; with no strips the sum is -8 and the area's width wins.
    return std::max (stripArea.getWidth(), stripCount * (stripWidth + gap) - gap);
}

juce::Rectangle<int> MixerViewLayout::stripBounds (int index) const noexcept
{
    return {index * (stripWidth + gap), 0, stripWidth, stripArea.getHeight()};
}

int MixerViewLayout::visibleStripWidth() const noexcept
{
    // Fitted to the area alone, so it can differ from stripWidth by rounding: an area of 1408
    // gives 169 where the strips are 168.
    return narrow ? 108 : wideStripWidth (stripArea.getWidth());
}

int MixerViewLayout::visibleStripCount() const noexcept
{
    if (stripCount == 0)
        return 0;
    // The added gap stands for the one the last strip lacks: three narrow strips need 340 px, and
    // 348 / 116 is 3.
    return std::min (stripCount, (stripArea.getWidth() + gap) / (visibleStripWidth() + gap));
}

juce::Rectangle<float> MixerViewLayout::densityButton (bool narrowButton) const noexcept
{
    return {header.getRight() - (narrowButton ? 286.0f : 360.0f), header.getCentreY() - 10.0f, 70.0f, 20.0f};
}

juce::Rectangle<float> MixerViewLayout::leftArrow() const noexcept
{
    return {(float) stripArea.getX(), scrollRow.getY(), arrowWidth, scrollRow.getHeight()};
}

juce::Rectangle<float> MixerViewLayout::rightArrow() const noexcept
{
    return {(float) stripArea.getRight() - arrowWidth, scrollRow.getY(), arrowWidth, scrollRow.getHeight()};
}

juce::Rectangle<float> MixerViewLayout::scrollTrack() const noexcept
{
    return {(float) stripArea.getX() + trackInset, scrollRow.getCentreY() - 3.0f,
            (float) stripArea.getWidth() - 2.0f * trackInset, 6.0f};
}

int mixerMaxViewX (const MixerViewLayout& layout) noexcept
{
    return std::max (0, layout.containerWidth() - layout.stripArea.getWidth());
}

juce::Rectangle<float> mixerScrollThumb (const MixerViewLayout& layout, int viewX)
{
    const auto track = layout.scrollTrack();
    const auto length = track.getWidth();
    // At least 1, because an area of width 0 with no strips would divide by zero.
    const auto content = (float) std::max (1, layout.containerWidth());
    const auto view = (float) layout.stripArea.getWidth();
    auto thumb = view * length / content;
    thumb = thumb < 24.0f ? 24.0f : std::min (thumb, length);
    const auto range = (float) mixerMaxViewX (layout);
    const auto f = range > 0.0f ? (float) viewX / range : 0.0f;
    return {track.getX() + (length - thumb) * f, track.getY(), thumb, track.getHeight()};
}

int mixerViewXAfterArrow (const MixerViewLayout& layout, int viewX, bool right) noexcept
{
    const auto step = layout.visibleStripWidth() + gap;
    return juce::jlimit (0, mixerMaxViewX (layout), right ? viewX + step : viewX - step);
}

int mixerViewXFromBar (const MixerViewLayout& layout, int viewX, float x) noexcept
{
    const auto range = mixerMaxViewX (layout);
    if (range == 0)
        return viewX;
    const auto track = layout.scrollTrack();
    // x maps straight to a share of the range, without regard to the thumb's size: the middle of
    // the track gives half the range.
    const auto f = track.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - track.getX()) / track.getWidth()) : 0.0f;
    return (int) std::lround ((double) range * f);
}

int mixerViewXAfterWheel (const MixerViewLayout& layout, int viewX, float deltaX, float deltaY) noexcept
{
    const auto d = std::abs (deltaX) > std::abs (deltaY) ? deltaX : deltaY;
    // A positive delta moves towards the start: 0.25 takes 100 px off viewX. Truncation makes
    // steps under 1 px do nothing.
    return juce::jlimit (0, mixerMaxViewX (layout), viewX - (int) std::trunc (400.0f * d));
}
} // namespace tonekiln::lab
