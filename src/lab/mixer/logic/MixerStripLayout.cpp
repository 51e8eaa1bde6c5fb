/*
 * Cuts a strip into rows from both ends: a cursor hands out fixed heights from the top and the
 * bottom, and the meter gets what remains between them. The order of the calls is therefore the
 * order on screen, and a strip that is too low shortens its later rows, down to zero, instead of
 * letting them overlap. The methods derive smaller parts, such as the circle and the meter bars,
 * from rectangles that layoutMixerStrip has filled.
 */
#include "lab/mixer/logic/MixerStripLayout.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
/** Takes rows from the top of the inner area, each clipped to what is left. */
struct RowCursor
{
    float x, top, width, bottom;

    float left() const noexcept { return std::max (0.0f, bottom - top); }

    juce::Rectangle<float> take (float height) noexcept
    {
        const juce::Rectangle<float> row (x, top, width, std::min (height, left()));
        top = row.getBottom();
        return row;
    }

    juce::Rectangle<float> takeFromBottom (float height) noexcept
    {
        const auto h = std::min (height, left());
        bottom -= h;
        return {x, bottom, width, h};
    }
};
} // namespace

MixerStripLayout layoutMixerStrip (int width, int height, bool isMaster)
{
    MixerStripLayout l;
    l.isMaster = isMaster;
    l.compact = height < 340;
    l.narrow = width < 140;
    const auto compact = l.compact;
    const auto iw = (float) std::max (0, width - 16);
    const auto ih = (float) std::max (0, height - 16);
    RowCursor rows{8.0f, 8.0f, iw, 8.0f + ih};

    l.header = rows.take (l.narrow ? (compact ? 48.0f : 58.0f) : (compact ? 38.0f : 46.0f));
    const auto gap = compact ? 2.0f : 4.0f;
    rows.take (gap);
    l.badgeRow = rows.take (compact ? 22.0f : 26.0f);
    rows.take (gap);
    l.dividerY[0] = rows.top;

    if (isMaster)
    {
        l.mixOut = rows.take (compact ? 34.0f : 76.0f);
    }
    else if (compact)
    {
        const auto row = rows.take (34.0f);
        // The buttons get half the row but at least 54 px, for two 24 px buttons with 4 px
        // between. At width 116, iw is 100 and u is 54: solo starts at 9, mute at 37 and the pan
        // text at 62.
        const auto u = std::min (iw, std::max (54.0f, iw / 2.0f));
        const auto buttonY = row.getCentreY() - 12.0f;
        l.solo = {8.0f + (u - 52.0f) / 2.0f, buttonY, 24.0f, 24.0f};
        l.mute = l.solo.translated (28.0f, 0.0f);
        l.panKnob = {8.0f + u + 3.0f, row.getY() + 4.0f, 26.0f, 26.0f};
        l.panText = {8.0f + u, row.getY(), iw - u, row.getHeight()};
    }
    else
    {
        const auto row = rows.take (34.0f);
        // Solo and mute sit at opposite ends of the group. If it is narrower than 52 px, mute
        // shrinks first, so they don't overlap: iw 40 gives 26 and 14 px.
        const auto group = std::min (iw, 76.0f);
        const auto groupX = 8.0f + (iw - group) / 2.0f;
        const auto soloWidth = std::min (26.0f, group);
        const auto muteWidth = std::min (26.0f, group - soloWidth);
        l.solo = {groupX, row.getCentreY() - 13.0f, soloWidth, 26.0f};
        l.mute = {groupX + group - muteWidth, row.getCentreY() - 13.0f, muteWidth, 26.0f};
        l.panText = rows.take (42.0f);
        l.panKnob = juce::Rectangle<float> (32.0f, 32.0f).withCentre (l.panText.getCentre());
    }

    l.dividerY[1] = rows.top + 2.0f;
    rows.take (compact ? 4.0f : 8.0f);

    if (!compact)
    {
        if (!isMaster)
        {
            // Taken before the gain field, so the gain field ends up above this row.
            l.moreRow = rows.takeFromBottom (32.0f);
            l.more = juce::Rectangle<float> (34.0f, 24.0f).withCentre (l.moreRow.getCentre()).toNearestInt().toFloat();
        }
        l.dividerY[2] = (isMaster ? rows.bottom : l.moreRow.getY()) - 2.0f;
    }

    l.gainField = rows.takeFromBottom (compact ? 20.0f : 24.0f);
    l.meterArea = {rows.x, rows.top, iw, std::max (0.0f, rows.left() - (compact ? 2.0f : 4.0f))};
    // Leaves room inside the meter area above and below the bars: 8 and 20 px when compact, 10 and
    // 26 px otherwise.
    l.meterRange = {l.meterArea.getX(), l.meterArea.getY() + (compact ? 8.0f : 10.0f), iw,
                    std::max (0.0f, l.meterArea.getHeight() - (compact ? 28.0f : 36.0f))};

    const auto a = l.narrow ? 16.0f : 22.0f;
    const auto b = l.narrow ? 22.0f : 34.0f;
    const auto c = l.narrow ? 26.0f : 36.0f;
    // Centres the three columns, at least 2 px in from the inner edge: at width 108, iw is 92 and
    // the columns take 64, so x0 is 8 + 14 = 22.
    const auto x0 = 8.0f + std::max (2.0f, (iw - a - b - c) / 2.0f);
    const auto top = l.meterRange.getY();
    const auto h = l.meterRange.getHeight();
    l.meterColumn = {x0, top, a, h};
    l.scaleColumn = {x0 + a, top, b, h};
    l.fader = {x0 + a + b, top - 10.0f, c, h + 20.0f};
    return l;
}

juce::Rectangle<float> MixerStripLayout::trackCircle() const noexcept
{
    const auto d = std::min (header.getHeight(), narrow ? 30.0f : 38.0f);
    if (narrow)
        return {header.getCentreX() - d / 2.0f, header.getY(), d, d};
    return {header.getX() + 2.0f, header.getCentreY() - d / 2.0f, d, d};
}

juce::Rectangle<float> MixerStripLayout::nameArea() const noexcept
{
    const auto d = trackCircle().getWidth();
    if (narrow)
        return header.withTrimmedTop (std::min (header.getHeight(), d + 2.0f));
    const auto left = header.getX() + d + 12.0f;
    // Ends 14 px before the right edge, where isOnChevron takes presses.
    return {left, header.getY(), std::max (0.0f, header.getRight() - 14.0f - left), header.getHeight()};
}

juce::Rectangle<float> MixerStripLayout::fxBadge() const noexcept
{
    const auto w = std::min (64.0f, badgeRow.getWidth());
    return {badgeRow.getCentreX() - w / 2.0f, badgeRow.getY() + 1.0f, w, std::max (0.0f, badgeRow.getHeight() - 2.0f)};
}

juce::Rectangle<float> MixerStripLayout::clipLight() const noexcept
{
    return {meterColumn.getX(), meterColumn.getY() - 9.0f, meterColumn.getWidth(), 5.0f};
}

juce::Rectangle<float> MixerStripLayout::meterBar (int side) const noexcept
{
    // Two equal bars with 3 px between them: a 22 px column gives 9.5 px each.
    const auto bw = (meterColumn.getWidth() - 3.0f) / 2.0f;
    return {meterColumn.getX() + (side == 0 ? 0.0f : bw + 3.0f), meterColumn.getY(), bw, meterColumn.getHeight()};
}

bool MixerStripLayout::isOnChevron (juce::Point<float> point) const noexcept
{
    return header.contains (point) && point.x > header.getRight() - 16.0f;
}
} // namespace tonekiln::lab
