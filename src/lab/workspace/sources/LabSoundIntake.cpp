/*
 * Turns files, renders and generated sounds into stored project assets and places them as clips.
 * The usual route runs from addByKey through add to importLater, whose job stores and decodes the
 * file in a stage; onImported then moves it into the project and calls place. addFileNow and
 * importResultNow import straight into the project folder on the calling thread and meet the same
 * place. There a waiting replacement swaps a clip, and otherwise a new clip is added. Mutes for a
 * bounce are shared through a map keyed by file path, so muteWhenPlaced has to run before that
 * file is placed.
 */
#include "lab/workspace/sources/LabSoundIntake.h"

#include "base/JsonValues.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/RenderProvenanceOfAsset.h"
#include "lab/engine/StageFolder.h"
#include "lab/model/ClipPlacement.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/workspace/LinkOrCopyMedia.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/timeline/NewClipLabel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// Carries an import from the job to onImported. Holding the stage here keeps its folder in use
// until the file has been taken from it, and decode is only filled when import.ok is true.
struct ImportOutcome
{
    std::shared_ptr<AuthoringStage> stage;
    ImportResult import;
    DecodeResult decode;
};

/** The import job's work: the item's file stored, verified and decoded inside a new stage beside the project. */
ImportOutcome importIntoStage (const SourceItem& item, const juce::File& projectFolder, int sampleRate)
{
    // Works only on its arguments and the new stage, so it can run off the main thread. A failure
    // comes back in import.error, and the project's own media is left alone.
    ImportOutcome outcome;
    outcome.stage = AuthoringStage::create (projectFolder);
    if (outcome.stage->path() == juce::File())
    {
        outcome.import.error = "Could not prepare an isolated import.";
        return outcome;
    }
    outcome.import = importWavIntoProject (item.file, outcome.stage->path());
    if (outcome.import.ok)
    {
        // The provenance names the item's original file and not the staged copy, which is only a
        // temporary place.
        setAssetProvenance (outcome.import.asset, item.kind, item.id, item.label, item.file, projectFolder);
        outcome.decode = decodeProjectAsset (outcome.stage->path(), outcome.import.asset, sampleRate);
    }
    return outcome;
}

// These two kinds may be known to the engine without having a file on disk yet; add uses this to
// decide whether one must be fetched first.
bool isEngineSound (const SourceItem& item)
{
    return item.kind == SourceItem::librarySound || item.kind == SourceItem::generationResult;
}
} // namespace

LabSoundIntake::LabSoundIntake (LabSoundIntakeHost& hostToUse, LabGeneration& generationToUse)
    : host (hostToUse), generation (generationToUse)
{
}

// Two forms of key are understood: artifact:ab12 looks up the source ab12, and /music/a.wav names
// a file. Unknown ids and other keys are skipped silently. All sounds found get the same track and
// start frame.
void LabSoundIntake::addByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame)
{
    const auto& projectFolder = host.intakeFolder();
    const auto renders = projectFolder == juce::File() ? juce::File() : projectFolder.getChildFile ("renders");
    // The items are copied out before the first one is added, because add may hand over to
    // generation, which owns the entries that findSource points to.
    std::vector<SourceItem> items;
    for (const auto& key : keys)
    {
        if (key.startsWith ("artifact:"))
        {
            if (const auto* found = generation.findSource (key.fromFirstOccurrenceOf ("artifact:", false, false)))
                items.push_back (*found);
            continue;
        }
        if (!key.startsWithChar ('/')) // only absolute paths name files here
            continue;
        SourceItem item;
        item.file = juce::File (key);
        // A file at any depth below the renders folder counts as a render. Without a project
        // folder renders is the empty File, and the item is a local file.
        item.kind = renders != juce::File() && item.file.isAChildOf (renders) ? SourceItem::projectRender
                                                                              : SourceItem::localFile;
        items.push_back (item);
    }
    for (const auto& item : items)
        add (item, trackId, startFrame);
}

// A local file or render goes to the import even when it is missing, so the import reports the
// problem. An engine sound without its file is retrieved first and added afterwards.
void LabSoundIntake::add (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame)
{
    if (!isEngineSound (item) || item.file.existsAsFile())
        importLater ({item}, trackId, startFrame);
    else
        generation.retrieveThenAdd (item, trackId, startFrame);
}

