// Sounds entering the LAB: added files and sounds (imported on the job pool), the source lists of each
// session snapshot, and LAB generations with their clip staging.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderProvenanceOfAsset.h"
#include "lab/model/ClipPlacement.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"

namespace tonekiln::lab
{
namespace
{
/** m:ss.mmm with unpadded minutes. */
juce::String formatFrames (juce::int64 frames, int sampleRate)
{
    const auto millis = (juce::int64) std::llround ((double) frames * 1000.0 / juce::jmax (1, sampleRate));
    return juce::String (millis / 60000) + ":" + juce::String ((millis / 1000) % 60).paddedLeft ('0', 2) + "." +
           juce::String (millis % 1000).paddedLeft ('0', 3);
}

struct ImportOutcome
{
    ImportResult import;
    DecodeResult decode;
};
} // namespace

const SourceItem* LabWorkspace::findSource (const juce::String& artifactId) const
{
    for (const auto* list : {&librarySources, &candidateSources})
        for (const auto& item : *list)
            if (item.id == artifactId)
                return &item;
    return nullptr;
}

std::vector<SourceItem> LabWorkspace::newCandidates() const
{
    std::vector<SourceItem> items;
    for (const auto& item : candidateSources)
        if (!generationJob.knownCandidateIds.contains (item.id))
            items.push_back (item);
    return items;
}

void LabWorkspace::addSourcesByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame)
{
    const auto renders = projectFolder == juce::File() ? juce::File() : projectFolder.getChildFile ("renders");
    std::vector<SourceItem> items;
    for (const auto& key : keys)
    {
        if (key.startsWith ("artifact:"))
        {
            if (const auto* found = findSource (key.fromFirstOccurrenceOf ("artifact:", false, false)))
                items.push_back (*found);
            continue;
        }
        SourceItem item;
        item.file = juce::File (key);
        item.kind = renders != juce::File() && item.file.isAChildOf (renders) ? SourceItem::projectRender
                                                                              : SourceItem::localFile;
        items.push_back (item);
    }

    std::vector<SourceItem> local;
    for (const auto& item : items)
    {
        const auto engineSound = item.kind == SourceItem::librarySound || item.kind == SourceItem::generationResult;
        if (!engineSound || item.file.existsAsFile())
            local.push_back (item);
        else if (host.retrieveSound)
        {
            pendingRetrievals[item.id] = {trackId, startFrame};
            host.retrieveSound (item.id);
            setStatus ("Retrieving " + item.label + "...", false);
        }
        else
            setStatus ("Connect the engine to add Library sounds.", true);
    }
    for (const auto& item : local)
        addFilesJob ({item}, trackId, startFrame);
}

void LabWorkspace::addFilesJob (const std::vector<SourceItem>& items, const juce::String& trackId,
                                juce::int64 startFrame)
{
    if (!ensureProjectFolder() || items.empty())
        return;
    setStatus ("Adding " + juce::String ((int) items.size()) + (items.size() == 1 ? " sound..." : " sounds..."), false);

    for (const auto& item : items)
    {
        jobPool.addJob (
            [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, generation = jobGeneration,
             folder = projectFolder, rate = project.projectSampleRate, item, trackId, startFrame]
            {
                auto outcome = std::make_shared<ImportOutcome>();
                outcome->import = importWavIntoProject (item.file, folder);
                if (outcome->import.ok)
                {
                    setAssetProvenance (outcome->import.asset, item.kind, item.id, item.label, item.file, folder);
                    outcome->decode = decodeProjectAsset (folder, outcome->import.asset, rate);
                }
                juce::MessageManager::callAsync (
                    [safe, epoch, generation, item, trackId, startFrame, outcome]
                    {
                        if (safe == nullptr || safe->projectEpoch != epoch || safe->jobGeneration != generation)
                            return;
                        safe->onSourceImported (item, outcome->import, outcome->decode, trackId, startFrame);
                    });
            });
    }
}

