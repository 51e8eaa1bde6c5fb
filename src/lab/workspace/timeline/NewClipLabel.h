#pragma once

// The name a sound gets when it is placed as a new clip (and as the name of the track made for it).

#include "lab/model/Project.h"
#include "lab/workspace/sources/SourceItem.h"

namespace tonekiln::lab
{
/** The item's label; for a render without one "Bounce r" and the revision its provenance names; else the file's
    name without its extension, each "_" and "-" shown as a blank. */
juce::String newClipLabel (const SourceItem& item, const Asset& asset);
} // namespace tonekiln::lab
