/*
 * Finds the zone under a point by testing regions in a fixed order, where the first match wins.
 * The scroll bar comes first, then the ruler area, and below it the point's lane is split into
 * header and clip area. The helpers fill a shared TimelineHit and rely on the caller having
 * checked that there is a project and that the lane exists. Because zones are grown beyond what
 * they surround and overlap, changing the order of tests changes what a press grabs.
 */
#include "lab/workspace/timeline/TimelineHitTest.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
namespace
{
void hitAboveLanes (const TimelineView& view, juce::Point<float> p, TimelineHit& hit)
{
    const auto header = view.clipAreaLeft();
    if (p.y < view.titleRowBottom())
        return;

    if (p.x < header - 10.0f)
    {
        // Where the grown buttons meet, BARS wins.
        for (const auto bars : {true, false})
            if (view.rulerModeButton (bars).expanded (2.0f).contains (p))
            {
                hit.kind = hitRulerMode;
                hit.sideFlag = bars;
                return;
            }
        return;
    }
    // Between 10 and 4 pixels left of the clip area nothing is hit, which parts the mode buttons
    // from the loop strip.
    if (p.x < header - 4.0f)
        return;

    if (p.y < view.loopStrip().getBottom() + 2.0f)
    {
        hit.kind = hitLoopStrip;
        if (const auto& range = view.project->renderRange)
        {
            const auto xs = view.sampleToX (range->startFrame), xe = view.sampleToX (range->endFrame);
            // In a range narrower than 12 pixels both handles can match, and the start wins: with
            // edges at 200 and 204, a point at 203 is the start handle. A point outside the range
            // and its handles leaves loopPart at 0.
            if (std::abs (p.x - xs) <= 6.0f)
                hit.loopPart = 1;
            else if (std::abs (p.x - xe) <= 6.0f)
                hit.loopPart = 2;
            else if (xs < p.x && p.x < xe)
                hit.loopPart = 3;
        }
        return;
    }

    hit.kind = hitLane;
    hit.inRuler = true;
}

void hitHeader (const TimelineView& view, int lane, juce::Point<float> p, juce::Point<int> screenOrigin,
                TimelineHit& hit)
{
    const auto layout = view.trackHeader (lane);
    const auto top = view.laneTop (lane);
    const auto row = layout.soloButton.getY();

    if (layout.soloButton.expanded (3.0f).contains (p) || layout.muteButton.expanded (3.0f).contains (p))
    {
        hit.kind = hitMuteSolo;
        // Where the two grown buttons overlap, solo wins.
        hit.sideFlag = layout.soloButton.expanded (3.0f).contains (p);
        return;
    }

    // The width is held at 0 or more, so a header too narrow for the slider gives an empty band
    // that contains no point.
    const juce::Rectangle<float> gainBand{layout.gainSliderLeft - 4.0f, row - 2.0f,
                                          std::max (layout.gainSliderWidth + 8.0f, 0.0f), 24.0f};
    if (gainBand.contains (p))
    {
        hit.kind = hitTrackGain;
        return;
    }

    const auto badge = layout.fxBadge;
    const juce::Rectangle<float> badgeZone{badge.getX() - 2.0f, top + 4.0f, std::max (badge.getWidth() + 4.0f, 0.0f),
                                           22.0f};
    if (badgeZone.contains (p))
    {
        hit.kind = hitChannelButton;
        return;
    }

    if (layout.menuButton.expanded (6.0f).contains (p))
    {
        hit.kind = hitTrackMenu;
        hit.menuTarget = layout.menuButton.toNearestInt() + screenOrigin;
        return;
    }

    hit.kind = hitTrackHeader;
}

void hitClipArea (const TimelineView& view, int lane, juce::Point<float> p, TimelineHit& hit)
{
    const auto& track = view.project->tracks[(size_t) lane];

    for (const auto& crossfade : crossfadesOf (track))
    {
        const auto r = view.crossfadeRect (lane, crossfade);
        // The diamond's square reaches 3 pixels below the overlap rectangle, so it is tested on
        // its own as well as the rectangle. The ids are recorded even when only the rectangle is
        // hit, since the fade handles below depend on them.
        const juce::Rectangle<float> diamond{r.getX() + r.getWidth() / 2.0f - 9.0f, r.getBottom() - 15.0f, 18.0f,
                                             18.0f};
        const auto inDiamond = diamond.contains (p);
        if (inDiamond || r.contains (p))
        {
            hit.crossfadeOutgoingId = crossfade.outgoingClipId;
            hit.crossfadeIncomingId = crossfade.incomingClipId;
        }
        if (inDiamond)
        {
            hit.kind = hitCrossfade;
            return;
        }
    }

    std::vector<const Clip*> latestFirst;
    for (const auto& clip : track.clips)
        latestFirst.push_back (&clip);
    // Later starts come first; the stable sort keeps clips with equal starts in track order, so
    // the same point gives the same clip each time.
    std::stable_sort (latestFirst.begin(), latestFirst.end(),
                      [] (const Clip* a, const Clip* b) { return a->timelineStartFrame > b->timelineStartFrame; });

    const auto sy = view.scaleY;
    const auto top = view.laneTop (lane) + 3.0f * sy;
    const auto h = view.laneHeight() - 12.0f * sy;
    const auto inRows = top <= p.y && p.y < top + h;
    const auto handleBand = std::max (13.0f * sy, 10.0f);

    auto handleOf = [&] (const Clip& clip)
    {
        const auto x0 = view.sampleToX (clip.timelineStartFrame);
        // A clip counts as at least 2 pixels wide, so one zoomed down to nothing can still be hit.
        const auto w = std::max (2.0f, view.sampleToX (clip.endFrame()) - x0);
        if (!(x0 - 8.0f <= p.x && p.x < x0 + w + 8.0f && inRows))
            return (int) hitNone;

        const auto nearX = [&] (float x) { return std::abs (p.x - x) <= 8.0f; };
        const auto inTopRow = p.y <= top + 12.0f * sy;
        // Fades are tested before edges because a fade of length 0 puts its handle right on the
        // clip's edge. The clip fading in through the crossfade under the point offers no fade-in
        // handle there, and likewise the outgoing clip no fade-out.
        if (inTopRow && w > 30.0f && nearX (view.sampleToX (clip.timelineStartFrame + clip.fadeInFrames)) &&
            clip.clipId != hit.crossfadeIncomingId)
            return (int) hitFadeIn;
        if (inTopRow && w > 30.0f && nearX (view.sampleToX (clip.endFrame() - clip.fadeOutFrames)) &&
            clip.clipId != hit.crossfadeOutgoingId)
            return (int) hitFadeOut;
        // Tested before the end edge, which it overlaps. With scaleY 1 the band is 13, so the zone
        // runs from 14.5 pixels left of the end to 1.5 right of it.
        if (nearX (x0 + w - handleBand / 2.0f) && p.y >= top + h - handleBand - 2.0f && w > 30.0f)
            return (int) hitStretch;
        // Up to 24 pixels wide, a clip is split at its middle so both edges stay within reach: for
        // one from 100 to 110, a point at 103 takes the start and one at 107 the end.
        if (nearX (x0) && (w > 24.0f || p.x < x0 + w / 2.0f))
            return (int) hitClipStart;
        if (nearX (x0 + w))
            return (int) hitClipEnd;
        return (int) hitNone;
    };

    for (const auto* clip : latestFirst)
        if (const auto kind = handleOf (*clip); kind != hitNone)
        {
            hit.kind = kind;
            hit.clipId = clip->clipId;
            return;
        }

    // Bodies need a second pass: in a single one, the body of a later clip would hide the handles
    // of an earlier clip beneath it.
    for (const auto* clip : latestFirst)
    {
        const auto x0 = view.sampleToX (clip->timelineStartFrame);
        const auto w = std::max (2.0f, view.sampleToX (clip->endFrame()) - x0);
        if (x0 <= p.x && p.x < x0 + w && inRows)
        {
            hit.kind = hitClipBody;
            hit.clipId = clip->clipId;
            return;
        }
    }

    if (p.x >= view.clipAreaLeft())
        hit.kind = hitLane;
}
} // namespace

