#pragma once

// The texts of the overlay bubble that follows a timeline drag, and of the drop ghost.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Where positions are shown in the ruler's form: the project (or none) and whether the bars ruler is chosen. */
struct PositionFormat
{
    const Project* project = nullptr;
    bool barsRuler = false;

    int sampleRate() const noexcept;
    juce::String position (juce::int64 frame) const;
};

struct MoveLabel
{
    juce::int64 previewFrame = 0; // the grabbed clip's new start
    juce::int64 originalStart = 0;
    juce::String snapLabel;
    int movingClips = 1;
    bool duplicate = false;
    bool crossfadeHint = false; // the one moved clip would partly overlap and crossfade
    bool overlaps = false;
};

juce::String moveDragLabel (const PositionFormat& format, const MoveLabel& move);

/** "LOOP " + start + " – " + end + "  (" + seconds + " s)". */
juce::String loopDragLabel (const PositionFormat& format, juce::int64 start, juce::int64 end);

juce::String crossfadeDragLabel (const PositionFormat& format, juce::int64 frameDelta);

/** "START " or "END " + the edge's position and its offset from the press, and the snap taken. */
juce::String trimDragLabel (const PositionFormat& format, bool atStart, juce::int64 previewFrame,
                            juce::int64 edgeFrameAtPress, const juce::String& snapLabel);

juce::String fadeDragLabel (const PositionFormat& format, bool fadeIn, juce::int64 fadeFrames);

/** The stretch as a percentage of the natural length, the new length (in bars too with a tempo), "PITCH KEPT". */
juce::String stretchDragLabel (const PositionFormat& format, const Clip& clip, juce::int64 previewEnd,
                               const juce::String& snapLabel);

/** The drop position, "  NEW TRACK" for lane -1, and the snap taken. */
juce::String dropGhostLabel (const PositionFormat& format, juce::int64 startFrame, int lane,
                             const juce::String& snapLabel);
} // namespace tonekiln::lab
