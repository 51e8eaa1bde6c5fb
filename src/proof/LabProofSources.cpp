// The LAB proof's third stage: where the ghost-guided drop landed and what the inserted Library
// sounds carry, then the ADD SOUND panel's tabs.
#include "lab/workspace/LabWorkspace.h"
#include "proof/FailLabProof.h"
#include "proof/LabProof.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
namespace
{
const lab::Track* lastTrackNamed (const lab::Project& project, const juce::String& name)
{
    const lab::Track* found = nullptr;
    for (const auto& track : project.tracks)
        if (track.name == name)
            found = &track;
    return found;
}
} // namespace

void checkLabProofInsertedSources (ProofHost& host)
{
    auto& state = host.runners().lab;
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    LabProofChecks checks (host);

    auto landed = project.tracks.size() == 5 && project.tracks.front().clips.size() == 2;
    if (landed)
        for (const auto& clip : project.tracks.front().clips)
            landed = landed && (clip.timelineStartFrame == 0 || clip.timelineStartFrame == state.dropGhost.startFrame);
    checks.check (landed, "the drop lands exactly where the ghost showed it");

    auto keepsId = false;
    if (const auto* air = lastTrackNamed (project, "Air From Library"); air != nullptr && !air->clips.empty())
        if (const auto* asset = project.findAsset (air->clips.front().assetSha256))
            keepsId = workspace.getProjectFolder().getChildFile (asset->path).existsAsFile() &&
                      asset->kind == "tonekiln-artifact" && asset->artifactId == state.dropGhost.artifactId &&
                      asset->provenanceExtras.getProperty ("kept", false).isBool() &&
                      (bool) asset->provenanceExtras.getProperty ("kept", false);
    checks.check (keepsId, "a Library sound is copied into the project and keeps its Library artifact ID");
    checks.check (lastTrackNamed (project, "Texture From Library") != nullptr,
                  "the retrieved Library sound is inserted once it arrives");

    workspace.getTimeline().zoomToFit();
    writeComponentPng (host.workbench(), state.labFolder.getChildFile ("lab-inserted-sources-1920x1080.png"));
    checks.store (3);
    runAddSoundProof (host);
}

void runAddSoundProof (ProofHost& host)
{
    // CREATE, LIBRARY, RENDERS and FILES are checked on the LAB's ADD SOUND panel and REVIEW shelf.
    const auto& state = host.runners().lab;
    juce::String message ("The LAB has no ADD SOUND panel to check CREATE, LIBRARY, RENDERS and FILES on.");
    message << " " << state.checkCount << " checks ran before, "
            << (state.failures.isEmpty() ? juce::String ("all passed")
                                         : "failed: " + state.failures.joinIntoString ("; "));
    failLabProof (host, message);
}

void startLabProofScript (ProofHost& host)
{
    failLabProof (host, "The LAB proof script is not part of this build.");
}
} // namespace tonekiln
