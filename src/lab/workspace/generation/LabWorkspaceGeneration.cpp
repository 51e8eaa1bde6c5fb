// LAB generation: the ADD SOUND panel and its lists, the new sounds shelf, the engine status and source lists of
// each session snapshot, generations from the panel and from a clip (the clip AI panel, the clip staged in the
// project's "ai-sources" folder), the replacement of a clip by a result, and the audition of listed sounds.
#include "lab/workspace/LabWorkspace.h"

#include "base/DragOutCopy.h"
#include "base/JsonValues.h"
#include "engine/WavPeaks.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RenderProvenanceOfAsset.h"
#include "lab/engine/RendersList.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/BpmText.h"
#include "lab/workspace/PromptWithTempo.h"

namespace tonekiln::lab
{
namespace
{
/** The clip alone, as it sounds on its own at frame 0: its fades, gain, pitch/time and reverse kept, its track
    and the master flat (0 dB, centred, no inserts, the EQ off at its default bands), no render range. */
Project clipAloneProject (const Project& project, const Track& owner, const Clip& clip)
{
    auto copy = project;
    copy.tracks.clear();
    copy.renderRange.reset();
    copy.masterGainDb = 0.0;
    copy.masterInserts.clear();
    copy.masterEq = ChannelEq();
    Track single;
    single.trackId = owner.trackId;
    single.name = owner.name;
    single.colorToken = owner.colorToken;
    auto moved = clip;
    moved.timelineStartFrame = 0;
    single.clips.push_back (moved);
    copy.tracks.push_back (single);
    return copy;
}

/** A LAB job that ended without its outcome (the engine was lost, or whether the request arrived is unknown): the
    engine's error when there is one, the session's own sentence and what the shelf holds. */
juce::String interruptedJobText (const LabEngineStatus& status, int finishedCount)
{
    juce::String text;
    if (const auto error = status.jobMessage.trim(); error.isNotEmpty())
        text << error << (error.endsWithChar ('.') ? " " : ". ");
    text << (status.jobState == "lost" ? "Previous job interrupted. Start a new generation explicitly. "
                                       : "Previous request outcome unknown. No automatic retry. ")
         << finishedCount << " finished candidate(s) are in the shelf.";
    return text;
}

juce::String stagedClipBaseName (const juce::String& trackName, juce::int64 revision)
{
    return dragOutFileName (trackName) + "_r" + juce::String (revision);
}

/** The first name not taken in the folder: base.wav, then base_2.wav, base_3.wav ... */
juce::File freeStagedClipTarget (const juce::File& folder, const juce::String& base)
{
    auto target = folder.getChildFile (base + ".wav");
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (base + "_" + juce::String (n) + ".wav");
    return target;
}
} // namespace

void LabWorkspace::buildGenerationViews()
{
    addSoundButton.onClick = [this] { showAddSound(); };

    addChildComponent (sourcePanel);
    sourcePanel.onClose = [this] { hideAddSound(); };
    sourcePanel.onChooseFiles = [this] { chooseFilesToAdd(); };
    sourcePanel.onCancel = [this]
    {
        if (host.cancelGeneration)
            host.cancelGeneration();
    };
    sourcePanel.onGenerate = [this] (const LabGenerationRequest& request) { startGeneration (request); };
    const auto isPlaying = [this] (const SourceItem& item) { return listedAudition.isPlaying (item); };
    for (auto* list : {&sourcePanel.libraryList, &sourcePanel.rendersList})
    {
        // A render goes back to where it was rendered from, anything else to the playhead.
        list->onAdd = [this] (const SourceItem& item)
        {
            const auto start = item.kind == SourceItem::projectRender
                                   ? jsonToInt64 (readRenderProvenance (item.file)["output"]["startFrame"])
                                   : playheadFrame();
            addSource (item, {}, start);
        };
        list->onPlay = [this] (const SourceItem& item) { toggleAudition (item); };
        list->isPlaying = isPlaying;
    }
    sourcePanel.libraryList.peaksFor = [this] (const SourceItem& item) -> const std::vector<float>*
    { return host.peaksFor ? host.peaksFor (item.id) : nullptr; };
    sourcePanel.rendersList.peaksFor = [this] (const SourceItem& item) -> const std::vector<float>*
    {
        const auto path = item.file.getFullPathName();
        auto known = filePeaks.find (path);
        if (known == filePeaks.end())
            known = filePeaks.emplace (path, wavPeaks (item.file, 24)).first;
        return &known->second;
    };

    addChildComponent (reviewShelf);
    reviewShelf.onAdd = [this] (const SourceItem& item) { addSource (item, {}, generationJob.insertSample); };
    reviewShelf.onPlay = [this] (const SourceItem& item) { toggleAudition (item); };
    reviewShelf.onReplace = [this] (const SourceItem& item) { replaceClipWithResult (item, false); };
    reviewShelf.isPlaying = isPlaying;
    reviewShelf.onDismiss = [this]
    {
        shelfDismissed = true;
        showReviewShelf (false);
    };
    reviewShelf.onCancel = [this]
    {
        if (host.cancelGeneration)
            host.cancelGeneration();
    };
}

void LabWorkspace::layoutGenerationViews()
{
    const auto userBounds =
        sourcePanel.isPlacedByUser() ? std::optional<juce::Rectangle<int>> (sourcePanel.getBounds()) : std::nullopt;
    sourcePanel.setBounds (addSoundPanelBounds (getLocalBounds(), layoutScale, userBounds));
    reviewShelf.setBounds (layout.candidatesShelf);
    reviewShelf.setVisible (shelfShown);
}

void LabWorkspace::showReviewShelf (bool shown)
{
    shelfShown = shown;
    resized();
    repaint();
}

void LabWorkspace::syncSourcePanelTempo()
{
    const auto grid = project.tempoGrid();
    sourcePanel.setProjectTempo (grid.has_value() ? grid->bpm : 0.0, grid.has_value());
    // A tempo the user typed and has not used yet stays.
    auto& field = sourcePanel.getTempoEditor();
    const auto tempo = grid.has_value() ? formatBpm (grid->bpm) : juce::String();
    if (field.isEmpty() || field.getText() == sourceTempoWritten)
        field.setText (tempo, juce::dontSendNotification);
    sourceTempoWritten = tempo;
    sourcePanel.updateGenerateState();
}

std::vector<SourceItem> LabWorkspace::projectRenders() const
{
    std::vector<SourceItem> renders;
    for (const auto& entry : listRendersIn (projectFolder))
    {
        SourceItem item;
        item.kind = SourceItem::projectRender;
        item.file = entry.file;
        item.label = entry.label;
        item.durationSec = entry.durationSec;
        renders.push_back (std::move (item));
    }
    return renders;
}

void LabWorkspace::showAddSound()
{
    sourcePanel.setLibraryItems (librarySources);
    sourcePanel.rendersList.setItems (projectRenders());
    syncSourcePanelTempo();
    sourcePanel.setVisible (true);
    layoutGenerationViews();
    sourcePanel.toFront (false);
    sourcePanel.showTab (LabSourcePanel::createTab);
    if (sourcePanel.isShowing())
        sourcePanel.getPromptEditor().grabKeyboardFocus();
}

void LabWorkspace::hideAddSound()
{
    sourcePanel.setVisible (false);
}

//==============================================================================
void LabWorkspace::toggleAudition (const SourceItem& item)
{
    juce::String status;
    if (!listedAudition.toggle (item, status))
        return;
    if (status.isNotEmpty())
        setStatus (status, false);
    sourcePanel.repaint();
    reviewShelf.repaint();
    repaint();
}

void LabWorkspace::refreshAuditionMark()
{
    if (!listedAudition.clearMarkWhenStopped())
        return;
    sourcePanel.repaint();
    reviewShelf.repaint();
}

//==============================================================================
void LabWorkspace::setEngineStatus (const LabEngineStatus& status)
{
    engineStatus = status;
    sourcePanel.setEngineStatus (status);
    if (!generationJob.active)
        return;

    reviewShelf.setCandidates (generationJob.prompt, status, newCandidates());
    if (!generationJob.notStartedReported && !status.busy && status.jobMessage.isNotEmpty() &&
        status.jobMessage != generationJob.messageBeforeStart && status.jobId == generationJob.jobIdBeforeStart)
    {
        generationJob.notStartedReported = true;
        reviewShelf.notStartedText = status.jobMessage;
        reviewShelf.repaint();
        setStatus ("Not started: " + status.jobMessage, true);
    }

    if (status.busyWithLabJob && !status.busy && status.jobId != generationJob.jobIdBeforeStart &&
        status.jobState.isNotEmpty() && status.jobState != generationJob.lastJobState)
    {
        generationJob.lastJobState = status.jobState;
        const auto count = (int) newCandidates().size();
        auto& job = generationJob;
        if (status.jobState == "succeeded")
            job.outcomeText = juce::String (count) + (count == 1 ? " new sound" : " new sounds") +
                              " ready below: audition, ADD AS TRACK or drag onto a track. Nothing is kept.";
        else if (status.jobState == "failed")
            job.outcomeText = "Generation failed: " + status.jobMessage;
        else if (status.jobState == "cancelled")
            job.outcomeText =
                "Generation cancelled. " + juce::String (count) + " finished candidate(s) are in the shelf.";
        else if (status.jobState == "lost" || status.jobState == "submission_unknown")
            job.outcomeText = interruptedJobText (status, count);
        else
            return;
        job.outcomeWarning = status.jobState != "succeeded" && status.jobState != "cancelled";
        showGenerationOutcome();
    }
}

void LabWorkspace::showGenerationOutcome()
{
    // The outcome and the warning about a clip left as it is may come in either order: the line says both.
    const auto& job = generationJob;
    const auto text = (job.outcomeText + " " + job.clipLeftWarning).trim();
    if (text.isNotEmpty())
        setStatus (text, job.outcomeWarning || job.clipLeftWarning.isNotEmpty());
}

void LabWorkspace::setSources (std::vector<SourceItem> library, std::vector<SourceItem> results)
{
    librarySources = std::move (library);
    candidateSources = std::move (results);
    if (sourcePanel.isVisible())
        sourcePanel.setLibraryItems (librarySources);

    if (generationJob.active)
    {
        const auto fresh = newCandidates();
        reviewShelf.setCandidates (generationJob.prompt, engineStatus, fresh);
        if (!shelfShown && !shelfDismissed && !fresh.empty())
            showReviewShelf (true);

        if (generationJob.replaceWithFirst && !generationJob.replaceApplied &&
            generationJob.replaceTargetClipId.isNotEmpty() && !fresh.empty())
        {
            generationJob.replaceApplied = true;
            const auto* clip = project.findClip (generationJob.replaceTargetClipId);
            if (clip != nullptr && replaceTargetAtStart.has_value() && !(*clip == *replaceTargetAtStart))
            {
                generationJob.clipLeftWarning = "The clip was edited while its AI results were made, so it was "
                                                "left as it is; the results wait below (REPLACE or + TRACK).";
                showGenerationOutcome();
            }
            else
                replaceClipWithResult (fresh.front(), false);
        }
    }

    if (const auto& pending = listedAudition.getPendingId(); pending.isNotEmpty())
        if (const auto* found = findSource (pending); found != nullptr && found->file.existsAsFile())
        {
            listedAudition.clearPending();
            toggleAudition (SourceItem (*found));
        }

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
        addSourcesJob ({item}, place.trackId, place.startFrame);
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
    replaceTargetAtStart.reset();

    reviewShelf.notStartedText = {};
    shelfDismissed = false;
    reviewShelf.replaceMode = false;
    reviewShelf.setCandidates (request.prompt, engineStatus, {});
    showReviewShelf (true);

    host.startGeneration (request);
    setStatus ("Generating " + juce::String (request.variants) + " candidate" + (request.variants == 1 ? "" : "s") +
                   " for this project...",
               false);
    return true;
}

//==============================================================================
void LabWorkspace::openClipAi (const juce::String& clipId, juce::Point<int> screenPoint)
{
    const Track* track = nullptr;
    const auto* clip = project.findClip (clipId, &track);
    if (clip == nullptr || track == nullptr)
        return;
    if (!host.startGeneration)
    {
        setStatus ("AI needs the sound engine session (KILN connection).", true);
        return;
    }

    auto start = clipAi.getSettings();
    if (start.prompt.isEmpty())
        start.prompt = track->name.toLowerCase();
    start.regionStartSec = start.regionEndSec = 0.0;
    const auto grid = project.tempoGrid();
    start.tempoBpm = grid.has_value() ? grid->bpm : 0.0;
    const auto beatsPerBar = grid.has_value() ? grid->numerator : 4;
    const auto seconds = (double) clip->timelineDurationFrames / project.projectSampleRate;

    auto panel = std::make_unique<LabClipAiPanel> (track->name, seconds, start, beatsPerBar);
    panel->setLookAndFeel (&getLookAndFeel());
    panel->onGenerate = [safe = juce::Component::SafePointer<LabWorkspace> (this), clipId] (const LabClipAi& settings)
    { return safe != nullptr && safe->generateFromClip (clipId, settings); };
    clipAi.open (std::move (panel), screenPoint, getLookAndFeel());
}

bool LabWorkspace::generateFromClip (const juce::String& clipId, const LabClipAi& settings, bool runNow)
{
    clipAi.remember (settings);
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
        return false;
    if (!ensureProjectFolder())
    {
        setStatus (statusText, true);
        return false;
    }

    // The clip is rendered on the job pool (or here with runNow); the request goes out when its copy is on disk.
    const auto copy = clipAloneProject (project, *owner, *clip);
    auto snapshot = buildRenderMixSnapshot (copy, decodedMedia);
    const auto folder = projectFolder.getChildFile ("ai-sources");
    const auto base = stagedClipBaseName (owner->name, project.revision);
    if (runNow)
    {
        const auto clipAtStart = *clip;
        return onClipStaged (clipId, settings, clipAtStart,
                             bounceProject (copy, *snapshot, freeStagedClipTarget (folder, base), nullptr));
    }
    jobPool.addJob (
        [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, generation = jobGeneration,
         copy, snapshot, folder, base, clipId, settings, clipAtStart = *clip]
        {
            auto staged = std::make_shared<BounceResult> (
                bounceProject (copy, *snapshot, freeStagedClipTarget (folder, base), nullptr));
            juce::MessageManager::callAsync (
                [safe, epoch, generation, staged, clipId, settings, clipAtStart]
                {
                    if (safe != nullptr && safe->projectEpoch == epoch && safe->jobGeneration == generation)
                        safe->onClipStaged (clipId, settings, clipAtStart, *staged);
                });
        });
    return true;
}

bool LabWorkspace::onClipStaged (const juce::String& clipId, const LabClipAi& settings, const Clip& clipAtStart,
                                 const BounceResult& staged)
{
    if (!staged.ok)
    {
        setStatus (staged.message, true);
        return false;
    }
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr || !(*clip == clipAtStart))
    {
        setStatus ("The clip changed while it was prepared for the engine, so nothing was sent. Open AI on it again.",
                   true);
        return false;
    }

