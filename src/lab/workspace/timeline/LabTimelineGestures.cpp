// The timeline's pointer gestures: presses by zone, the drag steps with their previews and overlay texts,
// and the one callback each gesture ends in at the release.
#include "lab/workspace/timeline/LabTimeline.h"

#include "lab/workspace/timeline/ClipHandleDrag.h"
#include "lab/workspace/timeline/TimelineHitTest.h"
#include "lab/workspace/timeline/TrackGainSlider.h"

namespace tonekiln::lab
{
namespace
{
/** The project refuses shorter loop ranges; a shorter drag is dropped at the release. */
constexpr juce::int64 shortestLoopFrames = 16;

// Groups the five edge grips that share dragHandle and releaseHandle. A new handle kind belongs
// here as well as in mouseDrag's case list: without it pressLeft never reaches pressClip and the
// release drops the gesture.
bool isHandle (int kind) noexcept
{
    return kind == hitClipStart || kind == hitClipEnd || kind == hitFadeIn || kind == hitFadeOut || kind == hitStretch;
}

// The kinds whose press needs an existing clip; pressLeft hands them to pressClip and leaves other
// unlisted kinds, such as the scroll bar, as the hit test set them.
bool isClipKind (int kind) noexcept
{
    return kind == hitClipBody || isHandle (kind);
}
} // namespace

// Starts a gesture: the hit test result replaces the whole of drag, so the press point has to be
// stored after it. From here on, mouseDrag and mouseUp work from drag.kind alone.
void LabTimeline::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    drag = hitTestTimeline (view, e.position, getScreenPosition());
    drag.downPosition = drag.lastPosition = e.position;
    const auto* clip = drag.clipId.isNotEmpty() ? project().findClip (drag.clipId) : (const Clip*) nullptr;

    if (e.mods.isPopupMenu())
        pressRight (e, clip);
    else
        pressLeft (e, clip);
}

void LabTimeline::pressRight (const juce::MouseEvent& e, const Clip* clip)
{
    // The hit is copied and drag cleared before any callback, so a right press never turns into a
    // drag and a menu opens with no gesture in progress.
    const auto gesture = drag;
    drag.reset();
    const auto screen = e.getScreenPosition();

    // A crossfade's menu takes precedence over the clip menu and leaves the selection as it is.
    if (gesture.crossfadeOutgoingId.isNotEmpty() && onCrossfadeMenu)
    {
        onCrossfadeMenu (gesture.crossfadeOutgoingId, gesture.crossfadeIncomingId, screen);
        return;
    }
    // A right press on an unselected clip selects it alone; on a selected one the whole selection
    // stays. A press on empty space changes nothing.
    if (clip != nullptr && !selection().contains (clip->clipId))
        selectClips ({clip->clipId});
    if (onClipMenu)
        onClipMenu (clip != nullptr ? clip->clipId : juce::String(), screen);
}

