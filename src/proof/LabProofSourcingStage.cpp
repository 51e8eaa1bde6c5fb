// The LAB proof script's first stage: where the inserted sounds landed, then one pitch/time change
// applied, rendered, reopened without its cache and reverted.
#include "base/Sha256OfFile.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
/** The first clip of the first track holding exactly one clip (single) or more than one. */
const lab::Clip* firstClipOfTrackWith (const lab::Project& project, bool single)
{
    // With single true a track needs exactly one clip, with single false two or more. For tracks
    // holding 0, 3 and 1 clips, true picks the third track and false the second. An empty track
    // fails both tests, so front() is not called on it.
    for (const auto& track : project.tracks)
        if (single ? track.clips.size() == 1 : track.clips.size() > 1)
            return &track.clips.front();
    // Both callers in this stage test for null: one skips its check, the other skips the rest of
    // the stage.
    return nullptr;
}

// The same request goes to both the multi-clip and the single-clip trial. The ratio must differ
// from 1, because the later check requires the clip's length to change.
lab::PitchTimeSettings proofPitchTimeRequest()
{
    lab::PitchTimeSettings settings;
    settings.pitchSemitones = 5.0;
    settings.timeRatio = 1.25;
    return settings;
}

void hideReviewShelf (lab::LabWorkspace& workspace)
{
    if (workspace.isReviewShelfShown())
        workspace.getReviewShelf().onDismiss();
}
} // namespace

// Inserts nothing itself: it reads what earlier steps left in the project and in the runner state
// (tracks "B" and "Atmospheric texture", the recorded drop frame) and judges it. Run before those
// steps, its first three checks fail.
void runSourcingStage (ProofHost& host, ProofChecks& checks)
{
    // Every text here is repeated at its check call below, so rewording a check means changing
    // both places.
    const PlannedChecks planned (
        checks, {"ADD AS TRACK: new track at the playhead captured at Generate, candidate provenance, not kept",
                 "a candidate dragged onto a track lands at the drop frame",
                 "the retrieved Library sound is inserted after download", "inserted clips play and bounce"});
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    const auto& state = host.runners().lab;

    // Starts false so that a missing track, an empty track or an unknown asset ends as a failed
    // check instead of a null access.
    auto candidateTrack = false;
    if (const auto* track = lastTrackNamed (project, "B"); track != nullptr && !track->clips.empty())
        if (const auto* asset = project.findAsset (track->clips.front().assetSha256))
        {
            // An absent "kept" property comes back as a void var, which also converts to false.
            // The isBool() test in the condition makes an explicit false the one accepted value,
            // so missing provenance does not pass as "not kept".
            const auto kept = asset->provenanceExtras.getProperty ("kept", {});
            candidateTrack = track->clips.front().timelineStartFrame == 132300 && asset->kind == "tonekiln-artifact" &&
                             kept.isBool() && !(bool) kept;
        }
    checks.check (candidateTrack,
                  "ADD AS TRACK: new track at the playhead captured at Generate, candidate provenance, not kept");

    auto dropped = false;
    // Start frame and source name must match on the same clip. The flag is set and not cleared
    // again, so one match among many clips is enough.
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            if (const auto* asset = project.findAsset (clip.assetSha256);
                asset != nullptr && clip.timelineStartFrame == state.candidateDropFrame && asset->sourceName == "D")
                dropped = true;
    checks.check (dropped, "a candidate dragged onto a track lands at the drop frame");
    checks.check (lastTrackNamed (project, "Atmospheric texture") != nullptr,
                  "the retrieved Library sound is inserted after download");

    // The id list is copied out of the snapshot, so it can still be read after the temporary
    // result is gone.
    const auto missing = lab::buildDryMixSnapshot (project, workspace.getDecodedMedia())->missingClipIds;
    // The bounce runs when no clip lacks media. Both branches report under the same check text, so
    // the check gets one result either way, and a failure here names the clip ids.
    if (missing.isEmpty())
    {
        const auto render = renderProof (host, "after-sourcing.wav");
        checks.check (render.ok, "inserted clips play and bounce", renderErrors ({&render}));
    }
    else
        checks.check (false, "inserted clips play and bounce", "media missing for " + missing.joinIntoString (", "));

    // The size is set before the zoom, so the zoom is worked out for the layout that the picture
    // shows.
    host.layOutAt (1920, 1080);
    workspace.getTimeline().zoomToFit();
    writeComponentPng (host.workbench(), state.labFolder.getChildFile ("lab-after-sourcing-1920x1080.png"));
}

