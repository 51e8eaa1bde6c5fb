#pragma once

// The provenance an asset gets when a sound is added to a project: a Library sound or a generation
// result names its artifact, and a render of this very project (its record beside it and its hash
// matching) names the project revision it came from.

#include <juce_core/juce_core.h>

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** The kinds of addable sound, as the source list numbers them. */
enum AssetSourceKind
{
    sourceLocalFile = 0,
    sourceLibrarySound = 1,
    sourceProjectRender = 2,
    sourceGenerationResult = 3
};

/** Fills the asset's provenance from the sound it was added from (kind, artifact id, label and local
    file of that sound). A file that is not a recorded render of this project leaves the asset as it was. */
void setAssetProvenance (Asset& asset, int sourceKind, const juce::String& sourceId, const juce::String& sourceLabel,
                         const juce::File& sourceFile, const juce::File& projectFolder);
} // namespace tonekiln::lab
