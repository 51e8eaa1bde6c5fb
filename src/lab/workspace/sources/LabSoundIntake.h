#pragma once

// Sounds entering the LAB: listed sounds and files by their drag keys, each imported through a private stage on
// the job pool (or at once in the calling thread), linked into the project media and placed on a track, a result
// that replaces its clip, renders placed at their recorded start, and the tracks a bounce mutes once it is placed.

#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"
#include "lab/workspace/generation/LabGeneration.h"
#include "lab/workspace/sources/LabSoundIntakeHost.h"
#include "lab/workspace/sources/SourceItem.h"

#include <map>
#include <vector>

namespace tonekiln::lab
{
class LabSoundIntake
{
public:
    /** generation holds the listed sounds, those being fetched and the results waiting to replace a clip. */
    LabSoundIntake (LabSoundIntakeHost& host, LabGeneration& generation);

    /** "artifact:" keys name listed sounds, absolute paths files (a file in "renders" is a render). */
    void addByKey (const juce::StringArray& keys, const juce::String& trackId, juce::int64 startFrame);
    /** A new track when trackId is empty; a Library sound or result that is not local yet is fetched first. */
    void add (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame);
    /** Sounds on disk, each imported on the job pool and placed when its stage is ready. */
    void importLater (const std::vector<SourceItem>& items, const juce::String& trackId, juce::int64 startFrame);
    /** The import done at once in the calling thread; false with the error on failure. */
    bool addFileNow (const juce::File& file, const juce::String& label, juce::int64 startFrame, juce::String& error,
                     const juce::String& trackId);
    /** A result's file imported in the calling thread and placed; false with the error when the import failed. */
    bool importResultNow (const SourceItem& result, juce::int64 startFrame, juce::String& error);
    /** A render of this project on a new track at the start its provenance records (0 without one). */
    void addRender (const juce::File& render);
    /** A droppable source's length in project frames; 0 when it is unknown. */
    juce::int64 lengthForKey (const juce::String& sourceKey) const;

    /** The tracks to mute once the bounced file is placed. */
    void muteWhenPlaced (const juce::File& bounced, const juce::StringArray& tracks);
    /** Another project is installed: no bounce waits to mute its tracks. */
    void leaveProject() { bounceMutes.clear(); }

private:
    void onImported (const juce::File& stage, const SourceItem& item, const ImportResult& imported,
                     const DecodeResult& decoded, const juce::String& trackId, juce::int64 startFrame);
    /** A new clip on the track (a new track when taken), or the replacement of a clip AI target; commits. */
    bool place (const Asset& asset, const SourceItem& item, const juce::String& trackId, juce::int64 startFrame);

    LabSoundIntakeHost& host;
    LabGeneration& generation;
    std::map<juce::String, juce::StringArray> bounceMutes; // a bounced file's path -> the tracks muted when placed

    JUCE_DECLARE_NON_COPYABLE (LabSoundIntake)
};
} // namespace tonekiln::lab
