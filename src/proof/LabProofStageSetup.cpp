// What the LAB proof script's stages share to begin: the LAB in its known view, the WAV inputs and the
// two-WAV check projects of the later stages.
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
void prepareLabStage (ProofHost& host)
{
    auto& workspace = *host.labWorkspace();
    workspace.closeChannelSettings();
    workspace.setMixerVisible (false);
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
    host.layOutAt (1920, 1080);
}

juce::Array<juce::File> proofWavInputs (ProofHost& host)
{
    return host.runners().lab.labFolder.getChildFile ("inputs").findChildFiles (juce::File::findFiles, false, "*.wav");
}

bool startTwoWavProject (ProofHost& host, const juce::String& title)
{
    auto& workspace = *host.labWorkspace();
    const auto wavs = proofWavInputs (host);
    workspace.newProject (title);
    if (wavs.size() < 2)
        return false;
    juce::String error;
    const auto first = workspace.addFileAsClip (wavs[0], "First", 0, error, {});
    const auto second = workspace.addFileAsClip (wavs[1], "Second", 22050, error, {});
    return first && second;
}
} // namespace tonekiln
