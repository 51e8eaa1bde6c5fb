/*
 * Keeps the painted lanes in an image and repaints as little of it as a change allows. A key
 * describes what the image shows; update compares the new key with it and either keeps the image,
 * repaints single lanes, scrolls, or paints everything. Scrolling copies no pixels: the image is a
 * ring in its rows and, between headers and right margin, in its columns, and only the ring
 * offsets turn. Painting and drawing both go through piecesOf, which translates shown rectangles
 * to image positions, so offsets must be updated before the exposed strips are painted.
 */
#include "lab/workspace/timeline/TimelineLanesImage.h"

#include "visual/OpaqueImageDraw.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace tonekiln::lab
{
namespace
{
/** The whole number nearest to value when value is one (to far less than an edge's smallest step). */
std::optional<int> wholePixels (double value)
{
    const auto nearest = std::round (value);
    // Only whole-pixel shifts can reuse pixels; the bound of a million keeps the cast within int.
    if (std::abs (value - nearest) > 1.0e-6 || std::abs (nearest) > 1.0e6)
        return std::nullopt;
    return (int) nearest;
}

/** The image columns [first, end) of the columns' ring for the movable parts of the area: from the headers' end
    to the margin that never moves (or the area's end), never empty. */
std::pair<int, int> ringColumnsOf (const TimelineLanesImage::Movable& movable, juce::Rectangle<int> area)
{
    const auto first = juce::jlimit (0, area.getWidth() - 1, movable.fixedRight - area.getX());
    // Subtracting in 64 bits keeps a very distant fixedLeft from overflowing before it is cut to
    // the area's width.
    const auto margin = std::min ((juce::int64) movable.fixedLeft - area.getX(), (juce::int64) area.getWidth());
    return {first, juce::jlimit (first + 1, area.getWidth(), (int) margin)};
}
} // namespace

bool TimelineLanesKey::sameSceneAs (const TimelineLanesKey& o) const
{
    // Scroll position, lanes and selection are left out on purpose, as they are compared
    // separately. Anything else that changes the drawing has to be listed here, or the image goes
    // on showing the old state.
    return width == o.width && height == o.height && scaleX == o.scaleX && scaleY == o.scaleY &&
           pixelsPerSecond == o.pixelsPerSecond && trackCount == o.trackCount && sampleRate == o.sampleRate &&
           numerator == o.numerator && denominator == o.denominator && tempoBpm == o.tempoBpm &&
           hasTimeSignature == o.hasTimeSignature && assets == o.assets && loopRange == o.loopRange &&
           loopEnabled == o.loopEnabled && showGridLines == o.showGridLines && barsRuler == o.barsRuler &&
           ground == o.ground && accent == o.accent && mediaStatus == o.mediaStatus && decodedMedia == o.decodedMedia;
}

bool TimelineLanesKey::sameLaneAs (const TimelineLanesKey& o, int lane) const
{
    // Both keys must hold the lane, since each stores only its lanes from firstLane on. Selection
    // counts only as far as it touches this lane, so selecting a clip elsewhere does not repaint
    // it.
    const auto& mine = tracks[(size_t) (lane - firstLane)];
    const auto& theirs = o.tracks[(size_t) (lane - o.firstLane)];
    if (!(mine == theirs) || (mine.trackId == selectedTrackId) != (theirs.trackId == o.selectedTrackId))
        return false;
    if (selectedClipIds == o.selectedClipIds)
        return true;
    for (const auto& clip : mine.clips)
        if (selectedClipIds.contains (clip.clipId) != o.selectedClipIds.contains (clip.clipId))
            return false;
    return true;
}

bool TimelineLanesKey::sameSharedLanesAs (const TimelineLanesKey& o) const
{
    // Only lanes held by both keys are compared: lanes 2 to 5 against 3 to 6 checks 3, 4 and 5.
    // With no shared lane the answer is true.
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

std::vector<TimelineLanesImage::Piece> TimelineLanesImage::piecesOf (juce::Rectangle<int> part) const
{
    std::vector<Piece> pieces;
    part = part.getIntersection (area);
    if (part.isEmpty())
        return pieces;

    // Columns: the headers as they are, the ring, cut where it wraps, and the margin right of it as it is.
    std::vector<std::pair<juce::Range<int>, int>> columns; // shown columns and the image column of the first
    const auto ringStart = area.getX() + ringLeft, ringEnd = area.getX() + ringRight, ringWidth = ringRight - ringLeft;
    if (part.getX() < ringStart)
        columns.push_back ({{part.getX(), std::min (part.getRight(), ringStart)}, part.getX() - area.getX()});
    for (auto x = std::max (part.getX(), ringStart); x < std::min (part.getRight(), ringEnd);)
    {
        // The piece ends where the ring does. With a ring 700 wide from x 200 and columnStart 100,
        // x 200 to 800 comes from ring column 100 on, and 800 to 900 from column 0.
        const auto inRing = (x - ringStart + columnStart) % ringWidth;
        const auto end = std::min (std::min (part.getRight(), ringEnd), x + ringWidth - inRing);
        columns.push_back ({{x, end}, ringLeft + inRing});
        x = end;
    }
    if (part.getRight() > ringEnd)
    {
        const auto x = std::max (part.getX(), ringEnd);
        columns.push_back ({{x, part.getRight()}, x - area.getX()});
    }
    // Rows: one ring, cut where it wraps.
    for (auto y = part.getY(); y < part.getBottom();)
    {
        // The row ring spans the full width, so headers scroll up and down with their lanes.
        const auto inRing = (y - area.getY() + rowStart) % area.getHeight();
        const auto end = std::min (part.getBottom(), y + area.getHeight() - inRing);
        for (const auto& [range, imageColumn] : columns)
            pieces.push_back ({{range.getStart(), y, range.getLength(), end - y}, {imageColumn, inRing}});
        y = end;
    }
    return pieces;
}

void TimelineLanesImage::paintInto (juce::Rectangle<int> part, const Painter& paint)
{
    for (const auto& piece : piecesOf (part))
    {
        juce::Graphics g (image);
        // The shifted origin lets the painter work in shown coordinates wherever the piece is
        // kept. The clip, given in those same coordinates, keeps it off neighbouring image parts
        // that belong elsewhere; paint may run several times for one part.
        g.setOrigin (piece.kept - piece.shown.getPosition());
        g.reduceClipRegion (piece.shown);
        paint (g);
    }
}

void TimelineLanesImage::draw (juce::Graphics& g) const
{
    for (const auto& piece : piecesOf (area))
        if (g.clipRegionIntersects (piece.shown))
            visual::drawOpaqueImage (g, image, piece.shown.withPosition (piece.kept), piece.shown.getPosition());
}

std::optional<TimelineLanesImage::Move> TimelineLanesImage::plannedMove (const TimelineLanesKey& from,
                                                                         const TimelineLanesKey& to,
                                                                         juce::Rectangle<int> area, Movable movable)
{
    const auto sideways = to.viewStartFrame != from.viewStartFrame, upDown = to.scrollY != from.scrollY;
    // Equal flags mean neither or both directions changed; only a move along one axis is planned.
    if (sideways == upDown || !to.sameSceneAs (from) || !to.sameSharedLanesAs (from))
        return std::nullopt;

    Move move;
    if (sideways)
    {
        // The lanes in view are the same ones: only the columns between the margins move.
        const auto dx =
            wholePixels ((double) (from.viewStartFrame - to.viewStartFrame) / to.sampleRate * to.pixelsPerSecond);
        const auto left = movable.columns.getStart(), right = movable.columns.getEnd();
        // A shift as wide as the movable columns would keep nothing, and columns reaching into the
        // fixed right margin could not move as a block.
        if (!dx.has_value() || to.firstLane != from.firstLane || std::abs (*dx) >= right - left ||
            right > movable.fixedLeft)
            return std::nullopt;
        move.moved = juce::Rectangle<int> (left, area.getY(), right - left, area.getHeight()).getIntersection (area);
        move.delta = {*dx, 0};
        // With columns 200 to 900 and a shift of 50, 250 to 900 is kept. The strips on both sides,
        // out to the headers and the fixed margin, are exposed.
        const auto kept = move.moved.getIntersection (move.moved + move.delta);
        move.exposed.add ({movable.fixedRight, area.getY(), kept.getX() - movable.fixedRight, area.getHeight()});
        move.exposed.add ({kept.getRight(), area.getY(),
                           std::min (area.getRight(), movable.fixedLeft) - kept.getRight(), area.getHeight()});
    }
    else
    {
        // Up or down: whole rows move, the lanes leaving and entering view with them; the rows above top are
        // painted.
        const auto dy = wholePixels ((double) from.scrollY - (double) to.scrollY);
        const auto top = juce::jlimit (area.getY(), area.getBottom(), movable.top);
        if (!dy.has_value() || area.getBottom() - top - std::abs (*dy) <= 0)
            return std::nullopt;
        move.moved = area.withTop (top);
        move.delta = {0, *dy};
        // For an area of rows 0 to 400 with top 30, a shift of 20 exposes 0 to 50, while -20
        // exposes 0 to 30 and 380 to 400.
        move.exposed.add (area.withBottom (top + std::max (*dy, 0)));
        if (*dy < 0)
            move.exposed.add (area.withTop (area.getBottom() + *dy));
    }
    move.exposed.clipTo (area);
    return move;
}

TimelineLanesImage::Update TimelineLanesImage::update (TimelineLanesKey key, juce::Rectangle<int> newArea,
                                                       Movable movable, const Painter& paint)
{
    auto paintAll = [&]
    {
        // The image is reused while its size fits and is not cleared when created, so the painter
        // has to fill every pixel of the area.
        if (image.isNull() || image.getWidth() != newArea.getWidth() || image.getHeight() != newArea.getHeight())
            // Opaque, in the windows' own format, so that drawing it copies its rows.
            image = juce::Image (juce::Image::ARGB, std::max (newArea.getWidth(), 1), std::max (newArea.getHeight(), 1),
                                 false);
        area = newArea;
        std::tie (ringLeft, ringRight) = ringColumnsOf (movable, area);
        // With both offsets at 0, image positions equal shown positions within the area.
        columnStart = rowStart = 0;
        paintInto (area, paint);
        shown = std::move (key);
        return Update::painted;
    };

    if (!shown.has_value() || newArea != area || !key.sameSceneAs (*shown))
        return paintAll();

    const auto& old = *shown;
    if (key.viewStartFrame == old.viewStartFrame && key.scrollY == old.scrollY)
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
        // The old key stays and still describes the image, even if the selection changed among
        // clips that are not in these lanes.
        if (changed.isEmpty())
            return Update::kept;
        // old refers into shown, so the key may be replaced only after the last comparison.
        shown = std::move (key);
        for (const auto& part : changed)
            paintInto (part, paint);
        return Update::lanes;
    }

    // The rings turn with the move: every pixel kept shows, after it, what the pixel delta before it showed.
    const auto move = plannedMove (old, key, area, movable);
    // The offsets count within the ring's bounds, so they mean nothing once those bounds differ.
    if (!move.has_value() || ringColumnsOf (movable, area) != std::pair (ringLeft, ringRight))
        return paintAll();
    const auto ringWidth = ringRight - ringLeft;
    // Adding the width before the second remainder keeps the offset from going negative: from 0, a
    // shift of 50 in a ring of 700 gives 650, and the column 50 into the ring then reads image
    // column 0 of it.
    columnStart = ((columnStart - move->delta.x) % ringWidth + ringWidth) % ringWidth;
    rowStart = ((rowStart - move->delta.y) % area.getHeight() + area.getHeight()) % area.getHeight();
    shown = std::move (key);
    // Painted only after the offsets have turned, so the strips land over the pixels that left the
    // view.
    for (const auto& part : move->exposed)
        paintInto (part, paint);
    return Update::moved;
}
} // namespace tonekiln::lab