void LabWorkspace::onSourceImported (const SourceItem& item, const ImportResult& imported, const DecodeResult& decoded,
                                     const juce::String& trackId, juce::int64 startFrame)
{
    const auto name = item.label.isNotEmpty() ? item.label : item.file.getFileName();
    if (!imported.ok)
    {
        setStatus (name + ": " + imported.error, true);
        return;
    }
    if (decoded.status != DecodeResult::success || decoded.asset == nullptr)
    {
        setStatus ("Sound import could not be committed safely.", true);
        return;
    }

    const auto storedOnce = project.findAsset (imported.asset.sha256) != nullptr;
    mediaStatus[imported.asset.sha256] = decoded.status;
    decodedMedia[imported.asset.sha256] = decoded.asset;

    const auto trackName = item.label.isNotEmpty() ? item.label : item.file.getFileNameWithoutExtension();
    if (placeAssetAsClip (project, imported.asset, trackId, startFrame, trackName).isEmpty())
    {
        setStatus ("Sound import could not be committed safely.", true);
        return;
    }
    commitEdit (true);

    const auto at = formatFrames (startFrame, project.projectSampleRate);
    if (item.kind == SourceItem::generationResult)
        setStatus ("Added the generated sound " + name + " as a track at " + at + ". It was not kept to the Library.",
                   false);
    else if (item.kind == SourceItem::projectRender)
        setStatus (item.label.isNotEmpty()
                       ? "Bounced in place as " + name + " at " + at + " (Ctrl+Z undoes it)."
                       : "Render added as a track at " + at + ". Mute the source tracks to hear it alone.",
                   false);
    else
        setStatus ("Added " + name + (storedOnce ? " (same audio already in the project; stored once)" : "") +
                       ". The source was not changed.",
                   false);
}

void LabWorkspace::setEngineStatus (const LabEngineStatus& status)
{
    engineStatus = status;
    if (!generationJob.active)
        return;

    if (!generationJob.notStartedReported && !status.busy && status.jobMessage.isNotEmpty() &&
        status.jobMessage != generationJob.messageBeforeStart && status.jobId == generationJob.jobIdBeforeStart)
    {
        generationJob.notStartedReported = true;
        setStatus ("Not started: " + status.jobMessage, true);
    }

    if (status.busyWithLabJob && !status.busy && status.jobId != generationJob.jobIdBeforeStart &&
        status.jobState.isNotEmpty() && status.jobState != generationJob.lastJobState)
    {
        generationJob.lastJobState = status.jobState;
        const auto count = (int) newCandidates().size();
        if (status.jobState == "succeeded")
            setStatus (juce::String (count) + (count == 1 ? " new sound" : " new sounds") +
                           " ready below: audition, ADD AS TRACK or drag onto a track. Nothing is kept.",
                       false);
        else if (status.jobState == "failed")
            setStatus ("Generation failed: " + status.jobMessage, true);
        else if (status.jobState == "cancelled")
            setStatus ("Generation cancelled. " + juce::String (count) + " finished candidate(s) are in the shelf.",
                       false);
    }
}

void LabWorkspace::setSources (std::vector<SourceItem> library, std::vector<SourceItem> results)
{
    librarySources = std::move (library);
    candidateSources = std::move (results);

    for (auto it = pendingRetrievals.begin(); it != pendingRetrievals.end();)
    {
        const auto* found = findSource (it->first);
        if (found == nullptr || !found->file.existsAsFile())
        {
            ++it;
            continue;
        }
        const auto item = *found;
        const auto place = it->second;
        it = pendingRetrievals.erase (it);
        setStatus ("Adding 1 sound...", false);
        addFilesJob ({item}, place.trackId, place.startFrame);
    }
    repaint();
}

bool LabWorkspace::startGeneration (const LabGenerationRequest& request)
{
    if (!host.startGeneration)
    {
        setStatus ("Generation needs the sound engine session.", true);
        return false;
    }
    generationJob = {};
    generationJob.active = true;
    generationJob.insertSample = playheadFrame();
    generationJob.projectId = project.projectId;
    generationJob.projectRevision = project.revision;
    generationJob.prompt = request.prompt;
    generationJob.jobIdBeforeStart = engineStatus.jobId;
    generationJob.messageBeforeStart = engineStatus.jobMessage;
    for (const auto& item : candidateSources)
        generationJob.knownCandidateIds.add (item.id);

    host.startGeneration (request);
    setStatus ("Generating " + juce::String (request.variants) + " candidate" + (request.variants == 1 ? "" : "s") +
                   " for this project...",
               false);
    return true;
}

