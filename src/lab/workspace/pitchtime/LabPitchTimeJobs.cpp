// The PITCH / TIME panel's renders: one job per request on the workspace's job pool, the checks when a result
// comes back, a result becoming the clip's media, APPLY, BYPASS and REVERT, and the background renders after
// each commit. Everything here runs on the message thread except the job body.
#include "lab/workspace/pitchtime/LabPitchTimePanel.h"

#include "lab/engine/PitchTimeCacheKey.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LinkOrCopyMedia.h"

namespace tonekiln::lab
{
namespace
{
// The text also serves as a marker: clearBusyText compares the status with it, so both must get it
// from here. Background jobs show no busy text, which leaves the default case to the original's
// render.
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

// Returns the panel to its state without a clip. The pending keys must go too, since a leftover
// key would make startJob turn away the same request later.
void LabPitchTimePanel::reset()
{
    clipId = "-";
    settings = {};
    status = {};
    rendering = warning = false;
    previewRender = originalRender = {};
    previewDecoded.reset();
    previewRequest = originalRequest = {};
    pendingJobs.clear();
    settingsSignature = "none";
}

// Queues one render, or returns without a message when there is no request, folder, clip or asset.
// Background renders bring their own request because they may concern a clip other than the one in
// the panel; otherwise the request is made from the given settings.
void LabPitchTimePanel::startJob (int kind, const PitchTimeSettings& requested, std::optional<PitchTimeRequest> request)
{
    auto& project = host.pitchTimeProject();
    if (!request.has_value())
        request = pitchTimeRequestFor (project, requested);
    if (!request.has_value())
        return;
    const auto folder = host.pitchTimeFolder();
    if (folder == juce::File())
        return;
    const auto* clip = project.findClip (request->clipId);
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    if (asset == nullptr)
        return;

    // The suffix keeps an original's render apart from a processed render of the same request, so
    // that neither is dropped as a duplicate of the other. The insert fails when the key is
    // already pending.
    const auto key = pitchTimeJobKey (*request) + (kind == pitchTimeOriginal ? ":source" : "");
    if (!pendingJobs.insert (key).second)
        return;

    if (kind != pitchTimeBackground)
    {
        rendering = true;
        warning = false;
        status = busyText (kind);
        updateControls();
    }

    // The original is rendered over the same source range but with default settings, which gives
    // the A/B comparison its unprocessed side.
    PitchTimeJobInput input{folder,
                            project.projectSampleRate,
                            *asset,
                            request->sourceInFrame,
                            request->sourceOutFrame,
                            kind == pitchTimeOriginal ? PitchTimeSettings{} : request->settings,
                            {}};
    // Key and request are captured by value because the completion runs after this method has
    // returned.
    host.queuePitchTimeJob (std::move (input), [this, kind, key, request = *request] (
                                                   const PitchTimeJobOutcome& outcome, bool projectChanged)
                            { onJobDone (kind, key, request, projectChanged, *outcome.render, *outcome.decoded); });
}

// Ends a queued job. The key is erased before anything can return, so the same request can be
// queued again whatever the result. After a project change the panel's own results are dropped,
// while background results go on to onResult, which checks them against the clip.
void LabPitchTimePanel::onJobDone (int kind, const juce::String& key, const PitchTimeRequest& request,
                                   bool projectChanged, const PitchTimeRender& render, const DecodeResult& decoded)
{
    pendingJobs.erase (key);
    if (kind != pitchTimeBackground && projectChanged)
    {
        rendering = false;
        clearBusyText (kind);
        updateControls();
        return;
    }
    onResult (kind, request, render, decoded);
}

// The common end of queued, immediate and reused renders. It checks the result, then the clip,
// then puts the file in the cache, and only after that lets the kind decide what happens. The
// render is taken by value because its file is redirected to the cache below.
void LabPitchTimePanel::onResult (int kind, const PitchTimeRequest& request, PitchTimeRender render,
                                  const DecodeResult& decoded)
{
    auto& project = host.pitchTimeProject();
    if (kind != pitchTimeBackground)
        rendering = false;

    // This runs before any project change, which is what lets the message say that nothing was
    // changed. A failed render's message comes first, as there is then no useful decoding result.
    if (!render.ok || decoded.status != DecodeResult::success || decoded.asset == nullptr)
    {
        const auto message = !render.ok ? render.message : decoded.message;
        status = "Pitch/time failed: " + message + ". Nothing was changed.";
        warning = true;
        if (kind == pitchTimeBackground)
            host.showPitchTimeStatus (status, true);
        updateControls();
        return;
    }

    // The clip may have been removed, trimmed or given other media during the render. A result for
    // frames 0 to 48000 is dropped if the clip now ends at 40000.
    const auto* clip = project.findClip (request.clipId);
    if (clip == nullptr || clip->assetSha256 != request.assetSha256 || clip->sourceInFrame != request.sourceInFrame ||
        clip->sourceOutFrame != request.sourceOutFrame)
        return;
    const auto stored = pitchTimeSettingsOf (*clip);
    // A background result is used only while the clip still has active pitch/time with the same
    // processing. Passing this test also guarantees that stored has a value for the background
    // branches below.
    if (kind == pitchTimeBackground &&
        !(stored.has_value() && clipHasActivePitchTime (*clip) && samePitchTimeProcessing (*stored, request.settings)))
        return;

    // The folder is asked for again because the project's current one may differ from the one the
    // job rendered into. From here on the render refers to the file at the target.
    const auto target = pitchTimeCacheFile (host.currentPitchTimeFolder(), render.cacheKey);
    if (!linkOrCopyMedia (render.file, target, render.processedSha256))
    {
        status = "Pitch/time cache could not be committed safely.";
        warning = true;
        updateControls();
        return;
    }
    render.file = target;

    // An original's render is kept for listening only; the clip and the project stay as they are.
    if (kind == pitchTimeOriginal)
    {
        clearBusyText (kind);
        originalRender = render;
        originalRequest = request;
        auditionSide (false);
        updateControls();
        return;
    }
    // The decoded media is kept with its request so that applyPanelSettings can apply this preview
    // without another render.
    if (kind == pitchTimePreview)
    {
        previewRender = render;
        previewRequest = request;
        previewDecoded = decoded.asset;
        setResultStatus (render, "Preview");
        auditionSide (true);
        updateControls();
        return;
    }

    PitchTimeSettings result;
    // Background results build on the clip's stored settings, an apply on the requested ones. A
    // processor id already stored on the clip is kept in both cases.
    withPitchTimeResult (result, PitchTimeSettings (kind == pitchTimeBackground ? *stored : request.settings), render);
    if (stored.has_value())
        result.processorId = stored->processorId;
    // The decoded media is handed over before the clip is pointed at it, so the clip does not
    // refer to media the host lacks.
    host.takeDecodedMedia (render.processedSha256, decoded.asset);

    // The same hash means that only the decoded media was missing. The stored settings already
    // fit, so the project is not marked as changed.
    if (kind == pitchTimeBackground && stored->processedSha256 == render.processedSha256)
    {
        host.refreshAfterPitchTimeMedia (false);
        return;
    }

    // For a background render, a stored hash that gets this far differs from the new one, because
    // equal hashes returned above. An empty hash means a first render, which needs no warning.
    const auto rebuilt = stored.has_value() && stored->processedSha256.isNotEmpty();
    juce::String error;
    if (!project.setClipPitchTime (request.clipId, result, error))
    {
        status = error;
        warning = true;
        updateControls();
        return;
    }

    // An applied render also becomes the preview, so applying the same settings again can reuse
    // it. An apply is committed, whereas a background result below marks the project without an
    // undo step.
    if (kind == pitchTimeApply)
    {
        settings = result;
        previewRender = render;
        previewRequest = request;
        previewDecoded = decoded.asset;
        setResultStatus (render, "Applied");
        host.commitPitchTimeEdit();
        return;
    }

    if (rebuilt)
        host.showPitchTimeStatus (
            "A pitch/time render was rebuilt and differs from the saved one; the clip now uses the new render.", true);
    host.refreshAfterPitchTimeMedia (true);
}

void LabPitchTimePanel::clearBusyText (int kind)
{
    // Clears the status only while it still shows this kind's busy text, so a newer message
    // survives.
    if (status == busyText (kind))
        status = {};
}

void LabPitchTimePanel::setResultStatus (const PitchTimeRender& render, const juce::String& label)
{
    // A peak above full scale is shown as a warning: 1.2 warns, exactly 1.0 does not.
    warning = render.peak > 1.0f;
    status = pitchTimeResultText (render, label, host.pitchTimeProject().projectSampleRate);
}

void LabPitchTimePanel::applyPanelSettings()
{
    auto& project = host.pitchTimeProject();
    const auto* clip = host.pitchTimeSelectedClip();
    if (clip == nullptr)
        return;
    // The id is copied before the project is edited, so the edit does not depend on the clip
    // pointer.
    const auto id = clip->clipId;

    // Neutral settings are not rendered; they remove what the clip has stored. With nothing stored
    // there is no change and no commit.
    if (isIdentityPitchTime (settings))
    {
        juce::String error;
        if (pitchTimeSettingsOf (*clip).has_value() && project.clearClipProcessors (id, error))
        {
            status = "Neutral settings: pitch/time removed.";
            host.commitPitchTimeEdit();
        }
        return;
    }

    const auto request = pitchTimeRequestFor (project, settings);
    if (!request.has_value())
        return;
    // The preview's media was decoded by its job, so applying it reads no file here.
    if (previewRender.ok && previewDecoded != nullptr && pitchTimeJobKey (*request) == pitchTimeJobKey (previewRequest))
    {
        // onResult expects a decoding result, so the kept media is wrapped as a successful one and
        // passes the same checks as a fresh render.
        DecodeResult decoded;
        decoded.status = DecodeResult::success;
        decoded.asset = previewDecoded;
        onResult (pitchTimeApply, *request, previewRender, decoded);
        return;
    }
    startJob (pitchTimeApply, settings);
}

// Flips the bypass flag on a copy of the stored settings and writes it back. The rest of the
// settings, including the hash of the processed media, goes along unchanged.
void LabPitchTimePanel::toggleBypass()
{
    const auto* clip = host.pitchTimeSelectedClip();
    const auto stored = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
    if (!stored.has_value())
        return;

    // The clip is not null here, because a null clip leaves stored empty and has already returned.
    const auto id = clip->clipId;
    auto flipped = *stored;
    flipped.bypass = !flipped.bypass;
    juce::String error;
    if (!host.pitchTimeProject().setClipPitchTime (id, flipped, error))
    {
        status = error;
        warning = true;
        updateControls();
        return;
    }
    status = flipped.bypass ? "Bypassed: the original plays; settings kept." : "Pitch/time on.";
    warning = false;
    host.commitPitchTimeEdit();
}

// Removes the clip's processors, whereas a bypass keeps its settings for later. A failure returns
// before the panel's status, its sync or the commit is touched.
void LabPitchTimePanel::revert()
{
    const auto* clip = host.pitchTimeSelectedClip();
    if (clip == nullptr)
        return;
    const auto id = clip->clipId;
    juce::String error;
    if (!host.pitchTimeProject().clearClipProcessors (id, error))
    {
        host.showPitchTimeStatus (error, true);
        return;
    }
    status = "Pitch/time removed; the original clip is back.";
    warning = false;
    sync (true);
    host.commitPitchTimeEdit();
}

// Finds the clips with active pitch/time whose processed media was never rendered or is not
// decoded. The requests are copies, so callers can change clips while going through the list.
std::vector<PitchTimeRequest> LabPitchTimePanel::pendingBackgroundRequests() const
{
    std::vector<PitchTimeRequest> requests;
    for (const auto& track : host.pitchTimeProject().tracks)
        for (const auto& clip : track.clips)
        {
            if (!clipHasActivePitchTime (clip))
                continue;
            const auto stored = *pitchTimeSettingsOf (clip);
            if (stored.processedSha256.isEmpty() || !host.isMediaDecoded (stored.processedSha256))
                requests.push_back ({clip.clipId, clip.assetSha256, clip.sourceInFrame, clip.sourceOutFrame, stored});
        }
    return requests;
}

void LabPitchTimePanel::queueBackgroundRenders()
{
    // The empty settings are ignored because the request is given. Calling this repeatedly does
    // not pile up jobs, since startJob turns away keys that are still pending.
    for (auto& request : pendingBackgroundRequests())
        startJob (pitchTimeBackground, {}, std::move (request));
}

// Does the background work at once on the calling thread. Folder and asset are looked up anew in
// each round because the previous onResult may have changed the project. A missing folder ends the
// run; a missing asset skips only its own request.
void LabPitchTimePanel::renderPendingNow()
{
    for (const auto& request : pendingBackgroundRequests())
    {
        const auto folder = host.pitchTimeFolder();
        if (folder == juce::File())
            return;
        const auto& project = host.pitchTimeProject();
        const auto* asset = project.findAsset (request.assetSha256);
        if (asset == nullptr)
            continue;
        const auto outcome = runPitchTimeJob ({folder,
                                               project.projectSampleRate,
                                               *asset,
                                               request.sourceInFrame,
                                               request.sourceOutFrame,
                                               request.settings,
                                               {}});
        onResult (pitchTimeBackground, request, *outcome.render, *outcome.decoded);
    }
}

// Renders, decodes and applies to a given clip before returning, without the job pool. It finishes
// as an apply, so success also replaces the panel's settings and preview and commits the project.
bool LabPitchTimePanel::applyNow (const juce::String& id, const PitchTimeSettings& requested)
{
    const auto folder = host.pitchTimeFolder();
    if (folder == juce::File())
        return false;
    const auto& project = host.pitchTimeProject();
    const auto* clip = project.findClip (id);
    const auto* asset = clip != nullptr ? project.findAsset (clip->assetSha256) : nullptr;
    if (asset == nullptr)
        return false;

    PitchTimeRequest request{id, asset->sha256, clip->sourceInFrame, clip->sourceOutFrame, requested};
    // Bypass is switched off so that the applied result is active, as the check at the end
    // expects.
    request.settings.bypass = false;
    const auto rate = project.projectSampleRate;
    const auto render =
        renderPitchTime (folder, *asset, request.sourceInFrame, request.sourceOutFrame, rate, request.settings, {}, {});
    DecodeResult decoded;
    // A failed render leaves the decoding result at its default; onResult then reports the
    // render's own message. After a success, the completed settings describe the processed asset
    // that is to be decoded.
    if (render.ok)
    {
        PitchTimeSettings completed;
        withPitchTimeResult (completed, PitchTimeSettings (request.settings), render);
        decoded = decodeProjectAsset (folder, pitchTimeAsset (completed, rate), rate);
    }
    onResult (pitchTimeApply, request, render, decoded);

    // onResult returns nothing, so the clip is looked up again and judged by its state: present,
    // with active pitch/time and its audio decoded.
    const auto* applied = host.pitchTimeProject().findClip (id);
    return applied != nullptr && clipHasActivePitchTime (*applied) && host.isMediaDecoded (clipAudioSha256 (*applied));
}
} // namespace tonekiln::lab
