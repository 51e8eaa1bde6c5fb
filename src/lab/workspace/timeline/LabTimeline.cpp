/*
 * Passes pointer, wheel, modifier and focus events to a view of the project and repaints what they
 * change. Zoom, selection and seek go out through optional callbacks, and the selection is read
 * back from the project instead of being kept here. A wheel scroll first tries to shift the pixels
 * already shown and falls back to painting when that is not possible.
 */
#include "lab/workspace/timeline/LabTimeline.h"

#include "lab/workspace/timeline/TimelineCursor.h"
#include "lab/workspace/timeline/TimelineHitTest.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
/** Two crossed blades over two rings, black under white; its hot spot is where the blades cross. */
juce::MouseCursor makeScissorsCursor()
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    juce::Path blades;
    blades.startNewSubPath (5.0f, 3.0f);
    blades.lineTo (17.0f, 17.0f);
    blades.startNewSubPath (17.0f, 3.0f);
    blades.lineTo (5.0f, 17.0f);
    blades.addEllipse (2.0f, 16.0f, 6.0f, 6.0f);
    blades.addEllipse (14.0f, 16.0f, 6.0f, 6.0f);
    // The wide black stroke must come first: the white one covers its middle and leaves a 0.8 px
    // dark edge on both sides, so the cursor shows on light and dark ground.
    for (const auto& [colour, width] : {std::pair (juce::Colours::black, 3.2f), std::pair (juce::Colours::white, 1.6f)})
    {
        g.setColour (colour);
        g.strokePath (blades, juce::PathStrokeType (width));
    }
    // Both blades have their midpoint at (11, 10), which makes it the point that clicks.
    return {image, 11, 10};
}

juce::MouseCursor mouseCursorFor (TimelineCursor cursor)
{
    // There is no default label, so a compiler can warn when a new cursor value is not handled
    // here.
    switch (cursor)
    {
        case TimelineCursor::leftRightResize:
            return juce::MouseCursor::LeftRightResizeCursor;
        case TimelineCursor::bottomRightCornerResize:
            return juce::MouseCursor::BottomRightCornerResizeCursor;
        case TimelineCursor::draggingHand:
            return juce::MouseCursor::DraggingHandCursor;
        case TimelineCursor::iBeam:
            return juce::MouseCursor::IBeamCursor;
        case TimelineCursor::crosshair:
            return juce::MouseCursor::CrosshairCursor;
        case TimelineCursor::pointingHand:
            return juce::MouseCursor::PointingHandCursor;
        case TimelineCursor::scissors:
        {
            // Drawn on first use and then kept, since the cursor is asked for on every mouse move.
            static const auto scissors = makeScissorsCursor();
            return scissors;
        }
        case TimelineCursor::normal:
            break;
    }
    return juce::MouseCursor::NormalCursor;
}
} // namespace

LabTimeline::LabTimeline (const Project& live, const MediaMap& decoded, const std::map<juce::String, int>& status)
    : decodedMedia (decoded), mediaStatus (status)
{
    // The view holds a pointer, not a copy, so the project must outlive the timeline and its edits
    // show at the next paint.
    view.project = &live;
    setOpaque (true); // it paints the display card's ground under its lanes itself
    setWantsKeyboardFocus (true);
    setTitle ("LAB timeline");
    setDescription ("Clips and tracks. Drag a clip to move it, its edges to trim, its top corners to fade.");
}

LabTimeline::~LabTimeline() = default;

void LabTimeline::setSelectedTrackId (const juce::String& trackId)
{
    if (selectedTrackId == trackId)
        return;
    selectedTrackId = trackId;
    repaint();
}

void LabTimeline::clampScroll()
{
    view.clampScroll();
    repaint();
}

void LabTimeline::resized()
{
    view.width = (float) getWidth();
    view.height = (float) getHeight();
    // The clamp comes after both sizes are set, so that it works with the new width and height.
    view.clampScroll();
}

std::optional<juce::int64> LabTimeline::playhead() const
{
    if (playheadFrame)
        return playheadFrame();
    return std::nullopt;
}

juce::StringArray LabTimeline::selection() const
{
    return project().uiState.selectedClipIds;
}

// Stores nothing itself: the callback has to write the ids into the project's view state, or
// selection() goes on returning the old ones.
void LabTimeline::selectClips (const juce::StringArray& clipIds)
{
    if (onSelectionChanged)
        onSelectionChanged (clipIds);
    repaint();
}

//==============================================================================
void LabTimeline::zoomToFit()
{
    view.zoomToFit();
    if (onZoomChanged)
        onZoomChanged();
    repaint();
}

void LabTimeline::setZoom (double pixelsPerSecond, juce::int64 anchorFrame)
{
    view.setZoom (pixelsPerSecond, anchorFrame);
    if (onZoomChanged)
        onZoomChanged();
    repaint();
}

void LabTimeline::ensureFrameVisible (juce::int64 frame)
{
    if (view.ensureFrameVisible (frame))
        repaint();
}

void LabTimeline::followPlayhead (juce::int64 frame)
{
    // A view that had to scroll moves everything, so the strips below would not be enough.
    if (view.ensureFrameVisible (frame))
    {
        repaint();
        return;
    }

    // The playhead's line and its triangle are 12 px wide; a strip around each position is enough.
    auto strip = [this] (float x) { return juce::Rectangle<float> (x - 8.0f, 0.0f, 16.0f, view.height); };
    // The old strip is taken from where the line was last painted, not from the previous frame, so
    // the line is erased even if several calls come between two paints. From x 100 to 103 the
    // strips cover 92 to 108 and 95 to 111.
    if (paintedPlayheadX.has_value())
        repaint (strip (*paintedPlayheadX).getSmallestIntegerContainer());
    repaint (strip (view.sampleToX (frame)).getSmallestIntegerContainer());
}

