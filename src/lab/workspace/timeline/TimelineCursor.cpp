/*
 * Maps a hit zone to a cursor in one switch without any state, so the result depends on the hit
 * and the Alt key alone.
 */
#include "lab/workspace/timeline/TimelineCursor.h"

namespace tonekiln::lab
{
TimelineCursor cursorForHit (const TimelineHit& hit, bool altDown)
{
    switch (hit.kind)
    {
        case hitStretch:
            return TimelineCursor::bottomRightCornerResize;
        case hitCrossfade:
        case hitClipStart:
        case hitClipEnd:
            return TimelineCursor::leftRightResize;
        case hitLoopStrip:
            // Either handle of the loop resizes and its inside drags; part 0, where a press begins
            // a new range, gets the I-beam.
            if (hit.loopPart == 1 || hit.loopPart == 2)
                return TimelineCursor::leftRightResize;
            return hit.loopPart == 3 ? TimelineCursor::draggingHand : TimelineCursor::iBeam;
        case hitFadeIn:
        case hitFadeOut:
            return TimelineCursor::crosshair;
        case hitClipBody:
            return altDown ? TimelineCursor::scissors : TimelineCursor::draggingHand;
        case hitTrackGain:
        case hitMuteSolo:
            return TimelineCursor::pointingHand;
        // Zones without a case, such as empty lanes and the ruler, keep the plain arrow.
        default:
            return TimelineCursor::normal;
    }
}
} // namespace tonekiln::lab