TimelineHit hitTestTimeline (const TimelineView& view, juce::Point<float> p, juce::Point<int> screenOrigin)
{
    TimelineHit hit;
    if (view.project == nullptr)
        return hit;

    const auto header = view.clipAreaLeft();
    const auto rulerBottom = view.rulerBottom();

    if (p.x >= view.width - 22.0f * view.scaleX && p.y >= rulerBottom && view.hasScrollBar())
    {
        hit.kind = hitScrollBar;
        return hit;
    }

    if (p.y < rulerBottom - 2.0f)
    {
        hitAboveLanes (view, p, hit);
        return hit;
    }

    const auto lane = view.laneAt (p.y);
    if (lane < 0 || lane >= view.trackCount())
    {
        if (p.x >= header)
            hit.kind = hitLane;
        return hit;
    }

    hit.trackId = view.project->tracks[(size_t) lane].trackId;
    // The last 10 pixels before the clip area go to the clip test, so a start handle reaching 8
    // pixels out can be grabbed. Empty space there is no lane hit.
    if (p.x < header - 10.0f)
        hitHeader (view, lane, p, screenOrigin, hit);
    else
        hitClipArea (view, lane, p, hit);

    // The track and crossfade ids may already be set; clearing them keeps a miss equal to a
    // default hit.
    if (hit.kind == hitNone)
        hit.reset();
    return hit;
}
} // namespace tonekiln::lab