void LabTimeline::scrollToLane (int lane)
{
    view.scrollToLane (lane);
    repaint();
}

void LabTimeline::seekToX (float x)
{
    if (onSeek)
        onSeek (view.frameAtOrRightOfHeader (x));
    repaint();
}

// The result tells the caller whether a gesture was under way, so a key press that cancelled
// nothing can be used for something else.
bool LabTimeline::cancelDrag()
{
    if (drag.kind == hitNone)
        return false;
    drag.reset();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
    return true;
}

//==============================================================================
void LabTimeline::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // JUCE's command modifier is Cmd on macOS and Ctrl elsewhere; it arrives below as ctrl.
    scrollByWheel (e.position.x, wheel.deltaX, wheel.deltaY, e.mods.isCommandDown(), e.mods.isShiftDown());
}

void LabTimeline::scrollByWheel (float x, float deltaX, float deltaY, bool ctrl, bool shift)
{
    // A scroll (not a zoom) with no gesture's preview on screen may move the pixels shown instead of painting them.
    std::optional<TimelineLanesKey> before;
    // The pixels are prepared and the key taken before the view changes, because the move is the
    // difference between the old and new places. The cheap tests come first, so nothing is
    // prepared for a zoom or during a gesture.
    if (!ctrl && drag.kind == hitNone && !dropGhost.active && shownPixels != nullptr && shownPixels->prepare (*this))
        before = lanesPlaceKey();

    const auto outcome = view.applyWheel (x, deltaX, deltaY, ctrl, shift);
    if (outcome == WheelOutcome::viewChanged && onZoomChanged)
        onZoomChanged();
    if (before.has_value() && moveShownLanes (*before))
        return;
    // The title row and the ruler stay as they are while only the lanes scroll.
    if (outcome == WheelOutcome::lanesScrolled)
        repaint (lanesArea());
    else
        repaint();
}

// Needs shownPixels to be set and prepared, which the caller's key stands for. On false nothing
// has been marked for repainting, so the caller must do it.
bool LabTimeline::moveShownLanes (const TimelineLanesKey& before)
{
    const auto area = lanesArea();
    const auto move = TimelineLanesImage::plannedMove (before, lanesPlaceKey(), area, lanesMovable());
    // The plan is tested before it is used: without one, no pixels are touched.
    if (!move.has_value() || !shownPixels->move (*this, move->moved, move->delta))
        return false;

    for (const auto& part : move->exposed)
        repaint (part);
    // What does not move with the lanes: the ruler (sideways; the title row above it stays as it is), the scroll
    // bar and the focus ring; and the playhead's line, moved with the lanes, where it is to be painted away.
    if (move->delta.x != 0)
        repaint (getLocalBounds().withTop ((int) std::ceil (view.titleRowBottom()) + 1).withBottom (area.getY()));
    if (view.hasScrollBar())
        repaint (view.scrollBarTrack().getSmallestIntegerContainer().expanded (2));
    // The ring stays at the component's edges while the lanes move, so its shifted copy and its
    // gaps are painted over along the left, right and bottom.
    if (showFocusRing)
    {
        const auto bounds = getLocalBounds();
        repaint (bounds.withWidth (4));
        repaint (bounds.withLeft (bounds.getRight() - 4));
        repaint (bounds.withTop (bounds.getBottom() - 8));
    }
    // The copied line now stands at its old place plus the shift. Painted at 300 and moved by -40,
    // it is at 260, and the strip from 252 to 268 covers it.
    if (paintedPlayheadX.has_value())
        repaint (juce::Rectangle<float> (*paintedPlayheadX + (float) move->delta.x - 8.0f, 0.0f, 16.0f, view.height)
                     .getSmallestIntegerContainer());
    return true;
}

void LabTimeline::updateCursor (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto hit = hitTestTimeline (view, position, getScreenPosition());
    setMouseCursor (mouseCursorFor (cursorForHit (hit, modifiers.isAltDown())));
}

void LabTimeline::mouseMove (const juce::MouseEvent& e)
{
    updateCursor (e.position, e.mods);
}

void LabTimeline::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Alt pressed or let go during a move turns it into a duplicate or back at once, not at the next step.
    if (drag.kind == hitClipBody && drag.dragging)
    {
        // A key event carries no drag position, so the last one is replayed with the new
        // modifiers.
        dragClipBody (drag.lastPosition, modifiers);
        repaint();
    }
    // With the pointer elsewhere there is no hit to test, and the cursor is left alone.
    if (isMouseOver())
        updateCursor (getMouseXYRelative().toFloat(), modifiers);
}

void LabTimeline::focusGained (FocusChangeType cause)
{
    // The ring is for keyboard users: focus gained by a click or from code does not show it.
    showFocusRing = cause == focusChangedByTabKey;
    repaint();
}

void LabTimeline::focusLost (FocusChangeType)
{
    showFocusRing = false;
    repaint();
}

void LabTimeline::lookAndFeelChanged()
{
    // The lanes image was made with the old look, so it is dropped before the repaint that could
    // reuse it.
    lanesImage.clear();
    repaint();
}
} // namespace tonekiln::lab
