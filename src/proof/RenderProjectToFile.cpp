/*
 * Builds the mix snapshot and runs the bounce from the same prepared project, so both describe one
 * state of the workspace.
 */
#include "proof/RenderProjectToFile.h"

#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/LabWorkspace.h"

namespace tonekiln
{
lab::BounceResult renderProjectToFile (const lab::LabWorkspace& workspace, const juce::File& target)
{
    const auto project = workspace.projectForRender();
    const auto snapshot = lab::buildRenderMixSnapshot (project, workspace.getDecodedMedia());
    return lab::bounceProject (project, *snapshot, target, nullptr);
}
} // namespace tonekiln