void LabTimeline::pressLeft (const juce::MouseEvent& e, const Clip* clip)
{
    const auto x = e.position.x;
    switch (drag.kind)
    {
        case hitLane:
            if (drag.inRuler)
                seekToX (x);
            else
            {
                // Empty lane space starts a marquee. With Ctrl or Shift the current selection
                // becomes its base and the marquee adds to it; otherwise the base stays empty,
                // which also makes a plain click clear the selection at the release.
                drag.kind = hitMarquee;
                if (e.mods.isCommandDown() || e.mods.isShiftDown())
                    drag.baseSelection = selection();
            }
            return;

        case hitTrackGain:
            // The gain follows the pointer from the press on, not only once it moves; the final
            // value is sent by the release.
            setTrackGainFromX (x, false, drag.trackId);
            return;

        case hitMuteSolo:
        {
            // The callback needs the hit's track id and flag after the reset has wiped them, hence
            // the copy. Resetting first also keeps the release from acting on this press.
            const auto gesture = drag;
            drag.reset();
            if (onToggleMuteSolo)
                onToggleMuteSolo (gesture.trackId, gesture.sideFlag);
            return;
        }

        case hitTrackMenu:
        {
            const auto gesture = drag;
            drag.reset();
            if (onTrackMenu)
                onTrackMenu (gesture.trackId, gesture.menuTarget);
            return;
        }

        case hitLoopStrip:
            // Part 3 is the body of the range. The second press of a double click drops the
            // gesture, so its release does not seek; the first click has already sought at its own
            // release.
            if (drag.loopPart == 3 && e.getNumberOfClicks() >= 2)
            {
                drag.reset();
                if (onToggleLoop)
                    onToggleLoop();
                return;
            }
            // The fixed end of a newly drawn range, snapped like the moving end unless Shift is
            // held.
            drag.loopAnchorFrame = xToFrameSnapped (view, snapping, x, e.mods.isShiftDown(), playhead()).frame;
            if (const auto& range = project().renderRange)
            {
                // The AtPress pair stays fixed during the drag and every step computes from it;
                // the other pair is the preview that changes.
                drag.loopStartAtPress = drag.loopStartFrame = range->startFrame;
                drag.loopEndAtPress = drag.loopEndFrame = range->endFrame;
            }
            return;

        case hitRulerMode:
        {
            const auto bars = drag.sideFlag;
            drag.reset();
            if (onRulerMode)
                onRulerMode (bars);
            repaint();
            return;
        }

        case hitCrossfade:
            // For a crossfade previewFrame holds a signed offset from the press, not a timeline
            // position, so zero means unmoved.
            drag.previewFrame = 0;
            return;

        case hitTrackHeader:
        {
            const auto trackId = drag.trackId;
            const auto lane = project().trackIndex (trackId);
            // The gesture survives only when the press lies on the track's stem grip, widened by 2
            // pixels, and a stem callback is connected. Any other header press ends here, but
            // still selects the track.
            if (!(onStemDrag && lane >= 0 && view.stemGripRect (lane).expanded (2.0f).contains (e.position)))
                drag.reset();
            if (onSelectTrack)
                onSelectTrack (trackId);
            repaint();
            return;
        }

        case hitChannelButton:
        {
            const auto trackId = drag.trackId;
            drag.reset();
            if (onSelectTrack)
                onSelectTrack (trackId);
            if (onOpenChannel)
                onOpenChannel (trackId);
            repaint();
            return;
        }

        default:
            if (!isClipKind (drag.kind))
                return; // nothing, or the scroll bar, which moves with the drag
            if (clip == nullptr)
                drag.reset();
            else
                pressClip (e, *clip);
            return;
    }
}

// Settles the selection first and then stores what the drag steps compare against. The order
// matters: movingClipIds is taken from the selection as this press leaves it.
void LabTimeline::pressClip (const juce::MouseEvent& e, const Clip& clip)
{
    auto chosen = selection();
    const auto& id = clip.clipId;
    if (e.mods.isCommandDown())
    {
        // Ctrl-click toggles the clip and never drags.
        if (chosen.contains (id))
            chosen.removeString (id);
        else
            chosen.add (id);
        drag.reset();
        selectClips (chosen);
        return;
    }

    if (e.mods.isShiftDown())
    {
        chosen.addIfNotAlreadyThere (id);
        selectClips (chosen);
    }
    else if (!chosen.contains (id))
    {
        // Grabbing a clip of a multiple selection keeps the selection.
        chosen = {id};
        selectClips (chosen);
    }

    // Only a body drag carries the other selected clips; the handles work on drag.clipId alone.
    if (drag.kind == hitClipBody)
        drag.movingClipIds = chosen.contains (id) ? chosen : juce::StringArray (id);

    // Trimming the end and stretching grab the clip's end, the rest its start. For a clip from
    // 48000 to 144000 that gives 144000 or 48000. The preview starts at the same value, so the
    // release can tell whether anything changed.
    const auto atEnd = drag.kind == hitClipEnd || drag.kind == hitStretch;
    drag.edgeFrameAtPress = drag.previewFrame = atEnd ? clip.endFrame() : clip.timelineStartFrame;
    // Both fades are filled in because onSetFades receives both, while a drag changes just one of
    // them.
    drag.previewFadeIn = clip.fadeInFrames;
    drag.previewFadeOut = clip.fadeOutFrames;

    const Track* owner = nullptr;
    project().findClip (id, &owner);
    // Until a drag step picks another lane, the target is the clip's own track; originLane is the
    // base laneDelta is counted from.
    drag.targetTrackId = owner->trackId;
    drag.originLane = project().trackIndex (owner->trackId);
}

