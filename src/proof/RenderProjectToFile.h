#pragma once

// The synchronous render of the open LAB project that the self-check runners compare and keep.

#include "lab/engine/BounceResult.h"

namespace tonekiln
{
namespace lab
{
class LabWorkspace;
}

/** Renders the project as prepared for rendering, with the workspace's decoded media and a private
    effect registry, to the target on the calling thread. The render's provenance record is written
    beside it; an existing file is never replaced. */
lab::BounceResult renderProjectToFile (const lab::LabWorkspace& workspace, const juce::File& target);
} // namespace tonekiln