bool LabWorkspace::generateFromClip (const juce::String& clipId, const LabClipAi& settings)
{
    clipAiSettings = settings;
    const Track* track = nullptr;
    const auto* clip = project.findClip (clipId, &track);
    if (clip == nullptr)
        return false;

    juce::String error;
    const auto staged = stageClipAudio (clipId, error);
    if (staged == juce::File())
    {
        setStatus (error, true);
        return false;
    }

    const auto clipSec = (double) clip->timelineDurationFrames / project.projectSampleRate;
    LabGenerationRequest request;
    request.prompt = settings.prompt;
    if (settings.tempoBpm > 0.0 && !settings.prompt.containsIgnoreCase ("bpm"))
        request.prompt << ", "
                       << (settings.tempoBpm == std::floor (settings.tempoBpm) ? juce::String ((int) settings.tempoBpm)
                                                                               : juce::String (settings.tempoBpm, 1))
                       << " BPM";
    request.durationSec = clipSec;
    request.variants = settings.variants;
    request.options.operation = settings.mode;
    request.options.sourcePath = staged.getFullPathName();
    request.options.sourceDurationSec = clipSec;
    request.options.amount = juce::jlimit (0.01, 1.0, settings.amount);
    if (settings.mode == "inpaint")
    {
        request.options.startSec = settings.regionStartSec;
        request.options.endSec = settings.regionEndSec;
    }
    else if (settings.mode == "continue")
    {
        request.options.startSec = clipSec;
        request.options.endSec = juce::jmin (clipSec + settings.continueSec, 120.0);
    }

    const auto start = clip->timelineStartFrame;
    if (!startGeneration (request))
        return false;
    generationJob.replaceTargetClipId = clipId;
    generationJob.replaceWithFirst = settings.replaceWithFirst;
    generationJob.insertSample = start;
    const auto verb = settings.mode == "inpaint"    ? "Regenerating the region of the clip"
                      : settings.mode == "continue" ? "Continuing the clip"
                                                    : "Making variations of the clip";
    setStatus (juce::String (verb) + (settings.replaceWithFirst ? ": the first result replaces it."
                                                                : ": results arrive below (REPLACE or + TRACK)."),
               false);
    return true;
}

juce::File LabWorkspace::stageClipAudio (const juce::String& clipId, juce::String& error)
{
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
    {
        error = "That clip no longer exists.";
        return {};
    }
    if (!ensureProjectFolder())
    {
        error = statusText;
        return {};
    }

    auto copy = project;
    copy.tracks.clear();
    copy.renderRange.reset();
    copy.masterGainDb = 0.0;
    copy.masterInserts.clear();
    copy.masterEq = ChannelEq();
    Track single;
    single.trackId = owner->trackId;
    single.name = owner->name;
    single.colorToken = owner->colorToken;
    auto moved = *clip;
    moved.timelineStartFrame = 0;
    single.clips.push_back (moved);
    copy.tracks.push_back (single);

    const auto folder = projectFolder.getChildFile ("ai-sources");
    auto stem = juce::File::createLegalFileName (owner->name.trim()).trim().substring (0, 90);
    if (stem.isEmpty())
        stem = "Tone Kiln sound";
    const auto base = stem + "_r" + juce::String (project.revision);
    auto target = folder.getChildFile (base + ".wav");
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (base + "_" + juce::String (n) + ".wav");

    folder.createDirectory();
    const auto snapshot = buildMixSnapshot (copy, decodedMedia, nullptr, false);
    const auto result = bounceProject (copy, *snapshot, target, nullptr);
    if (!result.ok)
    {
        error = result.message;
        return {};
    }
    return result.file;
}
} // namespace tonekiln::lab