//==============================================================================
void LabTimeline::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    drag.lastPosition = p;
    const auto distance = e.getDistanceFromDragStart();

    switch (drag.kind)
    {
        case hitTrackHeader:
        {
            if (!passedStemDragThreshold (distance) || !onStemDrag)
                return;
            const auto trackId = drag.trackId;
            const auto lane = project().trackIndex (trackId);
            // The press point decides, not the current one: by the time the threshold is passed
            // the pointer may have left the grip.
            if (lane >= 0 && view.stemGripRect (lane).expanded (2.0f).contains (drag.downPosition))
            {
                // Cleared before the callback, so further mouse moves do not start the same stem
                // drag again.
                drag.reset();
                onStemDrag (trackId);
            }
            return;
        }

        case hitLane:
            if (drag.inRuler)
                seekToX (p.x);
            return;

        case hitTrackGain:
            setTrackGainFromX (p.x, false, {});
            return;

        case hitScrollBar:
            view.dragScrollBarTo (p.y);
            break;

        case hitLoopStrip:
            // Coming back within the threshold turns the drag into a click again.
            drag.dragging = passedDragThreshold (distance);
            if (!drag.dragging)
                return;
            dragLoopStrip (p, e.mods.isShiftDown());
            break;

        case hitMarquee:
        case hitCrossfade:
        case hitClipBody:
        case hitClipStart:
        case hitClipEnd:
        case hitFadeIn:
        case hitFadeOut:
        case hitStretch:
            // Unlike the loop strip, these gestures stay drags once the threshold is passed, even
            // if the pointer returns to where it was pressed.
            if (!drag.dragging && !passedDragThreshold (distance))
                return;
            drag.dragging = true;
            if (drag.kind == hitMarquee)
                dragMarquee (p);
            else if (drag.kind == hitCrossfade)
                dragCrossfade (p);
            else if (drag.kind == hitClipBody)
                dragClipBody (p, e.mods);
            else
                dragHandle (p, e.mods.isShiftDown() || !snapping.snapEnabled);
            break;

        default:
            break;
    }
    // Reached after a preview has changed; a press still within its drag threshold has returned
    // above.
    repaint();
}

// Rebuilds the selection from the base at each step, so clips the marquee no longer touches drop
// out again while those of the base stay.
void LabTimeline::dragMarquee (juce::Point<float> position)
{
    drag.marquee = {drag.downPosition, position};

    // Every lane counts, also those scrolled out of view; a marquee without area selects nothing new.
    auto chosen = drag.baseSelection;
    const auto& tracks = project().tracks;
    for (size_t lane = 0; lane < tracks.size(); ++lane)
        for (const auto& clip : tracks[lane].clips)
            if (drag.marquee.intersects (
                    view.clipRect ((int) lane, clip.timelineStartFrame, clip.timelineDurationFrames)))
                chosen.addIfNotAlreadyThere (clip.clipId);
    selectClips (chosen);
}

// Computes the previewed range for the part grabbed: 1 the start, 2 the end, 3 the whole range,
// anything else a new range from the anchor. The project's range is left alone until the release.
void LabTimeline::dragLoopStrip (juce::Point<float> position, bool shift)
{
    const auto f = xToFrameSnapped (view, snapping, position.x, shift, playhead()).frame;
    juce::int64 start = 0, end = 0;
    switch (drag.loopPart)
    {
        case 1:
            // The dragged edge stops 16 frames short of the other, so the range cannot turn inside
            // out. With a range of 1000 to 5000, pulling the start to 6000 gives 4984.
            start = std::min (drag.loopEndAtPress - shortestLoopFrames, f);
            end = drag.loopEndAtPress;
            break;
        case 2:
            start = drag.loopStartAtPress;
            end = std::max (drag.loopStartAtPress + shortestLoopFrames, f);
            break;
        case 3:
        {
            // The whole range moves by the pointer's way and keeps its length.
            auto m = std::max ((juce::int64) 0, view.xToFrame (position.x) - view.xToFrame (drag.downPosition.x) +
                                                    drag.loopStartAtPress);
            // Only the start is snapped; the end follows at the old distance.
            if (snapping.snapEnabled && !shift)
                m = std::max ((juce::int64) 0, snapSample (view, snapping, m, {}, true, playhead()).frame);
            start = m;
            // Without snapping, a range of 1000 to 5000 dragged right by 700 frames has m = 1700
            // and ends at 5000 + 1700 - 1000 = 5700.
            end = drag.loopEndAtPress + m - drag.loopStartAtPress;
            break;
        }
        default:
            // The pointer may go to either side of the anchor: anchored at 9000 and dragged to
            // 2000, the range is 2000 to 9000.
            start = std::min (f, drag.loopAnchorFrame);
            end = std::max (f, drag.loopAnchorFrame);
            break;
    }
    drag.loopStartFrame = start;
    drag.loopEndFrame = end;
    drag.label = loopDragLabel (positionFormat(), start, end);
}

