/*
 * Converts between project frames or lanes and component pixels, and applies the zoom and scroll
 * rules. Horizontal positions rest on viewStartFrame and pixelsPerSecond, vertical ones on
 * scrollY, and the rectangles are built from both. The methods that move the view write only these
 * three fields and keep the left frame and the scroll from going below 0. None of them repaints or
 * notifies: the caller acts on the result. pixelsPerSecond must stay above 0, since the
 * conversions divide by it.
 */
#include "lab/workspace/timeline/TimelineView.h"

#include "lab/workspace/TimeFormats.h"

#include <cmath>

namespace tonekiln::lab
{
int TimelineView::sampleRate() const noexcept
{
    return timelineSampleRate (project);
}

int TimelineView::trackCount() const noexcept
{
    return project != nullptr ? (int) project->tracks.size() : 0;
}

int TimelineView::laneAt (float y) const noexcept
{
    // The inverse of laneTop. Rounding down instead of truncating keeps a y above the first lane
    // out of lane 0: at scale 1 and no scroll, y = 80 gives -6 / 66 and so lane -1, while y = 160
    // gives lane 1.
    return (int) std::floor ((y - rulerBottom() + scrollY) / laneHeight());
}

juce::Rectangle<float> TimelineView::loopStrip() const noexcept
{
    return {clipAreaLeft(), 37.0f * scaleY, clipAreaRight() - clipAreaLeft(), std::max (13.0f * scaleY, 10.0f)};
}

juce::Rectangle<float> TimelineView::rulerModeButton (bool bars) const noexcept
{
    return {(bars ? 76.0f : 14.0f) * scaleX, 48.0f * scaleY, 58.0f * scaleX, std::max (24.0f * scaleY, 18.0f)};
}

juce::Rectangle<float> TimelineView::clipRect (int lane, juce::int64 start, juce::int64 length) const noexcept
{
    const auto x = sampleToX (start);
    // The width is the difference of two converted positions, so a clip starting where this one
    // ends meets its edge. The 2 px minimum keeps a very short clip visible when zoomed far out.
    return {x, laneTop (lane) + 3.0f * scaleY, std::max (2.0f, sampleToX (start + length) - x),
            laneHeight() - 12.0f * scaleY};
}

juce::Rectangle<float> TimelineView::crossfadeRect (int lane, const Crossfade& crossfade) const noexcept
{
    return clipRect (lane, crossfade.startFrame, crossfade.lengthFrames);
}

juce::Rectangle<float> TimelineView::stemGripRect (int lane) const noexcept
{
    // Limited by the lane so that the grip fits in it: at scale 1 both terms give 52 px, and in a
    // lane of the minimum 54 px it is at most 40 px.
    const auto side = std::min (std::min (scaleX, scaleY) * 48.0f + 4.0f, laneHeight() - 14.0f);
    return {2.0f, laneTop (lane) + 0.45f * laneHeight() - side / 2.0f, side, side};
}

TrackHeaderLayout TimelineView::trackHeader (int lane) const noexcept
{
    const auto top = laneTop (lane);
    const auto mid = top + 0.5f * laneHeight();
    const auto row = top + 0.58f * laneHeight();
    const auto badgeWidth = std::max (54.0f * scaleX, 40.0f);

    TrackHeaderLayout layout;
    layout.soloButton = {70.0f * scaleX, row, 20.0f, 20.0f};
    layout.muteButton = {70.0f * scaleX + 28.0f, row, 20.0f, 20.0f};
    // Placed from its right edge, so the badge's minimum width extends it to the left. At scale 1
    // it runs from 256 to 310.
    layout.fxBadge = {310.0f * scaleX - badgeWidth, top + 6.0f, badgeWidth, 18.0f};
    layout.menuButton = {288.0f * scaleX, mid, 22.0f, 22.0f};
    layout.gainSliderLeft = 166.0f * scaleX;
    layout.gainSliderWidth = 102.0f * scaleX;
    layout.gainSliderY = row + 10.0f;
    return layout;
}

juce::Rectangle<float> TimelineView::scrollBarTrack() const noexcept
{
    return {width - 14.0f * scaleX, rulerBottom(), 3.0f, visibleLaneHeight()};
}

juce::Rectangle<float> TimelineView::scrollBarThumb() const noexcept
{
    const auto visible = visibleLaneHeight();
    const auto total = totalLaneHeight();
    // The thumb takes the visible share of the track, but at least 24 px. Its top moves over what
    // the thumb leaves free, so it still reaches both ends: with 400 px visible of 800 it is 200
    // long and, at the full scroll of 400, starts 200 down. The inner minimum of 1 prevents
    // divisions by zero.
    const auto length = std::max (visible * visible / std::max (total, 1.0f), 24.0f);
    const auto top = (visible - length) * scrollY / std::max (total - visible, 1.0f) + rulerBottom();
    return {width - 14.0f * scaleX, top, 3.0f, length};
}

float TimelineView::sampleToX (juce::int64 frame) const noexcept
{
    // The subtraction is done in whole frames and the rest in double; only the result is narrowed
    // to float, which keeps positions exact far into a long project.
    return (float) ((double) (frame - viewStartFrame) / sampleRate() * pixelsPerSecond + clipAreaLeft());
}

juce::int64 TimelineView::xToFrame (float x) const noexcept
{
    return viewStartFrame + framesForPixels (x - clipAreaLeft());
}

juce::int64 TimelineView::frameAtOrRightOfHeader (float x) const noexcept
{
    return std::max ((juce::int64) 0, xToFrame (std::max (x, clipAreaLeft())));
}

juce::int64 TimelineView::framesForPixels (float dx) const noexcept
{
    return (juce::int64) std::llround ((double) dx / pixelsPerSecond * sampleRate());
}

void TimelineView::setZoom (double pps, juce::int64 anchorFrame) noexcept
{
    const auto rate = sampleRate();
    // The anchor's distance from the clip area's left edge in pixels, in single precision.
    const auto distance = (float) ((double) (anchorFrame - viewStartFrame) / rate * pixelsPerSecond);
    // The distance had to be measured at the old zoom, so the zoom changes only here. An anchor
    // 100 px in at 100 px/s is 1 s from the left edge; at 200 px/s those pixels are 0.5 s, so the
    // left frame moves 0.5 s towards it. Near the project's start the clamp to 0 wins and the
    // anchor shifts.
    pixelsPerSecond = juce::jlimit (minimumZoom, maximumZoom, pps);
    viewStartFrame =
        std::max ((juce::int64) 0, anchorFrame - (juce::int64) ((double) distance / pixelsPerSecond * rate));
}

void TimelineView::zoomToFit() noexcept
{
    const auto endFrame = project != nullptr ? project->endFrame() : 0;
    const auto seconds = std::max (4.0, (double) endFrame / sampleRate() * 1.08);
    viewStartFrame = 0;
    // Only the lower limit is needed: with at least 4 seconds shown, passing the upper one would
    // take a clip area over 80000 px wide. A project too long for the minimum zoom is not shown
    // whole.
    pixelsPerSecond = std::max (minimumZoom, (double) (clipAreaRight() - clipAreaLeft()) / seconds);
}

bool TimelineView::ensureFrameVisible (juce::int64 frame) noexcept
{
    const auto x = sampleToX (frame);
    const auto right = clipAreaRight();
    if (!(x > right - 8.0f || x < clipAreaLeft()))
        return false;

    const auto lead = (juce::int64) ((double) (right - clipAreaLeft()) * 0.1 / pixelsPerSecond * sampleRate());
    viewStartFrame = std::max ((juce::int64) 0, frame - lead);
    return true;
}

void TimelineView::clampScroll() noexcept
{
    if (scrollY < 0.0f)
        scrollY = 0.0f;
    else
        scrollY = std::min (scrollY, std::max (0.0f, totalLaneHeight() - visibleLaneHeight()));
}

void TimelineView::scrollToLane (int lane) noexcept
{
    const auto h = laneHeight();
    const auto top = (float) lane * h;
    const auto visible = visibleLaneHeight();
    // Compared in the lanes' own coordinates, where lane 0 starts at 0. With 66 px lanes and 200
    // px visible, lane 5 spans 330 to 396, so a scroll of 0 becomes 196.
    if (scrollY > top)
        scrollY = top;
    else if (top + h > visible + scrollY)
        scrollY = top + h - visible;
    // Also catches a lane number outside the project.
    scrollY = juce::jlimit (0.0f, std::max (0.0f, totalLaneHeight() - visible), scrollY);
}

void TimelineView::dragScrollBarTo (float y) noexcept
{
    const auto visible = visibleLaneHeight();
    if (visible <= 0.0f)
        return;
    // The pointer's share of the track becomes the same share of all lanes, less half a view. With
    // 400 px visible of 1200, the middle of the track gives 600 - 200 = 400, half of the scroll
    // range.
    scrollY = totalLaneHeight() * ((y - rulerBottom()) / visible) - visible / 2.0f;
    clampScroll();
}

WheelOutcome TimelineView::applyWheel (float x, float deltaX, float deltaY, bool ctrl, bool shift) noexcept
{
    if (ctrl)
    {
        // Over the header the clip area's left edge serves as the anchor.
        const auto anchor = xToFrame (std::max (x, clipAreaLeft()));
        setZoom (deltaY > 0.0f ? pixelsPerSecond * 1.18 : pixelsPerSecond / 1.18, anchor);
        return WheelOutcome::viewChanged;
    }

    float amount = 0.0f;
    if (shift)
        amount = deltaY;
    else if (std::abs (deltaX) > std::abs (deltaY))
        amount = deltaX;
    else
    {
        scrollY -= std::round (deltaY * 220.0f); // by whole pixels, which the lanes' image can move
        clampScroll();
        return WheelOutcome::lanesScrolled;
    }

    // The amount stands for a distance on screen, so a wheel step moves the picture equally far at
    // any zoom: 0.25 is 100 px. A positive amount goes towards the start.
    const auto frames = (juce::int64) ((double) amount * 400.0 / pixelsPerSecond * sampleRate());
    viewStartFrame = std::max ((juce::int64) 0, viewStartFrame - frames);
    return WheelOutcome::viewChanged;
}
} // namespace tonekiln::lab