// Two trials. The first applies the request to a clip on a crowded track and takes it back. The
// second applies it to a clip alone on its track, bounces, saves, deletes the processed cache,
// reopens, bounces again and reverts. Values needed for comparison are taken before the step that
// changes them, and clips are found again by id after each such step.
void runPitchTimeStage (ProofHost& host, ProofChecks& checks)
{
    const juce::String stretchIntoNext ("a stretch into the next clip crossfades (X1) or, if it would cover it, is "
                                        "refused with nothing changed");
    const PlannedChecks planned (checks, {stretchIntoNext, "a single-clip track exists for the pitch/time check",
                                          "PITCH / TIME applies: exact processed length, source unchanged",
                                          "bounce renders the processed clip", "a project with pitch/time reopens",
                                          "deleted renders regenerate byte-identically on reopen; bounce identical",
                                          "revert restores the original length"});
    auto& workspace = *host.labWorkspace();
    const auto request = proofPitchTimeRequest();

    if (const auto* m = firstClipOfTrackWith (workspace.getProject(), false))
    {
        // Id and length are copied now because m points into the project that the next call edits.
        const auto clipId = m->clipId;
        const auto duration = m->timelineDurationFrames;
        const auto applied = workspace.applyPitchTimeNow (clipId, request);
        const auto* after = workspace.getProject().findClip (clipId);
        juce::String error;
        // Either outcome can pass. If applied, the project must still validate; if refused, the
        // clip must keep its old length and carry no pitch/time settings, so a half-made change
        // fails.
        checks.check (applied ? workspace.getProject().validate (error)
                              : after != nullptr && after->timelineDurationFrames == duration &&
                                    !lab::pitchTimeSettingsOf (*after).has_value(),
                      stretchIntoNext, error);
        // Undo belongs to the applied case alone: after a refusal it would take back some earlier
        // edit.
        if (applied)
            workspace.undo();
    }
    else
        checks.skip (stretchIntoNext, "no track holds more than one clip");

    const auto* a = firstClipOfTrackWith (workspace.getProject(), true);
    checks.check (a != nullptr, "a single-clip track exists for the pitch/time check");
    if (a == nullptr)
    {
        checks.skipRest ("no track holds exactly one clip");
        return;
    }

    // A full copy, not a pointer: its length, source start and asset hash are the reference for
    // the checks after apply and after revert.
    const auto copy = *a;
    // Stays an empty File when the asset is unknown; existsAsFile() is then false and the apply
    // check fails.
    juce::File assetFile;
    if (const auto* asset = workspace.getProject().findAsset (copy.assetSha256))
        assetFile = workspace.getProjectFolder().getChildFile (asset->path);
    hideReviewShelf (workspace);
    workspace.selectClip (copy.clipId);
    workspace.showClipPanel (true);
    const auto applied = workspace.applyPitchTimeNow (copy.clipId, request);

    const auto& project = workspace.getProject();
    const auto* clip = project.findClip (copy.clipId);
    const auto settings = clip != nullptr ? lab::pitchTimeSettingsOf (*clip) : std::nullopt;
    // settings can hold a value only if the clip was found, so testing it first guards the clip
    // accesses after it. The length must match the processed length and also differ from the old
    // one, and the source file is hashed again from disk to show that it was not rewritten.
    checks.check (
        applied && settings.has_value() && clip->timelineDurationFrames == project.processedLength (*clip, *settings) &&
            clip->timelineDurationFrames != copy.timelineDurationFrames && clip->sourceInFrame == copy.sourceInFrame &&
            assetFile.existsAsFile() && sha256OfFile (assetFile) == copy.assetSha256,
        "PITCH / TIME applies: exact processed length, source unchanged");

    // Kept as the reference for the bounce made after reopening.
    const auto before = renderProof (host, "pt-before.wav");
    checks.check (before.ok && before.frames == project.endFrame(), "bounce renders the processed clip",
                  renderErrors ({&before}));

    host.layOutAt (1920, 1080);
    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "lab-pitch-time", false, false);

    if (applied && settings.has_value())
    {
        // Saving comes before the cache is deleted and the project replaced, so the folder on disk
        // holds the settings to reopen. Folder and hash are also read now, while this project is
        // still the open one.
        workspace.saveProject();
        const auto folder = workspace.getProjectFolder();
        const auto processedSha = settings->processedSha256;
        // Without this the reopened project could pick up the old processed files, and the check
        // would say nothing about regenerating them.
        folder.getChildFile ("cache").getChildFile ("pt").deleteRecursively();
        workspace.newProject ("Other");
        checks.check (workspace.openProjectAndVerifyMedia (folder), "a project with pitch/time reopens");

        const auto* reopened = workspace.getProject().findClip (copy.clipId);
        const auto reopenedSettings = reopened != nullptr ? lab::pitchTimeSettingsOf (*reopened) : std::nullopt;
        const auto after = renderProof (host, "pt-after.wav");
        // The stored hash must be unchanged and the two bounces must match, which covers both the
        // processed clip and the mix built from it.
        checks.check (reopenedSettings.has_value() && reopenedSettings->processedSha256 == processedSha &&
                          sameRender (before, after),
                      "deleted renders regenerate byte-identically on reopen; bounce identical",
                      renderErrors ({&before, &after}));

        // The revert call takes no clip id, so the clip is selected again after the reopen.
        workspace.selectClip (copy.clipId);
        workspace.revertPitchTime();
        const auto* reverted = workspace.getProject().findClip (copy.clipId);
        checks.check (reverted != nullptr && !lab::pitchTimeSettingsOf (*reverted).has_value() &&
                          reverted->timelineDurationFrames == copy.timelineDurationFrames,
                      "revert restores the original length");
    }
    else
        checks.skipRest ("the pitch/time apply did not succeed");
    // Reached from both branches; the early return above leaves before the panel is opened.
    workspace.showClipPanel (false);
}
} // namespace tonekiln