void LabTimeline::dragCrossfade (juce::Point<float> position)
{
    // The crossfade follows the pointer frame by frame: never snapped.
    drag.previewFrame = view.framesForPixels (position.x - drag.downPosition.x);
    drag.label = crossfadeDragLabel (positionFormat(), drag.previewFrame);
}

// Works out the previewed move in a fixed order: snapped start, target lane, limit for the whole
// group, overlap check, label. Each step reads what the earlier ones stored.
void LabTimeline::dragClipBody (juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto* clip = project().findClip (drag.clipId);
    if (clip == nullptr)
        return;

    // The way is measured from the press, not from the previous step, so rounding does not add up
    // over a long drag.
    const auto delta = view.framesForPixels (position.x - drag.downPosition.x);
    auto start = std::max ((juce::int64) 0, drag.edgeFrameAtPress + delta);
    juce::String snapLabel;
    if (!modifiers.isShiftDown() && snapping.snapEnabled)
    {
        // The grabbed clip alone is snapped; the other carried clips keep their distance to it.
        const auto snapped =
            snapMovedClipStart (view, snapping, start, clip->timelineDurationFrames, clip->clipId, playhead());
        start = snapped.frame;
        snapLabel = snapped.label;
    }

    // Keeps the grabbed clip on an existing track when the pointer is above or below the lanes.
    // Other carried clips may still end up outside, which moveOverlaps reports.
    const auto lane = juce::jlimit (0, view.trackCount() - 1, view.laneAt (position.y));
    drag.targetTrackId = project().tracks[(size_t) lane].trackId;
    // Provisional, as the loop below may raise it. If the grabbed clip began at 10000 and another
    // carried one at 4000, the lower bound is 6000: a drag to 3000 previews 6000, and the other
    // clip lands on 0.
    drag.previewFrame = start;
    drag.laneDelta = lane - drag.originLane;
    drag.duplicate = modifiers.isAltDown();

    // No moved clip may start before 0.
    for (const auto& id : drag.movingClipIds)
        if (const auto* moving = project().findClip (id))
            drag.previewFrame = std::max (drag.previewFrame, drag.edgeFrameAtPress - moving->timelineStartFrame);

    bool crossfadeHint = false;
    // Has to follow the limit above and the lane fields, since the check reads the preview frame,
    // target track, lane delta and duplicate flag from drag.
    drag.overlaps = moveOverlaps (*clip, crossfadeHint);

    MoveLabel move;
    move.previewFrame = drag.previewFrame;
    move.originalStart = clip->timelineStartFrame;
    move.snapLabel = snapLabel;
    move.movingClips = drag.movingClipIds.size();
    move.duplicate = drag.duplicate;
    move.crossfadeHint = crossfadeHint;
    move.overlaps = drag.overlaps;
    drag.label = moveDragLabel (positionFormat(), move);
}