void LabSoundIntake::importLater (const std::vector<SourceItem>& items, const juce::String& trackId,
                                  juce::int64 startFrame)
{
    juce::File folder;
    juce::String error;
    if (!host.ensureIntakeFolder (folder, error) || items.empty())
        return;
    host.showIntakeStatus (
        "Adding " + juce::String ((int) items.size()) + (items.size() == 1 ? " sound..." : " sounds..."), false);

    // Each item gets its own job, so one bad file doesn't stop the others. The rate is read here
    // and captured by value, which keeps the job from reading the live project while it may be
    // edited.
    for (const auto& item : items)
    {
        host.queueIntakeJob (
            [this, folder, rate = host.intakeProject().projectSampleRate, item, trackId,
             startFrame]() -> std::function<void()>
            {
                // The outcome sits in a shared_ptr because a std::function has to be copyable, and
                // because this keeps the stage alive until the returned function has called
                // onImported.
                auto outcome = std::make_shared<ImportOutcome> (importIntoStage (item, folder, rate));
                return [this, item, trackId, startFrame, outcome]
                { onImported (outcome->stage->path(), item, outcome->import, outcome->decode, trackId, startFrame); };
            });
    }
}

void LabSoundIntake::onImported (const juce::File& stage, const SourceItem& item, const ImportResult& imported,
                                 const DecodeResult& decoded, const juce::String& trackId, juce::int64 startFrame)
{
    const auto name = item.label.isNotEmpty() ? item.label : item.file.getFileName();
    const auto& project = host.intakeProject();
    const auto& projectFolder = host.intakeFolder();
    if (!imported.ok)
    {
        host.showIntakeStatus (name + ": " + imported.error, true);
        return;
    }

    const auto& asset = imported.asset;
    const auto finalFile = projectFolder.getChildFile (asset.path);
    // Has to be read before linkOrCopyMedia, after which the file exists in either case and the
    // message could not tell new audio from audio stored earlier.
    const auto storedOnce = finalFile.existsAsFile();
    // The decode result is tested first, so audio that couldn't be decoded is never put into the
    // project folder. The asset's path is relative and holds for the stage and the project alike.
    if (decoded.status != DecodeResult::success || decoded.asset == nullptr ||
        !linkOrCopyMedia (stage.getChildFile (asset.path), finalFile, asset.sha256))
    {
        host.showIntakeStatus ("Sound import could not be committed safely.", true);
        return;
    }

    // The decoded audio is handed over before place commits the edit, so it is already there when
    // the new clip appears.
    host.takeImportedMedia (asset.sha256, decoded.status, decoded.asset);
    // Asked before place runs, because place takes the replacement target and the question could
    // no longer be answered afterwards.
    const auto replacing = generation.isReplacementResult (item);
    if (!place (asset, item, trackId, startFrame) || replacing)
        return; // a refusal or a replacement has said so

    // The time is worked out at the project's rate: start frame 96000 at 48000 Hz lies 2 seconds
    // in.
    const auto at = formatTime (startFrame, project.projectSampleRate, false);
    if (item.kind == SourceItem::generationResult)
        host.showIntakeStatus (
            "Added the generated sound " + name + " as a track at " + at + ". It was not kept to the Library.", false);
    else if (item.kind == SourceItem::projectRender)
        host.showIntakeStatus (item.label.isNotEmpty()
                                   ? "Bounced in place as " + name + " at " + at + " (Ctrl+Z undoes it)."
                                   : "Render added as a track at " + at + ". Mute the source tracks to hear it alone.",
                               false);
    else
        host.showIntakeStatus ("Added " + name +
                                   (storedOnce ? " (same audio already in the project; stored once)" : "") +
                                   ". The source was not changed.",
                               false);
}

// Returns true only when a clip was placed or replaced and the edit committed. A replacement stays
// at the old clip's position, so trackId and startFrame matter only for a new clip.
bool LabSoundIntake::place (const Asset& asset, const SourceItem& item, const juce::String& trackId,
                            juce::int64 startFrame)
{
    auto& project = host.intakeProject();
    if (const auto target = generation.takeReplacementTarget (item))
    {
        const auto clipId = *target;
        // The clip may have been edited or removed while the result was being made, so the fit is
        // tested again before anything changes.
        if (!generation.replacementStillFits (clipId, replacementKeyOf (item)))
            return false;
        juce::String error;
        const auto newClipId = replaceClipWithAsset (project, clipId, asset, error);
        if (newClipId.isEmpty())
        {
            host.showIntakeStatus (error, true);
            return false;
        }
        // The replacement has a new id, so both generation and the selection are moved from the
        // old id to the new one before the commit.
        generation.clipReplaced (clipId, newClipId);
        project.setSelectedClips ({newClipId});
        host.commitIntakeEdit();
        host.showIntakeStatus ("The clip was replaced by " +
                                   (item.label.isNotEmpty() ? item.label : juce::String ("the result")) +
                                   " (Ctrl+Z restores it). Nothing was kept to the Library.",
                               false);
        return true;
    }

    const auto label = newClipLabel (item, asset);
    const auto clipId = placeAssetAsClip (project, asset, trackId, startFrame, label);
    if (clipId.isEmpty())
    {
        host.showIntakeStatus ("The sound could not be placed.", true);
        return false;
    }
    project.setSelectedClips ({clipId});

    // The mutes are applied before commitIntakeEdit so that they belong to the same edit as the
    // clip. The entry is erased afterwards, and placing the same file again later mutes nothing.
    if (const auto mutes = bounceMutes.find (item.file.getFullPathName()); mutes != bounceMutes.end())
    {
        for (const auto& id : mutes->second)
            project.setTrackMute (id, true);
        bounceMutes.erase (mutes);
    }

    // The owning track is looked up from the clip because trackId may be empty, with the track
    // chosen during placing. The second argument below is true only when this is the sole clip on
    // the sole track.
    const Track* owner = nullptr;
    project.findClip (clipId, &owner);
    host.revealPlacedClip (project.trackIndex (owner->trackId),
                           project.tracks.size() == 1 && project.tracks[0].clips.size() == 1);
    host.commitIntakeEdit();
    return true;
}