    const auto clipSec = (double) clipAtStart.timelineDurationFrames / project.projectSampleRate;
    LabGenerationRequest request;
    request.prompt = promptWithTempo (settings.prompt, settings.tempoBpm);
    request.durationSec = clipSec;
    request.variants = settings.variants;
    request.options = GenerationOptions();
    request.options.operation = settings.mode;
    request.options.sourcePath = staged.file.getFullPathName();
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

    if (!startGeneration (request))
        return false;
    generationJob.replaceTargetClipId = clipId;
    generationJob.replaceWithFirst = settings.replaceWithFirst;
    generationJob.insertSample = clipAtStart.timelineStartFrame;
    replaceTargetAtStart = clipAtStart;
    reviewShelf.replaceMode = true;
    reviewShelf.repaint();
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
    const auto copy = clipAloneProject (project, *owner, *clip);
    const auto target = freeStagedClipTarget (projectFolder.getChildFile ("ai-sources"),
                                              stagedClipBaseName (owner->name, project.revision));
    const auto result = bounceProject (copy, *buildRenderMixSnapshot (copy, decodedMedia), target, nullptr);
    if (!result.ok)
    {
        error = result.message;
        return {};
    }
    return result.file;
}

//==============================================================================
void LabWorkspace::replaceClipWithResult (const SourceItem& result, bool importNow)
{
    const auto clipId = generationJob.replaceTargetClipId;
    const auto* clip = clipId.isEmpty() ? nullptr : project.findClip (clipId);
    if (clip == nullptr)
    {
        setStatus ("The clip these results were made from is gone; use + TRACK.", true);
        return;
    }
    const auto key = replacementKeyOf (result);
    const auto start = clip->timelineStartFrame;
    replacementTargets[key] = clipId;
    replacementStates[key] = *clip;

    if (!importNow || !result.file.existsAsFile() || !ensureProjectFolder())
    {
        addSource (result, {}, start);
        return;
    }
    auto imported = importWavIntoProject (result.file, projectFolder);
    if (!imported.ok)
    {
        replacementTargets.erase (key);
        replacementStates.erase (key);
        setStatus (imported.error, true);
        return;
    }
    setAssetProvenance (imported.asset, result.kind, result.id, result.label, result.file, projectFolder);
    const auto decoded = decodeProjectAsset (projectFolder, imported.asset, project.projectSampleRate);
    mediaStatus[imported.asset.sha256] = decoded.status;
    if (decoded.asset != nullptr)
        decodedMedia[imported.asset.sha256] = decoded.asset;
    placeAsset (imported.asset, result, {}, start);
    pushMixSnapshot();
    updateControls();
}

bool LabWorkspace::replacementStillFits (const juce::String& clipId, const juce::String& resultKey)
{
    const auto state = replacementStates.find (resultKey);
    if (state == replacementStates.end())
        return true;
    const auto asked = state->second;
    replacementStates.erase (state);
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr || *clip == asked)
        return true; // a vanished clip is reported by the replacement itself
    setStatus ("The clip was edited after REPLACE was asked for, so it was left as it is; use REPLACE again or "
               "+ TRACK.",
               true);
    return false;
}
} // namespace tonekiln::lab
