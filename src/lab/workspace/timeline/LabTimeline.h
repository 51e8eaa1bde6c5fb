#pragma once

// The LAB's multitrack view in EDIT: a title row, a ruler with its loop strip, and one lane per track with
// its header and clips on a shared time axis. The workspace hands it the live project and its media maps,
// writes its view fields and connects its callbacks; the timeline never changes the project itself: every
// gesture ends in at most one callback at the release, and the new project state comes back as a repaint.

#include "lab/engine/MixSnapshot.h"
#include "lab/workspace/timeline/TimelineDragLabels.h"
#include "lab/workspace/timeline/TimelineDrop.h"
#include "lab/workspace/timeline/TimelineHit.h"
#include "lab/workspace/timeline/TimelineLanesImage.h"
#include "lab/workspace/timeline/TimelineSnapping.h"
#include "lab/workspace/timeline/TimelineView.h"
#include "visual/ShownPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace tonekiln::lab
{
/** One mixer strip's meter as a track header shows it. */
struct TrackMeterReading
{
    float levelDb = -120.0f;
    float peakDb = -120.0f;
    float clipped = 0.0f; // 1 while the strip's clip latch is set
};

class LabTimeline : public juce::Component, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    /** The workspace's live project and media maps, which outlive the timeline; never changed by it. */
    LabTimeline (const Project& project, const MediaMap& decodedMedia, const std::map<juce::String, int>& mediaStatus);
    ~LabTimeline() override;

    //==============================================================================
    // Callbacks, connected by the workspace; an unset one is skipped.
    std::function<juce::int64()> playheadFrame;
    std::function<void (const juce::StringArray& clipIds)> onSelectionChanged;
    std::function<void (juce::int64 frame)> onSeek;
    std::function<void (const juce::String& clipId, const juce::String& trackId, juce::int64 startFrame)> onMoveClip;
    std::function<void (const juce::StringArray& clipIds, juce::int64 frameDelta, int laneDelta, bool duplicate)>
        onMoveClips;
    /** An empty id: no clip under the pointer. */
    std::function<void (const juce::String& clipId, juce::Point<int> screenPosition)> onClipMenu;
    std::function<void (const juce::String& clipId, bool atStart, juce::int64 frame)> onTrimClip;
    std::function<void (const juce::String& clipId, juce::int64 newLengthFrames)> onStretchClip;
    std::function<void (const juce::String& outgoingClipId, const juce::String& incomingClipId, juce::int64 frameDelta)>
        onMoveCrossfade;
    std::function<void (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                        juce::Point<int> screenPosition)>
        onCrossfadeMenu;
    std::function<void (const juce::String& clipId, juce::int64 fadeInFrames, juce::int64 fadeOutFrames)> onSetFades;
    std::function<void (const juce::String& clipId, juce::int64 frame)> onSplitClip;
    std::function<void (const juce::String& trackId, bool solo)> onToggleMuteSolo;
    /** Every step of a slider drag is not final; the release is. */
    std::function<void (const juce::String& trackId, double gainDb, bool final)> onTrackGain;
    std::function<void (const juce::String& trackId, juce::Rectangle<int> screenArea)> onTrackMenu;
    /** An empty track id: a new track. */
    std::function<void (const juce::StringArray& sourceKeys, const juce::String& trackId, juce::int64 startFrame)>
        onDropSources;
    std::function<void()> onZoomChanged;
    std::function<void (std::pair<juce::int64, juce::int64> range)> onLoopRange;
    std::function<void()> onToggleLoop;
    std::function<void (bool bars)> onRulerMode;
    std::function<void (const juce::String& trackId)> onSelectTrack;
    std::function<void (const juce::String& trackId)> onOpenChannel;
    std::function<void (const juce::String& trackId)> onStemDrag;
    std::function<TrackMeterReading (int trackIndex)> trackMeter;
    /** A droppable source's length in project frames (0 when unknown). */
    std::function<juce::int64 (const juce::String& sourceKey)> sourceLength;

    //==============================================================================
    // View fields, written by the workspace (repaint after writing them; clampScroll after a change of scale)
    TimelineView view;         // zoom, left frame, scroll and scale; the size follows the component
    TimelineSnapping snapping; // snap switch and grid
    bool showGridLines = true;
    bool barsRuler = false;
    bool loopEnabled = false;
    /** Where a scroll moves the pixels already shown (the window's; a benchmark's frame). */
    visual::ShownPixels* shownPixels = &visual::windowPixels();

    /** The track whose header is highlighted; may name no track. */
    void setSelectedTrackId (const juce::String& trackId);
    const juce::String& getSelectedTrackId() const noexcept { return selectedTrackId; }

    /** Keeps the vertical scroll inside the lanes, then repaints. */
    void clampScroll();

    //==============================================================================
    // View commands
    /** The whole project in view from frame 0, at least 4 seconds; tells onZoomChanged. */
    void zoomToFit();
    /** Zooms (2..20000 pixels per second) keeping the anchor frame under the same x; tells onZoomChanged. */
    void setZoom (double pixelsPerSecond, juce::int64 anchorFrame);
    /** A frame outside the clip area goes to a tenth of it (repainting when the view moved); the key map's jumps. */
    void ensureFrameVisible (juce::int64 frame);
    /** The playhead moved while playing: keeps it in view and repaints only where it was and is unless the view
        moved. */
    void followPlayhead (juce::int64 frame);
    void scrollToLane (int lane);
    /** Seeks to the frame under x (never left of the clip area, never below 0). */
    void seekToX (float x);
    /** A wheel step at x, as a mouse wheel gives it: zooms, moves the view or scrolls the lanes (see
        TimelineView::applyWheel), then repaints what changed; a scroll moves the lanes' pixels. */
    void scrollByWheel (float x, float deltaX, float deltaY, bool ctrl, bool shift);
    /** Ends the gesture in progress without any callback; false when there was none (Esc). */
    bool cancelDrag();

    /** The gesture in progress and the drop preview, for the workspace's key handling and for tests. */
    const TimelineHit& currentDrag() const noexcept { return drag; }
    const DropGhost& currentDropGhost() const noexcept { return dropGhost; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void lookAndFeelChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    const Project& project() const noexcept { return *view.project; }
    std::optional<juce::int64> playhead() const;
    juce::StringArray selection() const;
    PositionFormat positionFormat() const { return {view.project, barsRuler}; }
    void selectClips (const juce::StringArray& clipIds);
    void updateCursor (juce::Point<float> position, juce::ModifierKeys modifiers);

    // Gestures (LabTimelineGestures.cpp)
    void pressLeft (const juce::MouseEvent&, const Clip* clip);
    void pressRight (const juce::MouseEvent&, const Clip* clip);
    void pressClip (const juce::MouseEvent&, const Clip& clip);
    void dragMarquee (juce::Point<float> position);
    void dragLoopStrip (juce::Point<float> position, bool shift);
    void dragCrossfade (juce::Point<float> position);
    void dragClipBody (juce::Point<float> position, juce::ModifierKeys modifiers);
    void dragHandle (juce::Point<float> position, bool bypassSnap);
    bool moveOverlaps (const Clip& grabbed, bool& crossfadeHint) const;
    /** A clip the move carries and the lane it goes to (possibly outside the tracks); null when it is gone. */
    const Clip* carriedClip (const juce::String& clipId, int& lane) const;
    void release (const TimelineHit& gesture, const juce::MouseEvent&);
    void releaseHandle (const TimelineHit& gesture);
    void setTrackGainFromX (float x, bool final, const juce::String& trackId);

    // Painting (LabTimelinePainting.cpp)
    struct PaintState; // what one paint works out once: lookups, the loop wash, the lines under the clips
    /** Everything but the gesture's previews and the overlays; the lanes' meters only withMeters. */
    void paintScene (juce::Graphics&, bool withMeters) const;
    void paintOverlays (juce::Graphics&) const;
    /** Where the lanes are drawn (below the ruler), in component pixels, and what they show there. */
    juce::Rectangle<int> lanesArea() const;
    TimelineLanesKey lanesKey() const;
    /** The key's place and scale alone, the lanes' content left out: enough to plan a scroll's move when nothing but
        the view can have changed. */
    TimelineLanesKey lanesPlaceKey() const;
    TimelineLanesImage::Movable lanesMovable() const;
    /** After a scroll, nothing else having changed, from the place the key gives: moves the shown lanes' pixels and
        repaints what came into view and what does not move with them; false when the pixels could not move. */
    bool moveShownLanes (const TimelineLanesKey& before);
    void paintTitleRow (juce::Graphics&) const;
    void paintRulerModes (juce::Graphics&) const;
    void paintRulerTicks (juce::Graphics&, PaintState&) const;
    void paintLoopStrip (juce::Graphics&, PaintState&) const;
    std::optional<RenderRange> loopRangeShown() const;
    void paintTrack (juce::Graphics&, const PaintState&, const Track& track, int lane, bool withMeter) const;
    void paintTrackHeader (juce::Graphics&, const Track& track, int lane, juce::Colour colour, bool withMeter) const;
    void paintTrackMeter (juce::Graphics&, int lane, juce::Colour colour) const;
    void paintLaneLine (juce::Graphics&, int lane) const; // the line under the lane
    void paintTrackMeters (juce::Graphics&) const;        // those of the lanes in the clip region
    /** Where and how long a clip is drawn (a handle drag previews other values than the project's). */
    struct ClipShape
    {
        juce::int64 start = 0, length = 0, fadeIn = 0, fadeOut = 0;
        bool fadeInIsCrossfade = false, fadeOutIsCrossfade = false;    // the crossfade draws that side's curve
        float overEarlierUntil = std::numeric_limits<float>::lowest(); // x up to which it lies over an earlier clip
    };
    void paintClip (juce::Graphics&, const PaintState&, const Clip& clip, int lane, const ClipShape& shape,
                    float opacity, juce::Colour colour) const;
    void paintClipBody (juce::Graphics&, const PaintState&, juce::Rectangle<float> area, juce::Colour body,
                        float blendedUntil) const;
    void paintCrossfade (juce::Graphics&, const Track& track, const Crossfade& crossfade, int lane) const;
    void paintClipWaveform (juce::Graphics&, const PaintState&, const DecodedAsset& media, const Clip& clip,
                            juce::Rectangle<float> area, float opacity) const;
    void paintMoveGhost (juce::Graphics&, const PaintState&) const;
    void paintDropGhost (juce::Graphics&) const;
    void paintPlayhead (juce::Graphics&) const;
    void paintScrollBar (juce::Graphics&) const;
    void paintDragLabel (juce::Graphics&, const juce::String& text, juce::Point<float> pointer) const;
    const DecodedAsset* decodedFor (const juce::String& mediaKey) const;

    // Drops (LabTimelineDrops.cpp)
    void showDropGhost (const juce::String& sourceKey, juce::Point<float> position);
    void clearDropGhost();
    void dropAt (const juce::StringArray& sourceKeys, juce::Point<float> position);

    const MediaMap& decodedMedia;
    const std::map<juce::String, int>& mediaStatus;
    juce::String selectedTrackId;
    TimelineHit drag;
    DropGhost dropGhost;
    bool showFocusRing = false;
    mutable std::optional<float> paintedPlayheadX; // where the last paint drew the playhead
    TimelineLanesImage lanesImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabTimeline)
};
} // namespace tonekiln::lab
