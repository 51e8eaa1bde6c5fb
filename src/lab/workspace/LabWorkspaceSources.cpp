// Sounds entering the LAB: added sounds and files (imported through a private stage on the job pool,
// then linked into the project media and placed), drops on the workspace, renders placed at their
// recorded start, and a generation result imported at once.
#include "lab/workspace/LabWorkspace.h"

#include "base/JsonValues.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RenderProvenanceOfAsset.h"
#include "lab/engine/StageFolder.h"
#include "lab/model/ClipPlacement.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/workspace/LinkOrCopyMedia.h"
#include "lab/workspace/NewClipLabel.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/TimelineDrop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// The stage travels with the results because onSourceImported still links the media out of its
// folder after the job has ended.
struct ImportOutcome
{
    std::shared_ptr<AuthoringStage> stage;
    ImportResult import;
    DecodeResult decode;
};

/** The import job's work: the item's file stored, verified and decoded inside a new stage beside the project. */
ImportOutcome importIntoStage (const SourceItem& item, const juce::File& projectFolder, int sampleRate)
{
    ImportOutcome outcome;
    outcome.stage = AuthoringStage::create (projectFolder);
    // An empty path means that no stage could be made. The error is passed back in the outcome,
    // since a job thread cannot write the status line.
    if (outcome.stage->path() == juce::File())
    {
        outcome.import.error = "Could not prepare an isolated import.";
        return outcome;
    }
    // Stores into the stage and not into the project's media, which is touched only once
    // onSourceImported accepts the result. Decoding reads the stored copy, so it waits for a
    // successful import.
    outcome.import = importWavIntoProject (item.file, outcome.stage->path());
    if (outcome.import.ok)
    {
        setAssetProvenance (outcome.import.asset, item.kind, item.id, item.label, item.file, projectFolder);
        outcome.decode = decodeProjectAsset (outcome.stage->path(), outcome.import.asset, sampleRate);
    }
    return outcome;
}

// Sounds of these two kinds can be fetched through generation when their file is not on disk,
// which addSource relies on.
bool isEngineSound (const SourceItem& item)
{
    return item.kind == SourceItem::librarySound || item.kind == SourceItem::generationResult;
}
} // namespace

// A key is either "artifact:" followed by an id or an absolute path. Other keys and unknown ids
// are skipped without a message. All items get the same start frame, so several files dropped
// together begin at the same place.
void LabWorkspace::addSourcesByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame)
{
    const auto renders = projectFolder == juce::File() ? juce::File() : projectFolder.getChildFile ("renders");
    std::vector<SourceItem> items;
    for (const auto& key : keys)
    {
        if (key.startsWith ("artifact:"))
        {
            // For "artifact:abc" the id looked up is "abc". The found item is copied, so the list
            // does not depend on that pointer staying valid.
            if (const auto* found = generation.findSource (key.fromFirstOccurrenceOf ("artifact:", false, false)))
                items.push_back (*found);
            continue;
        }
        if (!key.startsWithChar ('/')) // only absolute paths name files here
            continue;
        SourceItem item;
        item.file = juce::File (key);
        // Without a project folder renders is empty, and every path counts as a local file.
        item.kind = renders != juce::File() && item.file.isAChildOf (renders) ? SourceItem::projectRender
                                                                              : SourceItem::localFile;
        items.push_back (item);
    }
    for (const auto& item : items)
        addSource (item, trackId, startFrame);
}

// A missing local file or render still goes to the import job, where the failure is reported by
// name. Only a library sound or generation result without a file is retrieved first.
void LabWorkspace::addSource (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame)
{
    if (!isEngineSound (item) || item.file.existsAsFile())
        addSourcesJob ({item}, trackId, startFrame);
    else
        generation.retrieveThenAdd (item, trackId, startFrame);
}

// Queues one job for each item, so one failed import does not stop the others, and the sounds can
// arrive in a different order from the list.
void LabWorkspace::addSourcesJob (const std::vector<SourceItem>& items, const juce::String& trackId,
                                  juce::int64 startFrame)
{
    if (!ensureProjectFolder() || items.empty())
        return;
    setStatus ("Adding " + juce::String ((int) items.size()) + (items.size() == 1 ? " sound..." : " sounds..."), false);

    for (const auto& item : items)
    {
        // The job gets copies of all it needs. Inside the lambda, generation is the captured job
        // number and not the member of that name.
        jobPool.addJob (
            [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, generation = jobGeneration,
             folder = projectFolder, rate = project.projectSampleRate, item, trackId, startFrame]
            {
                auto outcome = std::make_shared<ImportOutcome> (importIntoStage (item, folder, rate));
                juce::MessageManager::callAsync (
                    [safe, epoch, generation, item, trackId, startFrame, outcome]
                    {
                        // A result is dropped if the workspace is gone, another project was opened
                        // or the job number moved on. Without this test a late import could land
                        // in the wrong project.
                        if (safe == nullptr || safe->projectEpoch != epoch || safe->jobGeneration != generation)
                            return;
                        safe->onSourceImported (outcome->stage->path(), item, outcome->import, outcome->decode, trackId,
                                                startFrame);
                    });
            });
    }
}

