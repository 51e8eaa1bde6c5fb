// The LAB's pitch/time staging: one render job per request on the job pool, the checks when a result comes
// back, a result becoming the clip's media, APPLY, BYPASS and REVERT, and the background renders after each
// commit. Everything here runs on the message thread except the job body.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/engine/PitchTimeJob.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LinkOrCopyMedia.h"

namespace tonekiln::lab
{
namespace
{
// Renders pitch and time changes of clips and puts the results into the project. A request goes
// from startPitchTimeJob to the job pool, returns through onPitchTimeJobDone, and ends in
// onPitchTimeResult, which the two blocking variants call directly. Pending keys stop duplicate
// renders, while the project epoch, job generation and revision taken at the start decide whether
// an answer still counts. Previews and originals are only staged for listening; an applied or
// background render is stored on the clip, with its decoded audio kept under the hash of the
// processed file.
const char* busyText (int kind)
{
    switch (kind)
    {
        case pitchTimePreview:
            return "Rendering preview...";
        case pitchTimeApply:
            return "Applying pitch/time...";
        default:
            return "Preparing the original for A/B...";
    }
}
} // namespace

// The values "-" and "none" are chosen to match no real state. Even with no clip selected, where
// the id is empty, the next syncPitchTimePanel sees a difference and reloads the panel. Running
// jobs are not stopped here; leaveProject raises the epoch, and that makes their answers void.
void LabWorkspace::resetPitchTime()
{
    pitchTimeClipId = "-";
    pitchTimeSettings = {};
    pitchTimeStatus = {};
    pitchTimeRendering = pitchTimeWarning = false;
    previewRender = originalRender = {};
    previewDecoded.reset();
    previewRequest = originalRequest = {};
    pendingPitchTimeJobs.clear();
    panelSettingsSignature = "none";
}

// Returns without a job when no request can be made, the project folder is unavailable, the clip
// or its asset is gone, or the same work is already pending.
void LabWorkspace::startPitchTimeJob (int kind, const PitchTimeSettings& settings,
                                      std::optional<PitchTimeRequest> request)
{
    // The panel's callers pass no request, so it is built from their settings and the project.
    // Background renders bring their own, and the settings argument is then unused.
    if (!request.has_value())
        request = pitchTimeRequestFor (project, settings);
    if (!request.has_value() || !ensureProjectFolder())
        return;
    const auto* clip = project.findClip (request->clipId);
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    if (asset == nullptr)
        return;

    // A request for the original carries the panel's settings in its key although it renders with
    // neutral ones. Without the suffix, a pending preview of the same settings would block it.
    const auto key = pitchTimeJobKey (*request) + (kind == pitchTimeOriginal ? ":source" : "");
    if (!pendingPitchTimeJobs.insert (key).second)
        return;

    // Background renders leave the panel's busy state and text alone, since their clip need not be
    // the one shown.
    if (kind != pitchTimeBackground)
    {
        pitchTimeRendering = true;
        pitchTimeWarning = false;
        pitchTimeStatus = busyText (kind);
        updatePitchTimeControls();
    }

    PitchTimeJobInput input{projectFolder,
                            project.projectSampleRate,
                            *asset,
                            request->sourceInFrame,
                            request->sourceOutFrame,
                            kind == pitchTimeOriginal ? PitchTimeSettings{} : request->settings,
                            pitchTimeCancel};
    // The epoch, generation and revision are captured by value at the start, so the answer can be
    // compared with the state at its return. The final true hands the job to the pool, which
    // deletes it when it has finished.
    jobPool.addJob (new PitchTimeJob (std::move (input),
                                      [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch,
                                       generation = jobGeneration, revision = project.revision, kind, key,
                                       request = *request] (const PitchTimeJobOutcome& outcome)
                                      {
                                          // Another epoch means the project was left in the
                                          // meantime. resetPitchTime has already emptied the
                                          // pending set then, so there is no key to remove.
                                          if (safe == nullptr || safe->projectEpoch != epoch)
                                              return;
                                          safe->onPitchTimeJobDone (kind, key, request, generation, revision,
                                                                    *outcome.render, *outcome.decoded);
                                      }),
                    true);
}

void LabWorkspace::onPitchTimeJobDone (int kind, const juce::String& key, const PitchTimeRequest& request,
                                       juce::int64 generation, juce::int64 revision, const PitchTimeRender& render,
                                       const DecodeResult& decoded)
{
    // The key is released before any check, because a discarded answer must not block the next
    // request for the same work.
    pendingPitchTimeJobs.erase (key);
    // A preview, apply or original started at revision 7 is dropped if it returns at revision 8.
    // Background results go on, because onPitchTimeResult compares them with the clip itself.
    if (kind != pitchTimeBackground && (generation != jobGeneration || revision != project.revision))
    {
        pitchTimeRendering = false;
        clearBusyText (kind);
        updatePitchTimeControls();
        return;
    }
    onPitchTimeResult (kind, request, render, decoded);
}

// Takes the render by value because its file path is redirected to the project's cache below.
// Failures and outdated clips are sorted out first, then the file is stored, and only then do the
// kinds part ways.
void LabWorkspace::onPitchTimeResult (int kind, const PitchTimeRequest& request, PitchTimeRender render,
                                      const DecodeResult& decoded)
{
    if (kind != pitchTimeBackground)
        pitchTimeRendering = false;

    if (!render.ok || decoded.status != DecodeResult::success || decoded.asset == nullptr)
    {
        const auto message = !render.ok ? render.message : decoded.message;
        pitchTimeStatus = "Pitch/time failed: " + message + ". Nothing was changed.";
        pitchTimeWarning = true;
        // The failing clip may not be the selected one, so a background failure is also reported
        // on the status line.
        if (kind == pitchTimeBackground)
            setStatus (pitchTimeStatus, true);
        updatePitchTimeControls();
        return;
    }

    const auto* clip = project.findClip (request.clipId);
    // The render covers one asset from one in point to one out point. If the clip was trimmed or
    // given other audio since, the result no longer fits it.
    if (clip == nullptr || clip->assetSha256 != request.assetSha256 || clip->sourceInFrame != request.sourceInFrame ||
        clip->sourceOutFrame != request.sourceOutFrame)
        return;
    const auto stored = pitchTimeSettingsOf (*clip);
    // A background result counts only while the clip still has active pitch/time with the same
    // processing. Settings changed or switched off during the render make it obsolete.
    if (kind == pitchTimeBackground &&
        !(stored.has_value() && clipHasActivePitchTime (*clip) && samePitchTimeProcessing (*stored, request.settings)))
        return;

    const auto target = pitchTimeCacheFile (projectFolder, render.cacheKey);
    if (!linkOrCopyMedia (render.file, target, render.processedSha256))
    {
        pitchTimeStatus = "Pitch/time cache could not be committed safely.";
        pitchTimeWarning = true;
        updatePitchTimeControls();
        return;
    }
    // From here on the render refers to the cached file, so auditions and a later APPLY of a kept
    // preview use the project's copy.
    render.file = target;

    if (kind == pitchTimeOriginal)
    {
        clearBusyText (kind);
        originalRender = render;
        originalRequest = request;
        auditionPitchTimeSide (false);
        updatePitchTimeControls();
        return;
    }
    if (kind == pitchTimePreview)
    {
        previewRender = render;
        previewRequest = request;
        // The decoded audio is kept beside the render and its request; applyPanelPitchTime needs
        // all three to apply this preview without a new job.
        previewDecoded = decoded.asset;
        setPitchTimeResultStatus (render, "Preview");
        auditionPitchTimeSide (true);
        updatePitchTimeControls();
        return;
    }

    PitchTimeSettings result;
    // A background result is built on what the clip stores now, not on the copy queued with the
    // job. The processor id below is kept too, so a new render does not give the clip a new one.
    withPitchTimeResult (result, PitchTimeSettings (kind == pitchTimeBackground ? *stored : request.settings), render);
    if (stored.has_value())
        result.processorId = stored->processorId;
    // The media is registered before the project refers to it, so the mix snapshots pushed below
    // already find the audio for the new hash.
    mediaStatus[render.processedSha256] = DecodeResult::success;
    decodedMedia[render.processedSha256] = decoded.asset;

    // The rebuilt file equals the saved one, so only its decoded audio was missing. The project
    // stays as it is and is not marked dirty.
    if (kind == pitchTimeBackground && stored->processedSha256 == render.processedSha256)
    {
        pushMixSnapshot();
        updateControls();
        return;
    }

    const auto rebuilt = stored.has_value() && stored->processedSha256.isNotEmpty();
    juce::String error;
    if (!project.setClipPitchTime (request.clipId, result, error))
    {
        pitchTimeStatus = error;
        pitchTimeWarning = true;
        updatePitchTimeControls();
        return;
    }

    // Only APPLY goes through commitEdit. A background result marks the project dirty and
    // refreshes the mix and controls directly.
    if (kind == pitchTimeApply)
    {
        pitchTimeSettings = result;
        previewRender = render;
        previewRequest = request;
        previewDecoded = decoded.asset;
        setPitchTimeResultStatus (render, "Applied");
        commitEdit (true);
        return;
    }

    if (rebuilt)
        setStatus ("A pitch/time render was rebuilt and differs from the saved one; the clip now uses the new render.",
                   true);
    projectDirty = true;
    pushMixSnapshot();
    updateControls();
}

// Clears only its own busy message, so a status written in the meantime survives.
void LabWorkspace::clearBusyText (int kind)
{
    if (pitchTimeStatus == busyText (kind))
        pitchTimeStatus = {};
}

void LabWorkspace::setPitchTimeResultStatus (const PitchTimeRender& render, const juce::String& label)
{
    // A peak above 1.0 is beyond full scale: 1.02 gives a warning, 1.0 does not. The render is
    // used in both cases.
    pitchTimeWarning = render.peak > 1.0f;
    pitchTimeStatus = pitchTimeResultText (render, label, project.projectSampleRate);
}

void LabWorkspace::applyPanelPitchTime()
{
    const auto* clip = selectedClip();
    if (clip == nullptr)
        return;
    // The id is copied because the clip pointer leads into the project, which the calls below
    // change.
    const auto clipId = clip->clipId;

    // Neutral settings need no render. They remove the stored processing if there is any, and
    // otherwise do nothing.
    if (isIdentityPitchTime (pitchTimeSettings))
    {
        juce::String error;
        if (pitchTimeSettingsOf (*clip).has_value() && project.clearClipProcessors (clipId, error))
        {
            pitchTimeStatus = "Neutral settings: pitch/time removed.";
            commitEdit (true);
        }
        return;
    }

    const auto request = pitchTimeRequestFor (project, pitchTimeSettings);
    if (!request.has_value())
        return;
    // The preview's media was decoded by its job, so applying it reads no file here.
    if (previewRender.ok && previewDecoded != nullptr && pitchTimeJobKey (*request) == pitchTimeJobKey (previewRequest))
    {
        // The kept preview is wrapped as a successful result, so it passes the same clip checks
        // and storing steps as a fresh render.
        DecodeResult decoded;
        decoded.status = DecodeResult::success;
        decoded.asset = previewDecoded;
        onPitchTimeResult (pitchTimeApply, *request, previewRender, decoded);
        return;
    }
    startPitchTimeJob (pitchTimeApply, pitchTimeSettings);
}

// Works on the clip's stored settings, not on unapplied changes in the panel. Only the flag is
// flipped and the other stored fields are written back unchanged.
void LabWorkspace::togglePitchTimeBypass()
{
    const auto* clip = selectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    if (!stored.has_value())
        return;

    const auto clipId = clip->clipId;
    auto flipped = *stored;
    flipped.bypass = !flipped.bypass;
    juce::String error;
    if (!project.setClipPitchTime (clipId, flipped, error))
    {
        pitchTimeStatus = error;
        pitchTimeWarning = true;
        updatePitchTimeControls();
        return;
    }
    pitchTimeStatus = flipped.bypass ? "Bypassed: the original plays; settings kept." : "Pitch/time on.";
    pitchTimeWarning = false;
    commitEdit (true);
}

void LabWorkspace::revertPitchTime()
{
    const auto* clip = selectedClip();
    if (clip == nullptr)
        return;
    const auto clipId = clip->clipId;
    juce::String error;
    if (!project.clearClipProcessors (clipId, error))
    {
        setStatus (error, true);
        return;
    }
    pitchTimeStatus = "Pitch/time removed; the original clip is back.";
    pitchTimeWarning = false;
    // The panel is reloaded once the processing is gone, so it shows neutral values. Forcing it
    // also drops the staged renders but keeps the status text set above.
    syncPitchTimePanel (true);
    commitEdit (true);
}

void LabWorkspace::queuePitchTimeRenders()
{
    std::vector<PitchTimeRequest> requests;
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
        {
            if (!clipHasActivePitchTime (clip))
                continue;
            const auto stored = *pitchTimeSettingsOf (clip);
            // A clip needs a render if it never had one or if the audio for its hash is not
            // decoded. Repeated calls are harmless, since startPitchTimeJob drops keys that are
            // still pending.
            if (stored.processedSha256.isEmpty() || decodedMedia.count (stored.processedSha256) == 0)
                requests.push_back ({clip.clipId, clip.assetSha256, clip.sourceInFrame, clip.sourceOutFrame, stored});
        }
    for (auto& request : requests)
        startPitchTimeJob (pitchTimeBackground, {}, std::move (request));
}

// The blocking counterpart of queuePitchTimeRenders: it runs each job on the calling thread and
// returns when the results have been handled.
void LabWorkspace::renderPendingPitchTimeNow()
{
    // Requests are collected first because onPitchTimeResult changes clips, which must not happen
    // while the loops hold references to them.
    std::vector<PitchTimeRequest> requests;
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            if (clipHasActivePitchTime (clip))
                if (const auto stored = *pitchTimeSettingsOf (clip);
                    stored.processedSha256.isEmpty() || decodedMedia.count (stored.processedSha256) == 0)
                    requests.push_back (
                        {clip.clipId, clip.assetSha256, clip.sourceInFrame, clip.sourceOutFrame, stored});

    for (const auto& request : requests)
    {
        if (!ensureProjectFolder())
            return;
        const auto* asset = project.findAsset (request.assetSha256);
        if (asset == nullptr)
            continue;
        const auto outcome = runPitchTimeJob ({projectFolder, project.projectSampleRate, *asset, request.sourceInFrame,
                                               request.sourceOutFrame, request.settings, pitchTimeCancel});
        onPitchTimeResult (pitchTimeBackground, request, *outcome.render, *outcome.decoded);
    }
}

// Renders, decodes and applies on the calling thread. True means the clip now has active
// pitch/time and its audio is loaded; a render or decode failure is reported by onPitchTimeResult
// and normally leaves the project unchanged.
bool LabWorkspace::applyPitchTimeNow (const juce::String& clipId, const PitchTimeSettings& settings)
{
    if (!ensureProjectFolder())
        return false;
    const auto* clip = project.findClip (clipId);
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    if (asset == nullptr)
        return false;

    PitchTimeRequest request{clipId, asset->sha256, clip->sourceInFrame, clip->sourceOutFrame, settings};
    // Bypass is cleared because the return value requires active processing on the clip.
    request.settings.bypass = false;
    const auto rate = project.projectSampleRate;
    const auto render = renderPitchTime (projectFolder, *asset, request.sourceInFrame, request.sourceOutFrame, rate,
                                         request.settings, pitchTimeCancel.get(), {});
    DecodeResult decoded;
    // After a failed render there is nothing to decode. The empty result can be passed on, because
    // onPitchTimeResult looks at the render first and takes its message.
    if (render.ok)
    {
        PitchTimeSettings completed;
        withPitchTimeResult (completed, PitchTimeSettings (request.settings), render);
        decoded = decodeProjectAsset (projectFolder, pitchTimeAsset (completed, rate), rate);
    }
    onPitchTimeResult (pitchTimeApply, request, render, decoded);

    // The clip is looked up again, since applying the result may have changed the project's data
    // behind the earlier pointer.
    const auto* applied = project.findClip (clipId);
    return applied != nullptr && clipHasActivePitchTime (*applied) && isClipMediaLoaded (*applied);
}

bool LabWorkspace::isClipMediaLoaded (const Clip& clip) const
{
    return decodedMedia.count (clipAudioSha256 (clip)) > 0;
}
} // namespace tonekiln::lab
