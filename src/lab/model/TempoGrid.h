#pragma once

// The musical grid of a project with a tempo: conversions between frames and whole notes, snapping,
// and the bars.beats.ticks read-out. A whole note lasts 240 / bpm seconds; 1/1920 of a whole note
// (480 ticks per quarter note) is the finest musical position.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
struct TempoGrid
{
    double bpm = 120.0;  // quarter notes per minute, above 0
    int numerator = 4;   // beats per bar
    int denominator = 4; // note value of one beat

    bool operator== (const TempoGrid&) const = default;
};

/** Grid positions per whole note. */
inline constexpr int gridStepsPerWholeNote = 1920;

double framesToWholeNotes (const TempoGrid& grid, int sampleRate, juce::int64 frame);

/** The whole notes at the frame, exact for frames that lie on a 1/1920 position. */
double wholeNotesAtFrame (const TempoGrid& grid, int sampleRate, juce::int64 frame);

/** The frame of a musical position, halves rounded upwards; saturates far beyond any project length. */
juce::int64 framesForWholeNotes (const TempoGrid& grid, int sampleRate, double wholeNotes);

/** The nearest grid line of the step (in whole notes) at or after 0; a tie goes to the earlier line. A step
    that is not above 0 leaves the frame as it is. */
juce::int64 snapFrameToGrid (const TempoGrid& grid, int sampleRate, juce::int64 frame, double step);

/** "bar.beat.ticks", from "1.1.000" at the start. */
juce::String formatBarsBeatsTicks (const TempoGrid& grid, int sampleRate, juce::int64 frame);

/** The tempo at which the clip's source range spans that many whole notes; 0 without its asset. */
double sourceBpmForWholeNotes (const Project& project, const Clip& clip, double wholeNotes);

/** A clip source's length in whole notes at its own tempo, moved onto the 1/1920 grid when within 1e-7 of it. */
double sourceWholeNotes (const Project& project, const Clip& clip, double sourceBpm);
} // namespace tonekiln::lab