// Runs on the message thread and commits in steps: link the media into the project, register its
// decoded audio, then place it. An import or decode failure returns before the project's media or
// clips change.
void LabWorkspace::onSourceImported (const juce::File& stage, const SourceItem& item, const ImportResult& imported,
                                     const DecodeResult& decoded, const juce::String& trackId, juce::int64 startFrame)
{
    const auto name = item.label.isNotEmpty() ? item.label : item.file.getFileName();
    if (!imported.ok)
    {
        setStatus (name + ": " + imported.error, true);
        return;
    }

    const auto& asset = imported.asset;
    const auto finalFile = projectFolder.getChildFile (asset.path);
    // Has to be read before linkOrCopyMedia, because after a successful commit the file is there
    // in either case.
    const auto storedOnce = finalFile.existsAsFile();
    if (decoded.status != DecodeResult::success || decoded.asset == nullptr ||
        !linkOrCopyMedia (stage.getChildFile (asset.path), finalFile, asset.sha256))
    {
        setStatus ("Sound import could not be committed safely.", true);
        return;
    }

    // Both maps are keyed by the content hash, so clips of the same audio share one decoded asset.
    // They are filled before placeAsset so that the new clip finds its audio at once.
    mediaStatus[asset.sha256] = decoded.status;
    decodedMedia[asset.sha256] = decoded.asset;
    // Asked beforehand because placeAsset takes the replacement target.
    const auto replacing = generation.isReplacementResult (item);
    if (!placeAsset (asset, item, trackId, startFrame) || replacing)
        return; // a refusal or a replacement has said so

    const auto at = formatTime (startFrame, project.projectSampleRate, false);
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

// Either swaps an existing clip for the asset or places a new clip. In the first case trackId and
// startFrame are not used. Callers such as addFileAsClip read statusText after a false return, so
// a refusal has to leave its reason there.
bool LabWorkspace::placeAsset (const Asset& asset, const SourceItem& item, const juce::String& trackId,
                               juce::int64 startFrame)
{
    if (const auto target = generation.takeReplacementTarget (item))
    {
        const auto clipId = *target;
        // The project can have been edited while the result was being made, so the clip is checked
        // again before it is touched.
        if (!generation.replacementStillFits (clipId, replacementKeyOf (item)))
            return false;
        juce::String error;
        const auto newClipId = replaceClipWithAsset (project, clipId, asset, error);
        if (newClipId.isEmpty())
        {
            setStatus (error, true);
            return false;
        }
        generation.clipReplaced (clipId, newClipId);
        project.setSelectedClips ({newClipId});
        commitEdit (true);
        setStatus ("The clip was replaced by " + (item.label.isNotEmpty() ? item.label : juce::String ("the result")) +
                       " (Ctrl+Z restores it). Nothing was kept to the Library.",
                   false);
        return true;
    }

    const auto label = newClipLabel (item, asset);
    const auto clipId = placeAssetAsClip (project, asset, trackId, startFrame, label);
    if (clipId.isEmpty())
    {
        setStatus ("The sound could not be placed.", true);
        return false;
    }
    project.setSelectedClips ({clipId});

    // Bounced source tracks are muted only now that their render is in place, and before
    // commitEdit so that clip and mutes go into the same commit. The entry is erased so that
    // adding the same render again later mutes nothing.
    if (const auto mutes = bounceMutes.find (item.file.getFullPathName()); mutes != bounceMutes.end())
    {
        for (const auto& id : mutes->second)
            project.setTrackMute (id, true);
        bounceMutes.erase (mutes);
    }

    // True only for the first clip of a project, so later additions leave the user's zoom alone.
    if (project.tracks.size() == 1 && project.tracks[0].clips.size() == 1)
        timeline.zoomToFit();
    // The lane is found through the new clip because trackId can be empty.
    const Track* owner = nullptr;
    project.findClip (clipId, &owner);
    timeline.scrollToLane (project.trackIndex (owner->trackId));
    // Comes after the selection and the mutes so that the commit covers them too.
    commitEdit (true);
    return true;
}

// Does the whole import on the calling thread, straight into the project folder and without a
// stage, so a long file holds the caller up. On failure error carries the reason.
bool LabWorkspace::addFileAsClip (const juce::File& file, const juce::String& label, juce::int64 startFrame,
                                  juce::String& error, const juce::String& trackId)
{
    if (!ensureProjectFolder())
    {
        // ensureProjectFolder returns only a flag, so the text is taken from the status line.
        error = statusText;
        return false;
    }
    SourceItem item;
    item.file = file;
    item.label = label;
    item.kind =
        file.isAChildOf (projectFolder.getChildFile ("renders")) ? SourceItem::projectRender : SourceItem::localFile;

    auto imported = importWavIntoProject (file, projectFolder);
    if (!imported.ok)
    {
        error = imported.error;
        return false;
    }
    setAssetProvenance (imported.asset, item.kind, item.id, item.label, item.file, projectFolder);
    if (!placeAsset (imported.asset, item, trackId, startFrame))
    {
        error = statusText;
        return false;
    }
    const auto decoded = decodeProjectAsset (projectFolder, imported.asset, project.projectSampleRate);
    // The status is kept for a failed decode as well. The clip then stays in the project without
    // an entry in decodedMedia.
    mediaStatus[imported.asset.sha256] = decoded.status;
    if (decoded.asset != nullptr)
        decodedMedia[imported.asset.sha256] = decoded.asset;
    // placeAsset has already committed the clip, but before its audio was decoded. The mix is
    // pushed again so that the engine gets the sound.
    pushMixSnapshot();
    updateControls();
    return true;
}

// Needs an existing project folder, since it does not call ensureProjectFolder itself. Unlike
// addFileAsClip it decodes before placing. The work is done on the calling thread.
bool LabWorkspace::importResultNow (const SourceItem& result, juce::int64 startFrame, juce::String& error)
{
    auto imported = importWavIntoProject (result.file, projectFolder);
    if (!imported.ok)
    {
        error = imported.error;
        return false;
    }
    setAssetProvenance (imported.asset, result.kind, result.id, result.label, result.file, projectFolder);
    const auto decoded = decodeProjectAsset (projectFolder, imported.asset, project.projectSampleRate);
    mediaStatus[imported.asset.sha256] = decoded.status;
    if (decoded.asset != nullptr)
        decodedMedia[imported.asset.sha256] = decoded.asset;
    placeAsset (imported.asset, result, {}, startFrame);
    pushMixSnapshot();
    updateControls();
    return true;
}

void LabWorkspace::chooseFilesToAdd()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Add sounds to LAB", juce::File(), "*.wav", true);
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::canSelectMultipleItems,
        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const juce::FileChooser& chooser)
        {
            juce::StringArray paths;
            for (const auto& file : chooser.getResults())
                paths.add (file.getFullPathName());
            // A cancelled dialog gives an empty list, and the panel then stays open.
            if (safe == nullptr || paths.isEmpty())
                return;
            safe->hideAddSound();
            // The playhead is read once the files are chosen, so it counts where playback stands
            // then and not when the dialog opened.
            safe->addSourcesByKey (paths, {}, safe->playheadFrame());
        });
}