// Tells whether the previewed move collides or leaves the tracks. crossfadeHint is written only
// for a single clip moved without duplicating, so the caller sets it to false beforehand.
bool LabTimeline::moveOverlaps (const Clip& grabbed, bool& crossfadeHint) const
{
    const auto& moving = drag.movingClipIds;

    // One clip moved alone: the target track's own rule tells a refusal from a crossfade.
    if (moving.size() == 1 && !drag.duplicate)
    {
        const auto* target = project().findTrack (drag.targetTrackId);
        const auto outcome = target != nullptr
                                 ? target->checkPlacement (grabbed.clipId, drag.previewFrame,
                                                           drag.previewFrame + grabbed.timelineDurationFrames)
                                 : 0;
        // Outcome 1 means the placement would form a crossfade, 2 that it is refused; a target
        // track that is gone counts as 0, neither of them.
        crossfadeHint = outcome == 1;
        return outcome == 2;
    }

    // Several clips, or a duplicate (whose sources stay where they are): any touch counts.
    const auto d = drag.previewFrame - drag.edgeFrameAtPress;
    for (const auto& id : moving)
    {
        int lane = 0;
        const auto* clip = carriedClip (id, lane);
        if (clip == nullptr)
            continue;
        // A group spread over lanes can leave the tracks although the grabbed clip does not. With
        // three tracks and clips on lanes 0 and 2, moving the first to lane 1 sends the second to
        // lane 3.
        if (lane < 0 || lane >= view.trackCount())
            return true;

        const auto start = clip->timelineStartFrame + d;
        const auto end = start + clip->timelineDurationFrames;
        // The strict comparisons let clips meet edge to edge: one ending at 5000 does not overlap
        // one starting at 5000. In a plain move the carried clips are skipped, as they all shift
        // by the same amount.
        for (const auto& other : project().tracks[(size_t) lane].clips)
            if ((drag.duplicate || !moving.contains (other.clipId)) && start < other.endFrame() &&
                other.timelineStartFrame < end)
                return true;
    }
    return false;
}

// Leaves lane untouched when the clip is gone, so check the pointer before using it.
const Clip* LabTimeline::carriedClip (const juce::String& clipId, int& lane) const
{
    const Track* owner = nullptr;
    const auto* clip = project().findClip (clipId, &owner);
    if (clip != nullptr)
        lane = project().trackIndex (owner->trackId) + drag.laneDelta;
    return clip;
}

// Previews a handle drag. The preview helpers turn the requested frame into the value kept in
// drag, which the painting and the release then use.
void LabTimeline::dragHandle (juce::Point<float> position, bool bypassSnap)
{
    const Track* owner = nullptr;
    const auto* clip = project().findClip (drag.clipId, &owner);
    if (clip == nullptr)
        return;

    juce::String snapLabel;
    // Also sets snapLabel as a side effect, so it has to run before the label is built. With
    // snapping bypassed the label stays empty.
    auto snapped = [&] (juce::int64 frame)
    {
        if (bypassSnap)
            return frame;
        const auto result = snapSample (view, snapping, frame, clip->clipId, true, playhead());
        snapLabel = result.label;
        return result.frame;
    };
    // Adds the pointer's way to the edge as it was at the press, so grabbing a handle slightly
    // beside the edge does not make it jump.
    const auto requested = drag.edgeFrameAtPress + view.framesForPixels (position.x - drag.downPosition.x);
    const auto format = positionFormat();

    switch (drag.kind)
    {
        case hitClipStart:
            drag.previewFrame = trimStartPreview (project(), *owner, *clip, snapped (requested));
            drag.label = trimDragLabel (format, true, drag.previewFrame, drag.edgeFrameAtPress, snapLabel);
            break;
        case hitClipEnd:
            drag.previewFrame = trimEndPreview (project(), *owner, *clip, snapped (requested));
            drag.label = trimDragLabel (format, false, drag.previewFrame, drag.edgeFrameAtPress, snapLabel);
            break;
        case hitFadeIn:
            // Fades take the frame under the pointer itself and are not snapped.
            drag.previewFadeIn = fadeInPreview (*clip, view.xToFrame (position.x));
            drag.label = fadeDragLabel (format, true, drag.previewFadeIn);
            break;
        case hitFadeOut:
            drag.previewFadeOut = fadeOutPreview (*clip, view.xToFrame (position.x));
            drag.label = fadeDragLabel (format, false, drag.previewFadeOut);
            break;
        case hitStretch:
            // The preview is the clip's new end frame; releaseHandle turns it into a length.
            drag.previewFrame = stretchPreview (project(), *owner, *clip, snapped (requested));
            drag.label = stretchDragLabel (format, *clip, drag.previewFrame, snapLabel);
            break;
        default:
            break;
    }
}

//==============================================================================
void LabTimeline::mouseUp (const juce::MouseEvent& e)
{
    // The gesture is copied and drag cleared before the callbacks run, so a repaint or a project
    // change they cause no longer finds a preview. The cursor comes last, to match what is under
    // the pointer afterwards.
    const auto gesture = drag;
    drag.reset();
    repaint();
    release (gesture, e);
    updateCursor (e.position, e.mods);
}

