#pragma once

// What the status line says when an edit made a new crossfade: its length and curve, and how to change them.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The crossfades of all tracks together. */
int crossfadeCountOf (const Project& project);

/** The report of the last crossfade longer than 0 frames, tracks in order and each track's crossfades by start:
    its length in milliseconds (at most six significant digits) and the outgoing clip's curve with "-" shown as a
    blank. Empty when the project has none. */
juce::String crossfadeReportText (const Project& project);
} // namespace tonekiln::lab
