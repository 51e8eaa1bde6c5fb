#pragma once

// The drag description of a listed LAB sound: "lab-artifact:" + the id for engine sounds (Library sounds and
// generation results), "lab-file:" + the full path for local files and renders.

#include "lab/workspace/sources/SourceItem.h"

namespace tonekiln::lab
{
juce::String dragDescriptionForSource (const SourceItem& item);
} // namespace tonekiln::lab
