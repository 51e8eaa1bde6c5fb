#include "lab/workspace/timeline/TimelineLanesImage.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
/** The whole number nearest to value when value is one (to far less than an edge's smallest step). */
std::optional<int> wholePixels (double value)
{
    const auto nearest = std::round (value);
    if (std::abs (value - nearest) > 1.0e-6 || std::abs (nearest) > 1.0e6)
        return std::nullopt;
    return (int) nearest;
}
} // namespace

bool TimelineLanesKey::sameSceneAs (const TimelineLanesKey& o) const
{
    return width == o.width && height == o.height && scaleX == o.scaleX && scaleY == o.scaleY &&
           pixelsPerSecond == o.pixelsPerSecond && trackCount == o.trackCount && sampleRate == o.sampleRate &&
           numerator == o.numerator && denominator == o.denominator && tempoBpm == o.tempoBpm &&
           hasTimeSignature == o.hasTimeSignature && assets == o.assets && loopRange == o.loopRange &&
           loopEnabled == o.loopEnabled && showGridLines == o.showGridLines && barsRuler == o.barsRuler &&
           ground == o.ground && accent == o.accent && mediaStatus == o.mediaStatus && decodedMedia == o.decodedMedia;
}

bool TimelineLanesKey::sameLaneAs (const TimelineLanesKey& o, int lane) const
{
    const auto& mine = tracks[(size_t) (lane - firstLane)];
    const auto& theirs = o.tracks[(size_t) (lane - o.firstLane)];
    if (!(mine == theirs) || (mine.trackId == selectedTrackId) != (theirs.trackId == o.selectedTrackId))
        return false;
    for (const auto& clip : mine.clips)
        if (selectedClipIds.contains (clip.clipId) != o.selectedClipIds.contains (clip.clipId))
            return false;
    return true;
}

bool TimelineLanesKey::sameSharedLanesAs (const TimelineLanesKey& o) const
{
    const auto first = std::max (firstLane, o.firstLane);
    const auto end = std::min (firstLane + (int) tracks.size(), o.firstLane + (int) o.tracks.size());
    for (auto lane = first; lane < end; ++lane)
        if (!sameLaneAs (o, lane))
            return false;
    return true;
}

void TimelineLanesImage::clear()
{
    shown.reset();
}

void TimelineLanesImage::paintInto (juce::Rectangle<int> part, const Painter& paint)
{
    part = part.getIntersection (area);
    if (part.isEmpty())
        return;
    juce::Graphics g (image);
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (part);
    paint (g);
}

TimelineLanesImage::Update TimelineLanesImage::update (TimelineLanesKey key, juce::Rectangle<int> newArea,
                                                       Movable movable, const Painter& paint)
{
    auto paintAll = [&]
    {
        if (image.isNull() || image.getWidth() != newArea.getWidth() || image.getHeight() != newArea.getHeight())
            image = juce::Image (juce::Image::RGB, std::max (newArea.getWidth(), 1), std::max (newArea.getHeight(), 1),
                                 false);
        area = newArea;
        paintInto (area, paint);
        shown = std::move (key);
        return Update::painted;
    };

    if (!shown.has_value() || newArea != area || !key.sameSceneAs (*shown))
        return paintAll();

    const auto& old = *shown;
    const auto sideways = key.viewStartFrame != old.viewStartFrame, upDown = key.scrollY != old.scrollY;
    if (!sideways && !upDown)
    {
        // The same lanes in the same place: those that show something else are painted again, row by row.
        if (key.firstLane != old.firstLane || key.tracks.size() != old.tracks.size() ||
            key.laneRows.size() != key.tracks.size())
            return paintAll();
        juce::RectangleList<int> changed;
        for (auto lane = key.firstLane; lane < key.firstLane + (int) key.tracks.size(); ++lane)
            if (!key.sameLaneAs (old, lane))
            {
                const auto rows = key.laneRows[(size_t) (lane - key.firstLane)];
                changed.add ({area.getX(), rows.getStart(), area.getWidth(), rows.getLength()});
            }
        if (changed.isEmpty())
            return Update::kept;
        shown = std::move (key);
        for (const auto& part : changed)
            paintInto (part, paint);
        return Update::lanes;
    }
    if (!key.sameSharedLanesAs (old))
        return paintAll();
    if (sideways && upDown)
        return paintAll();

    if (sideways)
    {
        // The lanes in view are the same ones: only the columns between the margins move.
        const auto dx =
            wholePixels ((double) (old.viewStartFrame - key.viewStartFrame) / key.sampleRate * key.pixelsPerSecond);
        const auto left = movable.columns.getStart(), right = movable.columns.getEnd();
        if (!dx.has_value() || key.firstLane != old.firstLane || std::abs (*dx) >= right - left)
            return paintAll();
        const auto kept = juce::Range<int> (left, right).getIntersectionWith ({left + *dx, right + *dx});
        image.moveImageSection (kept.getStart() - area.getX(), 0, kept.getStart() - *dx - area.getX(), 0,
                                kept.getLength(), area.getHeight());
        shown = std::move (key);
        paintInto ({movable.fixedRight, area.getY(), kept.getStart() - movable.fixedRight, area.getHeight()}, paint);
        paintInto ({kept.getEnd(), area.getY(), area.getRight() - kept.getEnd(), area.getHeight()}, paint);
        return Update::moved;
    }

    // Up or down: whole rows move, the lanes leaving and entering view with them; the rows above top are painted.
    const auto dy = wholePixels ((double) old.scrollY - (double) key.scrollY);
    const auto top = juce::jlimit (area.getY(), area.getBottom(), movable.top);
    const auto rows = area.getBottom() - top - (dy.has_value() ? std::abs (*dy) : 0);
    if (!dy.has_value() || rows <= 0)
        return paintAll();
    const auto from = top - area.getY();
    image.moveImageSection (0, from + std::max (*dy, 0), 0, from + std::max (-*dy, 0), area.getWidth(), rows);
    shown = std::move (key);
    paintInto (area.withBottom (top + std::max (*dy, 0)), paint);
    if (*dy < 0)
        paintInto (area.withTop (area.getBottom() + *dy), paint);
    return Update::moved;
}
} // namespace tonekiln::lab