// Ends the gesture from the copy, since drag is already reset. Presses that acted at once, such as
// the mute and menu buttons, were reset then and do nothing here.
void LabTimeline::release (const TimelineHit& gesture, const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    switch (gesture.kind)
    {
        case hitClipBody:
            if (gesture.dragging)
            {
                // A group or a duplicate is reported as an offset in frames and lanes, a single
                // clip as its absolute start and track. Pressed at 48000 and previewed at 60000, a
                // group's offset is 12000.
                if ((gesture.movingClipIds.size() >= 2 || gesture.duplicate) && onMoveClips)
                    onMoveClips (gesture.movingClipIds, gesture.previewFrame - gesture.edgeFrameAtPress,
                                 gesture.laneDelta, gesture.duplicate);
                else if (onMoveClip)
                    onMoveClip (gesture.clipId, gesture.targetTrackId, gesture.previewFrame);
            }
            else if (e.mods.isAltDown() && onSplitClip)
            {
                // Alt-click splits at the pointer.
                auto frame = view.xToFrame (x);
                if (snapping.snapEnabled && !e.mods.isShiftDown())
                    frame = snapSample (view, snapping, frame, {}, true, playhead()).frame;
                onSplitClip (gesture.clipId, frame);
            }
            break;

        case hitTrackGain:
            // The id is passed explicitly because drag, the fallback for an empty one, has been
            // cleared by now.
            setTrackGainFromX (x, true, gesture.trackId);
            break;

        case hitMarquee:
            if (!gesture.dragging)
            {
                // A click on empty lane space: the playhead goes there.
                if (gesture.baseSelection.isEmpty())
                    selectClips ({});
                seekToX (x);
            }
            break;

        case hitLoopStrip:
            if (!gesture.dragging)
                seekToX (x);
            else if (gesture.loopEndFrame - gesture.loopStartFrame >= shortestLoopFrames && onLoopRange)
                onLoopRange ({gesture.loopStartFrame, gesture.loopEndFrame});
            break;

        case hitCrossfade:
            if (gesture.dragging && gesture.previewFrame != 0 && onMoveCrossfade)
                onMoveCrossfade (gesture.crossfadeOutgoingId, gesture.crossfadeIncomingId, gesture.previewFrame);
            break;

        default:
            // A handle that was clicked but not dragged changes nothing.
            if (isHandle (gesture.kind) && gesture.dragging)
                releaseHandle (gesture);
            break;
    }
}

void LabTimeline::releaseHandle (const TimelineHit& gesture)
{
    switch (gesture.kind)
    {
        case hitClipStart:
        case hitClipEnd:
            if (gesture.previewFrame != gesture.edgeFrameAtPress && onTrimClip)
                onTrimClip (gesture.clipId, gesture.kind == hitClipStart, gesture.previewFrame);
            break;
        case hitStretch:
            // The clip is looked up again because the gesture holds an end frame and the callback
            // wants a length: starting at 48000 with the end at 144000, it gets 96000.
            if (const auto* clip = project().findClip (gesture.clipId);
                clip != nullptr && gesture.previewFrame != gesture.edgeFrameAtPress && onStretchClip)
                onStretchClip (gesture.clipId, gesture.previewFrame - clip->timelineStartFrame);
            break;
        // Only the two fade kinds arrive here, since release lets nothing but handles through.
        default:
            // Also when nothing changed: the workspace then records an edit that changes nothing.
            if (onSetFades)
                onSetFades (gesture.clipId, gesture.previewFadeIn, gesture.previewFadeOut);
            break;
    }
}

// Sends the gain that belongs to the pointer's place on the slider, not a change relative to the
// press. An empty track id means the track being dragged; for a track that no longer exists
// nothing is sent.
void LabTimeline::setTrackGainFromX (float x, bool final, const juce::String& trackId)
{
    const auto id = trackId.isNotEmpty() ? trackId : drag.trackId;
    if (project().findTrack (id) == nullptr || !onTrackGain)
        return;
    onTrackGain (id, trackGainAtX (view, x), final);
    repaint();
}
} // namespace tonekiln::lab
