/*
 * Runs generation requests and brings their results into the project. startGeneration resets the
 * job and notes the job id, message and candidates present beforehand; setEngineStatus and
 * setSources later compare against these to recognise what is new. A clip request first passes
 * through generateFromClip, which renders the clip to a file, and onClipStaged, which sends it. A
 * replacement is remembered under the result's key by replaceClipWithResult until
 * takeReplacementTarget collects it, and retrieveThenAdd leaves sounds waiting until setSources
 * reports their files.
 */
#include "lab/workspace/generation/LabGeneration.h"

#include "base/DragOutCopy.h"
#include "base/JsonValues.h"
#include "engine/WavPeaks.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RendersList.h"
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
    // Starting from a full copy keeps the other project settings, such as the sample rate the
    // clip's frames count in.
    auto copy = project;
    copy.tracks.clear();
    copy.renderRange.reset();
    copy.masterGainDb = 0.0;
    copy.masterInserts.clear();
    copy.masterEq = ChannelEq();
    // A new track receives just the id, name and colour, so the owner's gain, pan and inserts stay
    // behind at their defaults.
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
    // The engine's error is closed with a full stop if it lacks one: "Link closed" becomes "Link
    // closed. " before the next sentence.
    if (const auto error = status.jobMessage.trim(); error.isNotEmpty())
        text << error << (error.endsWithChar ('.') ? " " : ". ");
    text << (status.jobState == "lost" ? "Previous job interrupted. Start a new generation explicitly. "
                                       : "Previous request outcome unknown. No automatic retry. ")
         << finishedCount << " finished candidate(s) are in the shelf.";
    return text;
}

