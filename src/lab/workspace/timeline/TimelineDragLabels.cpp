/*
 * Builds the one-line texts shown during timeline drags from frame numbers that the caller has
 * already worked out. Each function is free of state and takes its project, ruler form and sample
 * rate from a PositionFormat, so a bubble and the ruler agree. Frame counts become seconds or
 * milliseconds in double arithmetic, and an optional snap name is added through one shared helper.
 */
#include "lab/workspace/timeline/TimelineDragLabels.h"

#include "lab/model/TempoGrid.h"
#include "lab/workspace/TimeFormats.h"

namespace tonekiln::lab
{
namespace
{
// Brings its own leading blanks and gives an empty text when there was no snap, so callers can
// append it unconditionally.
juce::String snapPart (const juce::String& snapLabel)
{
    return snapLabel.isNotEmpty() ? "  SNAP " + snapLabel : juce::String();
}
} // namespace

int PositionFormat::sampleRate() const noexcept
{
    return timelineSampleRate (project);
}

juce::String PositionFormat::position (juce::int64 frame) const
{
    return formatPosition (frame, project, barsRuler);
}

juce::String moveDragLabel (const PositionFormat& format, const MoveLabel& move)
{
    juce::String text;
    if (move.duplicate)
        text << "DUPLICATE  ";
    if (move.crossfadeHint)
        text << "CROSSFADE  ";
    // The bracket holds the signed distance from the original start: moving from frame 48000 to
    // 24000 passes -24000.
    text << format.position (move.previewFrame) << "  ("
         << formatOffset (move.previewFrame - move.originalStart, format.sampleRate()) << ")"
         << snapPart (move.snapLabel);
    if (move.movingClips >= 2)
        text << "  " << move.movingClips << " CLIPS";
    // The order of the tests matters: duplicating three overlapping clips reports new tracks, not
    // the crossfades of a plain group move.
    if (move.overlaps)
    {
        if (move.duplicate)
            text << "  OVERLAPS: NEW TRACKS WHERE TAKEN";
        else if (move.movingClips >= 2)
            text << "  OVERLAPS: PARTIAL ONES CROSSFADE";
        else
            text << "  OVERLAPS: RELEASE TO CHOOSE";
    }
    return text;
}

juce::String loopDragLabel (const PositionFormat& format, juce::int64 start, juce::int64 end)
{
    // The cast comes before the division, which would otherwise drop the fraction: 72000 frames at
    // 48000 Hz give "1.500 s".
    const auto seconds = (double) (end - start) / format.sampleRate();
    return "LOOP " + format.position (start) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) +
           format.position (end) + "  (" + juce::String (seconds, 3) + " s)";
}

juce::String crossfadeDragLabel (const PositionFormat& format, juce::int64 frameDelta)
{
    return "MOVE CROSSFADE " + formatOffset (frameDelta, format.sampleRate()) + "  (LENGTH KEPT)";
}

juce::String trimDragLabel (const PositionFormat& format, bool atStart, juce::int64 previewFrame,
                            juce::int64 edgeFrameAtPress, const juce::String& snapLabel)
{
    return (atStart ? "START " : "END ") + format.position (previewFrame) + "  (" +
           formatOffset (previewFrame - edgeFrameAtPress, format.sampleRate()) + ")" + snapPart (snapLabel);
}

juce::String fadeDragLabel (const PositionFormat& format, bool fadeIn, juce::int64 fadeFrames)
{
    // 480 frames at 48000 Hz give 480 * 1000 / 48000, shown as "10.0 ms".
    const auto ms = (double) fadeFrames * 1000.0 / format.sampleRate();
    return (fadeIn ? "FADE IN " : "FADE OUT ") + juce::String (ms, 1) + " ms";
}

juce::String stretchDragLabel (const PositionFormat& format, const Clip& clip, juce::int64 previewEnd,
                               const juce::String& snapLabel)
{
    const auto rate = format.sampleRate();
    const auto length = previewEnd - clip.timelineStartFrame;
    const auto natural = format.project != nullptr ? format.project->naturalLengthOf (clip) : 0;
    // A natural length of 0, as without a project, is raised to 1 so the division stays finite. A
    // clip of natural length 48000 drawn out to 72000 frames reads "150.0%".
    const auto percent = (double) length * 100.0 / (double) (natural < 2 ? 1 : natural);

    auto text = "STRETCH " + juce::String (percent, 1) + "%  " + formatTime (length, rate);
    if (const auto tempo = format.project != nullptr ? format.project->tempoGrid() : std::nullopt)
    {
        const auto wholeNotes =
            wholeNotesAtFrame (*tempo, rate, previewEnd) - wholeNotesAtFrame (*tempo, rate, clip.timelineStartFrame);
        // A bar is numerator / denominator whole notes, and the cast keeps that from being an
        // integer division: in 3/4, 1.5 whole notes / 0.75 gives "2.00 BARS".
        const auto bars = wholeNotes / ((double) tempo->numerator / tempo->denominator);
        text << "  " << juce::String (bars, 2) << " BARS";
    }
    return text + snapPart (snapLabel) + "  PITCH KEPT";
}

juce::String dropGhostLabel (const PositionFormat& format, juce::int64 startFrame, int lane,
                             const juce::String& snapLabel)
{
    return format.position (startFrame) + (lane == -1 ? "  NEW TRACK" : "") + snapPart (snapLabel);
}
} // namespace tonekiln::lab