bool LabWorkspace::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isDroppableFileList (files);
}

// The drop position is ignored and the files start at the playhead.
void LabWorkspace::filesDropped (const juce::StringArray& files, int, int)
{
    if (isDroppableFileList (files))
        addSourcesByKey (files, {}, playheadFrame());
}

// The start frame comes from the render's provenance, so a part rendered from frame 96000 goes
// back to frame 96000 and lines up with its sources.
void LabWorkspace::addRenderToTimeline (const juce::File& render)
{
    if (!render.existsAsFile())
    {
        setStatus ("The render file is no longer there: " + render.getFullPathName(), true);
        return;
    }
    const auto start = jsonToInt64 (readRenderProvenance (render)["output"]["startFrame"]);
    addSourcesByKey ({render.getFullPathName()}, {}, start);
}

// Gives the length in frames at the project's rate, or 0 when the key is unknown or the file
// cannot be read as WAV. An artifact of 2.5 seconds in a 48000 Hz project gives 120000, taken from
// its stated duration without opening a file.
juce::int64 LabWorkspace::sourceLengthForKey (const juce::String& sourceKey) const
{
    if (sourceKey.startsWith ("artifact:"))
    {
        const auto* item = generation.findSource (sourceKey.fromFirstOccurrenceOf ("artifact:", false, false));
        return item != nullptr ? (juce::int64) std::llround (project.projectSampleRate * item->durationSec) : 0;
    }

    if (!sourceKey.startsWithChar ('/'))
        return 0;
    auto stream = juce::File (sourceKey).createInputStream();
    if (stream == nullptr)
        return 0;
    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence release. The true argument makes JUCE delete the
    // stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return 0;
    // The file's own rate can differ from the project's, so its frame count is converted before it
    // is used as a timeline length. The test above has already ruled out a rate of zero.
    return convertFrameCount (reader->lengthInSamples, (int) reader->sampleRate, project.projectSampleRate);
}

} // namespace tonekiln::lab