juce::String stagedClipBaseName (const juce::String& trackName, juce::int64 revision)
{
    // The project revision is part of the name, so renders from different revisions are told
    // apart: a base of "Kick" at revision 12 gives "Kick_r12".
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

LabGeneration::LabGeneration (LabGenerationHost& hostToUse, const LabWorkspaceHost& peersToUse)
    : host (hostToUse), peers (peersToUse), listedAudition (peersToUse, [this] { host.pauseTransport(); })
{
    wireViews();
}

void LabGeneration::cancel()
{
    // The peer functions may be unset, in which case the request to cancel does nothing.
    if (peers.cancelGeneration)
        peers.cancelGeneration();
}

void LabGeneration::wireViews()
{
    sourcePanel.onClose = [this] { hideAddSound(); };
    sourcePanel.onChooseFiles = [this] { host.chooseFilesToAdd(); };
    sourcePanel.onCancel = [this] { cancel(); };
    sourcePanel.onGenerate = [this] (const LabGenerationRequest& request) { startGeneration (request); };
    const auto isPlaying = [this] (const SourceItem& item) { return listedAudition.isPlaying (item); };
    for (auto* list : {&sourcePanel.libraryList, &sourcePanel.rendersList})
    {
        // A render goes back to where it was rendered from, anything else to the playhead.
        list->onAdd = [this] (const SourceItem& item)
        {
            const auto start = item.kind == SourceItem::projectRender
                                   ? jsonToInt64 (readRenderProvenance (item.file)["output"]["startFrame"])
                                   : host.generationPlayhead();
            host.addGeneratedSource (item, {}, start);
        };
        list->onPlay = [this] (const SourceItem& item) { toggleAudition (item); };
        list->isPlaying = isPlaying;
    }
    sourcePanel.libraryList.peaksFor = [this] (const SourceItem& item) -> const std::vector<float>*
    { return peers.peaksFor ? peers.peaksFor (item.id) : nullptr; };
    // Peaks of a render are computed on first request and kept by path, so that repainting the
    // list does not read the file again.
    sourcePanel.rendersList.peaksFor = [this] (const SourceItem& item) -> const std::vector<float>*
    {
        const auto path = item.file.getFullPathName();
        auto known = filePeaks.find (path);
        if (known == filePeaks.end())
            known = filePeaks.emplace (path, wavPeaks (item.file, 24)).first;
        return &known->second;
    };

    // Results land at the position noted for the job: the playhead when it started or, for a clip
    // request, the start of that clip.
    reviewShelf.onAdd = [this] (const SourceItem& item) { host.addGeneratedSource (item, {}, job.insertSample); };
    reviewShelf.onPlay = [this] (const SourceItem& item) { toggleAudition (item); };
    reviewShelf.onReplace = [this] (const SourceItem& item) { replaceClipWithResult (item, false); };
    reviewShelf.isPlaying = isPlaying;
    reviewShelf.onDismiss = [this]
    {
        // Remembers the dismissal so that setSources does not reopen the shelf when more
        // candidates arrive; startGeneration clears it.
        shelfDismissed = true;
        showReviewShelf (false);
    };
    reviewShelf.onCancel = [this] { cancel(); };
}

void LabGeneration::layout (juce::Rectangle<int> screen, const LabLayoutScale& scale, juce::Rectangle<int> shelfArea)
{
    // A panel the user has placed passes its present bounds on, so the placement can take them
    // into account; otherwise none are given.
    const auto userBounds =
        sourcePanel.isPlacedByUser() ? std::optional<juce::Rectangle<int>> (sourcePanel.getBounds()) : std::nullopt;
    sourcePanel.setBounds (addSoundPanelBounds (screen, scale, userBounds));
    reviewShelf.setBounds (shelfArea);
    reviewShelf.setVisible (shelfShown);
}

void LabGeneration::showReviewShelf (bool shown)
{
    // Just the wish is stored here. The shelf's visibility is applied in layout, together with its
    // bounds.
    shelfShown = shown;
    host.relayoutGenerationViews();
}

void LabGeneration::syncTempo()
{
    const auto grid = host.generationProject().tempoGrid();
    sourcePanel.setProjectTempo (grid.has_value() ? grid->bpm : 0.0, grid.has_value());
    // A tempo the user typed and has not used yet stays.
    auto& field = sourcePanel.getTempoEditor();
    const auto tempo = grid.has_value() ? formatBpm (grid->bpm) : juce::String();
    // The field follows the project while it is empty or still holds the text last written here.
    // If "120" was written and the project goes to 90, it becomes "90"; a typed "100" stays.
    if (field.isEmpty() || field.getText() == sourceTempoWritten)
        field.setText (tempo, juce::dontSendNotification);
    // Stored even when the field was left alone, so the next comparison is with the latest project
    // tempo.
    sourceTempoWritten = tempo;
    sourcePanel.updateGenerateState();
}

std::vector<SourceItem> LabGeneration::projectRenders() const
{
    std::vector<SourceItem> renders;
    for (const auto& entry : listRendersIn (host.currentGenerationFolder()))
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

void LabGeneration::refreshRenders()
{
    sourcePanel.rendersList.setItems (projectRenders());
}

void LabGeneration::showAddSound()
{
    // setSources passes the library on only while the panel is visible, so the list is brought up
    // to date before it is shown.
    sourcePanel.setLibraryItems (librarySources);
    sourcePanel.rendersList.setItems (projectRenders());
    syncTempo();
    sourcePanel.setVisible (true);
    host.placeGenerationViews();
    sourcePanel.toFront (false);
    sourcePanel.showTab (LabSourcePanel::createTab);
    // A component can take keyboard focus only when it is on screen, which also depends on its
    // parents.
    if (sourcePanel.isShowing())
        sourcePanel.getPromptEditor().grabKeyboardFocus();
}

//==============================================================================
void LabGeneration::toggleAudition (const SourceItem& item)
{
    juce::String status;
    // When toggle returns false there is no status to show and no view is repainted.
    if (!listedAudition.toggle (item, status))
        return;
    if (status.isNotEmpty())
        host.showGenerationStatus (status, false);
    sourcePanel.repaint();
    reviewShelf.repaint();
    host.repaintGenerationViews();
}

void LabGeneration::refreshAuditionMark()
{
    // Repaints only when a mark was in fact cleared, which spares the views when playback has not
    // stopped.
    if (!listedAudition.clearMarkWhenStopped())
        return;
    sourcePanel.repaint();
    reviewShelf.repaint();
}

//==============================================================================
void LabGeneration::setEngineStatus (const LabEngineStatus& status)
{
    // Kept even without an active job, because startGeneration takes its starting job id and
    // message from here.
    engineStatus = status;
    sourcePanel.setEngineStatus (status);
    if (!job.active)
        return;

    reviewShelf.setCandidates (job.prompt, status, newCandidates());
    // A refused request shows as a new message while the engine is idle and the job id is the one
    // from before the start. With id "7" before and after and a changed message, the message is
    // reported once, as notStartedReported blocks repeats.
    if (!job.notStartedReported && !status.busy && status.jobMessage.isNotEmpty() &&
        status.jobMessage != job.messageBeforeStart && status.jobId == job.jobIdBeforeStart)
    {
        job.notStartedReported = true;
        reviewShelf.notStartedText = status.jobMessage;
        reviewShelf.repaint();
        host.showGenerationStatus ("Not started: " + status.jobMessage, true);
    }

    // An outcome must belong to a job id other than the one noted at the start, and the state must
    // differ from the last one handled. Repeated status reports therefore do not write the same
    // outcome again.
    if (status.busyWithLabJob && !status.busy && status.jobId != job.jobIdBeforeStart && status.jobState.isNotEmpty() &&
        status.jobState != job.lastJobState)
    {
        job.lastJobState = status.jobState;
        const auto count = (int) newCandidates().size();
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
        // Success and cancelling are expected endings; the remaining outcomes are shown as
        // warnings.
        job.outcomeWarning = status.jobState != "succeeded" && status.jobState != "cancelled";
        showOutcome();
    }
}

void LabGeneration::showOutcome()
{
    // The outcome and the warning about a clip left as it is may come in either order: the line says both.
    const auto text = (job.outcomeText + " " + job.clipLeftWarning).trim();
    if (text.isNotEmpty())
        host.showGenerationStatus (text, job.outcomeWarning || job.clipLeftWarning.isNotEmpty());
}

void LabGeneration::setSources (std::vector<SourceItem> library, std::vector<SourceItem> results)
{
    // Both lists are stored first, since newCandidates and findSource below read them.
    librarySources = std::move (library);
    candidateSources = std::move (results);
    if (sourcePanel.isVisible())
        sourcePanel.setLibraryItems (librarySources);

    if (job.active)
    {
        const auto fresh = newCandidates();
        reviewShelf.setCandidates (job.prompt, engineStatus, fresh);
        // The shelf opens by itself for new candidates unless the user dismissed it during this
        // job.
        if (!shelfShown && !shelfDismissed && !fresh.empty())
            showReviewShelf (true);

        if (job.replaceWithFirst && !job.replaceApplied && job.replaceTargetClipId.isNotEmpty() && !fresh.empty())
        {
            // Set before the replacement is tried, so later candidates do not trigger another one,
            // even if this attempt leaves the clip alone.
            job.replaceApplied = true;
            const auto* clip = host.generationProject().findClip (job.replaceTargetClipId);
            // The clip is compared with its copy from the request, so an edit made meanwhile is
            // not overwritten. A clip that is gone goes on to replaceClipWithResult, which reports
            // it.
            if (clip != nullptr && replaceTargetAtStart.has_value() && !(*clip == *replaceTargetAtStart))
            {
                job.clipLeftWarning = "The clip was edited while its AI results were made, so it was "
                                      "left as it is; the results wait below (REPLACE or + TRACK).";
                showOutcome();
            }
            else
                replaceClipWithResult (fresh.front(), false);
        }
    }

    // A sound asked for before its file was on disk starts playing once a source with that id has
    // one. The pending mark is cleared first, so the next update does not toggle it again.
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
        // Item and place are copied because the erase destroys the entry, and erase returns the
        // iterator for the next round. Sounds whose file has not arrived stay in the list for a
        // later update.
        const auto item = *found;
        const auto place = it->second;
        it = pendingRetrievals.erase (it);
        host.showGenerationStatus ("Adding 1 sound...", false);
        host.importSources ({item}, place.trackId, place.startFrame);
    }
    host.repaintGenerationViews();
}

bool LabGeneration::startGeneration (const LabGenerationRequest& request)
{
    if (!peers.startGeneration)
    {
        host.showGenerationStatus ("Generation needs the sound engine session.", true);
        return false;
    }
    // Wipes everything about the previous job, its replacement target included, so a clip request
    // must set its own fields after this method returns.
    job = {};
    job.active = true;
    // The position is fixed now, so moving the playhead while sounds are made does not move where
    // they are added.
    job.insertSample = host.generationPlayhead();
    job.projectId = host.generationProject().projectId;
    job.projectRevision = host.generationProject().revision;
    job.prompt = request.prompt;
    job.jobIdBeforeStart = engineStatus.jobId;
    job.messageBeforeStart = engineStatus.jobMessage;
    // Candidates already present count as known, and newCandidates leaves them out. With a and b
    // here now and a, b, c later, the shelf shows c.
    for (const auto& item : candidateSources)
        job.knownCandidateIds.add (item.id);
    replaceTargetAtStart.reset();

    reviewShelf.notStartedText = {};
    shelfDismissed = false;
    reviewShelf.replaceMode = false;
    reviewShelf.setCandidates (request.prompt, engineStatus, {});
    showReviewShelf (true);

    // Called after the job is set up, so that a status arriving during the call already meets the
    // new job and its starting values.
    peers.startGeneration (request);
    host.showGenerationStatus ("Generating " + juce::String (request.variants) + " candidate" +
                                   (request.variants == 1 ? "" : "s") + " for this project...",
                               false);
    // True means the request was passed on, not that the engine accepted it; a refusal shows up
    // later in setEngineStatus.
    return true;
}

//==============================================================================
void LabGeneration::openClipAi (const juce::String& clipId, juce::Point<int> screenPoint)
{
    const auto& project = host.generationProject();
    const Track* track = nullptr;
    const auto* clip = project.findClip (clipId, &track);
    if (clip == nullptr || track == nullptr)
        return;
    if (!peers.startGeneration)
    {
        host.showGenerationStatus ("AI needs the sound engine session (KILN connection).", true);
        return;
    }

    // The last used settings return, with the lower-case track name standing in for an empty
    // prompt.
    auto start = clipAi.getSettings();
    if (start.prompt.isEmpty())
        start.prompt = track->name.toLowerCase();
    // The old region belonged to another request, perhaps on a longer clip; equal ends make the
    // panel choose the middle third of this one.
    start.regionStartSec = start.regionEndSec = 0.0;
    const auto grid = project.tempoGrid();
    start.tempoBpm = grid.has_value() ? grid->bpm : 0.0;
    // Without a project tempo a bar counts four beats, which matters once the user types a tempo
    // in the panel.
    const auto beatsPerBar = grid.has_value() ? grid->numerator : 4;
    const auto seconds = (double) clip->timelineDurationFrames / project.projectSampleRate;

    auto panel = std::make_unique<LabClipAiPanel> (track->name, seconds, start, beatsPerBar);
    auto& lookAndFeel = host.clipAiLookAndFeel();
    panel->setLookAndFeel (&lookAndFeel);
    // The panel can outlive this object, so the callback holds a weak reference and returns false
    // when it is gone. It keeps the clip's id rather than a pointer, and the clip is looked up
    // anew on GENERATE.
    panel->onGenerate = [safe = juce::WeakReference<LabGeneration> (this), clipId] (const LabClipAi& settings)
    { return safe != nullptr && safe->generateFromClip (clipId, settings, false); };
    clipAi.open (std::move (panel), screenPoint, lookAndFeel);
}

bool LabGeneration::generateFromClip (const juce::String& clipId, const LabClipAi& settings, bool runNow)
{
    // Remembered before any check, so the next panel opens with these settings even if this
    // request fails.
    clipAi.remember (settings);
    const auto& project = host.generationProject();
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
        return false;
    juce::File projectFolder;
    if (juce::String error; !host.ensureGenerationFolder (projectFolder, error))
    {
        host.showGenerationStatus (error, true);
        return false;
    }

    // The clip is rendered on the job pool (or here with runNow); the request goes out when its copy is on disk.
    const auto copy = clipAloneProject (project, *owner, *clip);
    auto snapshot = buildRenderMixSnapshot (copy, host.generationMedia());
    const auto folder = projectFolder.getChildFile ("ai-sources");
    const auto base = stagedClipBaseName (owner->name, project.revision);
    // With runNow the result tells whether the request went out; on the queued path true means
    // only that the render was queued.
    if (runNow)
    {
        // The clip is copied by value for the later comparison, since the pointer refers into a
        // project that may be edited.
        const auto clipAtStart = *clip;
        return onClipStaged (clipId, settings, clipAtStart,
                             bounceProject (copy, *snapshot, freeStagedClipTarget (folder, base), nullptr));
    }
    // The work runs in two stages. The first bounces the clip to a free file name, and the
    // function it returns continues with onClipStaged, which looks at the live project and the
    // views.
    host.queueGenerationJob (
        [this, copy, snapshot, folder, base, clipId, settings, clipAtStart = *clip]() -> std::function<void()>
        {
            auto staged = std::make_shared<BounceResult> (
                bounceProject (copy, *snapshot, freeStagedClipTarget (folder, base), nullptr));
            return [this, staged, clipId, settings, clipAtStart]
            { onClipStaged (clipId, settings, clipAtStart, *staged); };
        });
    return true;
}

bool LabGeneration::onClipStaged (const juce::String& clipId, const LabClipAi& settings, const Clip& clipAtStart,
                                  const BounceResult& staged)
{
    if (!staged.ok)
    {
        host.showGenerationStatus (staged.message, true);
        return false;
    }
    const auto& project = host.generationProject();
    const auto* clip = project.findClip (clipId);
    // The file holds the clip as it was at the start. If the clip has been removed or edited
    // since, results would not match it, so nothing is sent.
    if (clip == nullptr || !(*clip == clipAtStart))
    {
        host.showGenerationStatus (
            "The clip changed while it was prepared for the engine, so nothing was sent. Open AI on it again.", true);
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
    // An amount of 0 is raised to 0.01 and anything above 1 is cut to 1, the same limits as the
    // panel's 1 to 100 %.
    request.options.amount = juce::jlimit (0.01, 1.0, settings.amount);
    if (settings.mode == "inpaint")
    {
        request.options.startSec = settings.regionStartSec;
        request.options.endSec = settings.regionEndSec;
    }
    else if (settings.mode == "continue")
    {
        // The new part starts at the clip's end and stops at 120 s at the latest: a 118 s clip
        // continued by 4 s ends at 120.
        request.options.startSec = clipSec;
        request.options.endSec = juce::jmin (clipSec + settings.continueSec, 120.0);
    }

    if (!startGeneration (request))
        return false;
    // These fields follow startGeneration because it resets the job and replaceTargetAtStart; set
    // earlier, they would be lost.
    job.replaceTargetClipId = clipId;
    job.replaceWithFirst = settings.replaceWithFirst;
    // Replaces the playhead noted by startGeneration, so a result added as a track lines up with
    // the clip it came from.
    job.insertSample = clipAtStart.timelineStartFrame;
    // setSources compares the clip with this copy before it puts the first result in its place.
    replaceTargetAtStart = clipAtStart;
    reviewShelf.replaceMode = true;
    reviewShelf.repaint();
    const auto verb = settings.mode == "inpaint"    ? "Regenerating the region of the clip"
                      : settings.mode == "continue" ? "Continuing the clip"
                                                    : "Making variations of the clip";
    // Takes the place of the general "Generating" text that startGeneration has just shown.
    host.showGenerationStatus (juce::String (verb) + (settings.replaceWithFirst
                                                          ? ": the first result replaces it."
                                                          : ": results arrive below (REPLACE or + TRACK)."),
                               false);
    return true;
}

// Renders the clip as generateFromClip does, but at once on the calling thread and without sending
// a request. On failure the returned file is empty and error holds the reason.
juce::File LabGeneration::stageClipAudio (const juce::String& clipId, juce::String& error)
{
    const auto& project = host.generationProject();
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
    {
        error = "That clip no longer exists.";
        return {};
    }
    juce::File projectFolder;
    if (!host.ensureGenerationFolder (projectFolder, error))
        return {};
    const auto copy = clipAloneProject (project, *owner, *clip);
    const auto target = freeStagedClipTarget (projectFolder.getChildFile ("ai-sources"),
                                              stagedClipBaseName (owner->name, project.revision));
    const auto result = bounceProject (copy, *buildRenderMixSnapshot (copy, host.generationMedia()), target, nullptr);
    if (!result.ok)
    {
        error = result.message;
        return {};
    }
    return result.file;
}

//==============================================================================
void LabGeneration::replaceClipWithResult (const SourceItem& result, bool importNow)
{
    // The target comes from the current job, so a REPLACE on the shelf acts on the clip that job
    // was made from or, after a replacement, on its successor.
    const auto clipId = job.replaceTargetClipId;
    const auto* clip = clipId.isEmpty() ? nullptr : host.generationProject().findClip (clipId);
    if (clip == nullptr)
    {
        host.showGenerationStatus ("The clip these results were made from is gone; use + TRACK.", true);
        return;
    }
    const auto key = replacementKeyOf (result);
    const auto start = clip->timelineStartFrame;
    // The target and the clip's present state are filed under the result's key before the import
    // starts. The import may finish later, and the key is how the result is then recognised as a
    // replacement.
    replacementTargets[key] = clipId;
    replacementStates[key] = *clip;

    juce::File folder;
    juce::String error;
    // The immediate import needs importNow, a file on disk and a project folder; otherwise the
    // result takes the same route as an added sound, still marked as a replacement.
    if (!importNow || !result.file.existsAsFile() || !host.ensureGenerationFolder (folder, error))
    {
        host.addGeneratedSource (result, {}, start);
        return;
    }
    if (!host.importResultNow (result, start, error))
    {
        // After a failed import both entries go, or a later plain add of the same result would be
        // taken for a replacement.
        replacementTargets.erase (key);
        replacementStates.erase (key);
        host.showGenerationStatus (error, true);
    }
}

bool LabGeneration::replacementStillFits (const juce::String& clipId, const juce::String& resultKey)
{
    const auto state = replacementStates.find (resultKey);
    // With no state on record there is nothing to compare, so the replacement may proceed.
    if (state == replacementStates.end())
        return true;
    // The state is copied out and removed at once: it serves for one check, whatever the answer.
    const auto asked = state->second;
    replacementStates.erase (state);
    const auto* clip = host.generationProject().findClip (clipId);
    if (clip == nullptr || *clip == asked)
        return true; // a vanished clip is reported by the replacement itself
    host.showGenerationStatus (
        "The clip was edited after REPLACE was asked for, so it was left as it is; use REPLACE again or "
        "+ TRACK.",
        true);
    return false;
}

bool LabGeneration::isReplacementResult (const SourceItem& item) const
{
    // Just looks, and leaves the entry for takeReplacementTarget.
    return replacementTargets.count (replacementKeyOf (item)) > 0;
}

std::optional<juce::String> LabGeneration::takeReplacementTarget (const SourceItem& item)
{
    const auto target = replacementTargets.find (replacementKeyOf (item));
    if (target == replacementTargets.end())
        return std::nullopt;
    // The id is copied before the entry is erased. Taking the target uses it up, so adding the
    // same result again is an ordinary add unless REPLACE is chosen anew.
    const auto clipId = target->second;
    replacementTargets.erase (target);
    return clipId;
}

void LabGeneration::clipReplaced (const juce::String& clipId, const juce::String& newClipId)
{
    // The replacement has a new id, so the job moves on to it; another result can then replace the
    // clip that took the old one's place.
    if (job.replaceTargetClipId == clipId)
        job.replaceTargetClipId = newClipId;
}

//==============================================================================
void LabGeneration::retrieveThenAdd (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame)
{
    if (peers.retrieveSound)
    {
        // The place is noted before the retrieval starts, so it is there whenever setSources finds
        // the file. Asking again for the same sound overwrites the place, and the sound is added
        // once, at the latest one.
        pendingRetrievals[item.id] = {trackId, startFrame};
        peers.retrieveSound (item.id);
        host.showGenerationStatus ("Retrieving " + item.label + "...", false);
    }
    else
        host.showGenerationStatus ("Connect the engine to add Library sounds.", true);
}

const SourceItem* LabGeneration::findSource (const juce::String& artifactId) const
{
    // The library is searched before the candidates. The pointer leads into these lists and is
    // valid until setSources replaces them.
    for (const auto* list : {&librarySources, &candidateSources})
        for (const auto& item : *list)
            if (item.id == artifactId)
                return &item;
    return nullptr;
}

std::vector<SourceItem> LabGeneration::newCandidates() const
{
    std::vector<SourceItem> items;
    // Keeps the order of candidateSources, so the first item is the one that replaceWithFirst
    // uses.
    for (const auto& item : candidateSources)
        if (!job.knownCandidateIds.contains (item.id))
            items.push_back (item);
    return items;
}

void LabGeneration::leaveProject()
{
    // These entries name tracks and clips of the project being left, so a late result must not
    // find them.
    pendingRetrievals.clear();
    replacementTargets.clear();
    replacementStates.clear();
    // The job itself stays active and its candidates can still reach the shelf, but the first one
    // no longer replaces a clip by itself.
    job.replaceWithFirst = false;
}
} // namespace tonekiln::lab
