#pragma once

// What the LAB timeline shows of the project: zoom, left frame and vertical scroll over the component's
// size and layout scale, the geometry that painting and hit testing share, and the zoom and scroll rules.
// A plain value: the timeline component holds one and keeps its size current; tests use it without a window.

#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/Project.h"

#include <juce_graphics/juce_graphics.h>

namespace tonekiln::lab
{
/** The header controls of one lane, in component pixels. */
struct TrackHeaderLayout
{
    juce::Rectangle<float> soloButton, muteButton, fxBadge, menuButton;
    float gainSliderLeft = 0, gainSliderWidth = 0, gainSliderY = 0; // the slider's bar is centred on gainSliderY
};

/** What a mouse-wheel step changed. */
enum class WheelOutcome
{
    viewChanged,  // zoom or left frame: the owner hears of it, then repaints
    lanesScrolled // vertical scroll only: a repaint
};

class TimelineView
{
public:
    static constexpr double minimumZoom = 2.0, maximumZoom = 20000.0; // pixels per second

    const Project* project = nullptr; // the project on show, not owned
    float width = 0, height = 0;      // the component's size
    float scaleX = 1, scaleY = 1;     // the layout's scale factors
    double pixelsPerSecond = 100.0;
    juce::int64 viewStartFrame = 0; // project frame at the left edge of the clip area, never negative
    float scrollY = 0;              // vertical scroll of the lanes

    int sampleRate() const noexcept; // the project's, 44100 without one
    int trackCount() const noexcept;

    //==============================================================================
    // Geometry
    float clipAreaLeft() const noexcept { return 370.0f * scaleX; } // the header column lies left of it
    float clipAreaRight() const noexcept { return width - 34.0f * scaleX; }
    float titleRowBottom() const noexcept { return 34.0f * scaleY; }
    float rulerBottom() const noexcept { return 86.0f * scaleY; }
    float laneHeight() const noexcept { return std::max (66.0f * scaleY, 54.0f); }
    float laneTop (int lane) const noexcept { return rulerBottom() + (float) lane * laneHeight() - scrollY; }
    float totalLaneHeight() const noexcept { return (float) trackCount() * laneHeight(); }
    float visibleLaneHeight() const noexcept { return height - rulerBottom(); }

    /** The lane under a y position; may be negative or past the last track. */
    int laneAt (float y) const noexcept;

    juce::Rectangle<float> loopStrip() const noexcept;
    juce::Rectangle<float> rulerModeButton (bool bars) const noexcept; // TIME or BARS
    juce::Rectangle<float> clipRect (int lane, juce::int64 start, juce::int64 length) const noexcept;
    juce::Rectangle<float> crossfadeRect (int lane, const Crossfade& crossfade) const noexcept;
    juce::Rectangle<float> stemGripRect (int lane) const noexcept;
    TrackHeaderLayout trackHeader (int lane) const noexcept;

    /** The vertical scroll bar exists only while the lanes are taller than the space below the ruler. */
    bool hasScrollBar() const noexcept { return totalLaneHeight() > visibleLaneHeight(); }
    juce::Rectangle<float> scrollBarTrack() const noexcept;
    juce::Rectangle<float> scrollBarThumb() const noexcept;

    //==============================================================================
    // Frames and x
    float sampleToX (juce::int64 frame) const noexcept;
    /** Not clamped: left of the clip area it gives frames before the left edge, possibly negative. */
    juce::int64 xToFrame (float x) const noexcept;
    /** The frame under x with x taken no further left than the clip area, and never below 0. */
    juce::int64 frameAtOrRightOfHeader (float x) const noexcept;
    /** The frames a horizontal pointer movement spans at this zoom. */
    juce::int64 framesForPixels (float dx) const noexcept;

    //==============================================================================
    // Zoom and scroll
    /** Zooms to pps (limited to 2..20000) keeping the anchor frame at the same x, the left frame never negative. */
    void setZoom (double pps, juce::int64 anchorFrame) noexcept;
    /** The project's end frame fills about 93 % of the clip area, at least 4 seconds are shown. */
    void zoomToFit() noexcept;
    /** Brings a frame outside the clip area (or within 8 px of its right end) to a tenth of it; true when the view
     * moved. */
    bool ensureFrameVisible (juce::int64 frame) noexcept;
    void clampScroll() noexcept;
    /** Scrolls the least that shows the whole lane, then clamps. */
    void scrollToLane (int lane) noexcept;
    /** The scroll bar drag: the pointer's y takes the middle of the view. */
    void dragScrollBarTo (float y) noexcept;
    /** Ctrl zooms about the pointer, Shift or a mainly sideways wheel moves the left frame, else the lanes scroll. */
    WheelOutcome applyWheel (float x, float deltaX, float deltaY, bool ctrl, bool shift) noexcept;
};
} // namespace tonekiln::lab
