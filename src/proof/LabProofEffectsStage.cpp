// The LAB proof script's effect checks: the inspector, ADD EFFECT, a RAMPART insert in a window of
// its own, its parameter edits and their undo, and effects in the bounce.
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
const lab::EffectInstance* firstInsertOf (const lab::Project& project, const juce::String& trackId)
{
    for (const auto& track : project.tracks)
        if (track.trackId == trackId && !track.inserts.empty())
            return &track.inserts.front();
    return nullptr;
}

} // namespace

void runEffectsStage (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& callbacks = workspace.getChannelCallbacks();

    workspace.closeChannelSettings();
    workspace.setMixerVisible (false);
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();

    checks.check (project.tracks.size() >= 2 && !project.hasChannelProcessing(),
                  "G2: the proof project has tracks and no effects yet");
    if (project.tracks.size() < 2)
        return;

    const auto a = project.tracks[0].trackId;
    const auto r0 = renderProofSha (host, "g2-plain.wav");
    const auto g0 = projectGraph (project);
    workspace.selectTrack (a);
    host.refresh();

    workspace.handleKey (plainProofKey ('I'));
    host.layOutAt (1920, 1080);
    checks.check (workspace.getInspector().isVisible() && workspace.getInspector().getWidth() > 150,
                  "G2: I shows the Channel Inspector beside the timeline");

    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "g2-edit-inspector", false, false);
    callbacks.openEffectBrowser (a);
    checks.check (workspace.getEffectBrowser().isVisible(), "G2: ADD EFFECT opens for the track");
    proofSnapshot (host, "g2-add-effect", false, false);

    workspace.pickFromFxBrowser ("rampart");
    const auto* rampart = firstInsertOf (project, a);
    const auto insertId = rampart != nullptr ? rampart->instanceId : juce::String();
    auto* window = workspace.findEffectWindow (insertId);
    checks.check (rampart != nullptr && rampart->kind == "rampart" && window != nullptr && window->isOnDesktop() &&
                      window->isVisible() && window->getEditor().insertId() == insertId &&
                      !workspace.getEffectBrowser().isVisible(),
                  "G2: choosing RAMPART appends it to the track and opens its editor in a window of its own");

    if (window != nullptr)
    {
        window->setBounds (window->getBounds().translated (31, 17));
        const auto moved = window->getBounds();
        workspace.closeEffectWindow (insertId);
        checks.check (workspace.findEffectWindow (insertId) == nullptr ||
                          !workspace.findEffectWindow (insertId)->isVisible(),
                      "G2: closing an effect window closes it");
        workspace.openEffectWindow (insertId);
        const auto* reopened = workspace.findEffectWindow (insertId);
        checks.check (reopened != nullptr && reopened->isVisible() && reopened->getBounds() == moved,
                      "G2: the effect window reopens where it was moved to");
    }

    callbacks.effectParameterChanged (insertId, "mode", 2.0, true);
    callbacks.effectParameterChanged (insertId, "thresholdDb", -24.0, true);
    const auto& inserts = project.tracks[0].inserts;
    checks.check (inserts.size() == 1 && inserts.front().parameterValue ("mode") == 2.0f &&
                      inserts.front().parameterValue ("thresholdDb") == -24.0f,
                  "G2: RAMPART mode and threshold edits land in the project");
    for (int i = 0; i < 3; ++i)
        workspace.undo();
    checks.check (projectGraph (project) == g0, "G2: undo takes the edits and the insert out again (exact graph)");
    const auto* closed = workspace.findEffectWindow (insertId);
    checks.check (closed == nullptr || !closed->isVisible(), "G2: undoing the insert closes its editor window");
    for (int i = 0; i < 3; ++i)
        workspace.redo();
    const auto* back = firstInsertOf (project, a);
    checks.check (back != nullptr && back->instanceId == insertId && back->parameterValue ("mode") == 2.0f,
                  "G2: redo brings the same insert back");

    workspace.closeEffectWindow (insertId);
    const auto fx = renderProof (host, "g2-fx.wav");
    const auto provenance = juce::JSON::parse (fx.provenance);
    checks.check (fx.ok && fx.sha256 != r0 &&
                      provenance.getProperty ("mix", {}).getProperty ("effectsPath", {}).toString() == "lab-fx-1",
                  "G2: the bounce runs the effects and records them");
    checks.check (renderProofSha (host, "g2-fx-again.wav") == fx.sha256,
                  "G2: a second bounce with effects is identical");

    workspace.undo();
    workspace.undo();
    workspace.undo();
    workspace.handleKey (plainProofKey ('I'));
    host.layOutAt (1920, 1080);
    checks.check (false, "the remaining effects (windows, reorder, channel EQ, save and reopen, removal) checks "
                         "are not built yet");
}
} // namespace tonekiln
