#pragma once

// The lineage of a LAB render: which source sounds of which project revision it was made from, where
// they sit and how they were processed. Kept in the render's provenance record and passed unchanged
// to the Library when a render is bounced there.

#include <juce_core/juce_core.h>

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** {"kind": "lab_bounce", "projectId", "projectRevision", "sources": one object per clip of an audible
    track whose asset the project holds, tracks in project order, clips in track order}. */
juce::var lineageJson (const Project& project);
} // namespace tonekiln::lab