// Does the whole import before returning, without a stage. False always comes with a reason in
// error.
bool LabSoundIntake::addFileNow (const juce::File& file, const juce::String& label, juce::int64 startFrame,
                                 juce::String& error, const juce::String& trackId)
{
    juce::File projectFolder;
    if (!host.ensureIntakeFolder (projectFolder, error))
        return false;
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
    // place reports a refusal on the status line and not through a return value, so the text is
    // read back from there for the caller.
    if (!place (imported.asset, item, trackId, startFrame))
    {
        error = host.intakeStatusText();
        return false;
    }
    // Decoding follows the placing here, and its status goes to the host even when it failed.
    // refreshAfterImport then lets the view pick up the audio for a clip that is already shown.
    const auto decoded = decodeProjectAsset (projectFolder, imported.asset, host.intakeProject().projectSampleRate);
    host.takeImportedMedia (imported.asset.sha256, decoded.status, decoded.asset);
    host.refreshAfterImport();
    return true;
}

// Uses the intake folder as it stands and doesn't create one, so the project must already have its
// folder. A true answer means that the audio was stored.
bool LabSoundIntake::importResultNow (const SourceItem& result, juce::int64 startFrame, juce::String& error)
{
    const auto& projectFolder = host.intakeFolder();
    auto imported = importWavIntoProject (result.file, projectFolder);
    if (!imported.ok)
    {
        error = imported.error;
        return false;
    }
    setAssetProvenance (imported.asset, result.kind, result.id, result.label, result.file, projectFolder);
    const auto decoded = decodeProjectAsset (projectFolder, imported.asset, host.intakeProject().projectSampleRate);
    host.takeImportedMedia (imported.asset.sha256, decoded.status, decoded.asset);
    place (imported.asset, result, {}, startFrame);
    host.refreshAfterImport();
    return true;
}

void LabSoundIntake::addRender (const juce::File& render)
{
    if (!render.existsAsFile())
    {
        host.showIntakeStatus ("The render file is no longer there: " + render.getFullPathName(), true);
        return;
    }
    // The start frame comes from the render's own record, so a render of a later section lands
    // where that section begins and lines up with its sources.
    const auto start = jsonToInt64 (readRenderProvenance (render)["output"]["startFrame"]);
    // The absolute path serves as the key, which lets addByKey decide whether the file counts as
    // one of this project's renders.
    addByKey ({render.getFullPathName()}, {}, start);
}

// Nothing is muted yet: the list waits until place meets a file with exactly this path. A second
// call for the same path replaces the first list.
void LabSoundIntake::muteWhenPlaced (const juce::File& bounced, const juce::StringArray& tracks)
{
    bounceMutes[bounced.getFullPathName()] = tracks;
}

// Gives the length in frames at the project's rate, with 0 for anything unknown or unreadable. A
// source of 2.5 seconds at 48000 Hz gives 120000.
juce::int64 LabSoundIntake::lengthForKey (const juce::String& sourceKey) const
{
    const auto rate = host.intakeProject().projectSampleRate;
    if (sourceKey.startsWith ("artifact:"))
    {
        const auto* item = generation.findSource (sourceKey.fromFirstOccurrenceOf ("artifact:", false, false));
        return item != nullptr ? (juce::int64) std::llround (rate * item->durationSec) : 0;
    }

    if (!sourceKey.startsWithChar ('/'))
        return 0;
    auto stream = juce::File (sourceKey).createInputStream();
    if (stream == nullptr)
        return 0;
    juce::WavAudioFormat wav;
    // The stream is released into createReaderFor, and the true makes JUCE delete it if no reader
    // can be made, so it isn't leaked for a file that is not a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return 0;
    // The file's own frames are converted to the project's rate: 88200 frames at 44100 Hz last 2
    // seconds and become 96000 at 48000.
    return convertFrameCount (reader->lengthInSamples, (int) reader->sampleRate, rate);
}
} // namespace tonekiln::lab
