/*
 * Keeps each sound as a WAV named by the SHA-256 of its bytes, with a JSON record beside it and a
 * copy of that record in a map. open must run before lookups, as it fills the map from disk. add
 * and keep write to disk first and change the map after, under one lock, so the map does not show
 * a record that failed to save.
 */
#include "refengine/engine/ArtifactStore.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "refengine/engine/ApiReply.h"

#include <algorithm>

namespace tonekiln::refengine
{
ArtifactStore::ArtifactStore (const juce::File& dataDirectory) : folder (dataDirectory.getChildFile ("artifacts")) {}

juce::Result ArtifactStore::open()
{
    if (!folder.isDirectory() && !folder.createDirectory())
        return juce::Result::fail ("The store folder " + folder.getFullPathName() + " could not be created.");

    std::lock_guard<std::mutex> guard (lock);
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        const auto id = file.getFileNameWithoutExtension();
        // The pattern also matches "<id>.lineage.json", whose remaining name "<id>.lineage" is no
        // plain hash. A record without its audio is passed over too.
        if (!isSha256Hex (id) || !folder.getChildFile (id + ".wav").existsAsFile())
            continue;
        juce::MemoryBlock bytes;
        juce::var record;
        // An unreadable or unparsable record is skipped, so one bad file does not fail the whole
        // open.
        if (!readFileCapped (file, 65536, bytes) || !tonekiln::parseJson (bytes.toString(), record).wasOk())
            continue;
        if (record.getProperty ("artifactId", {}).toString() == id)
            records[id] = record;
    }
    return juce::Result::ok();
}

bool ArtifactStore::writeRecordLocked (const juce::String& artifactId, const juce::var& record)
{
    // The caller must hold the lock, as add and keep do.
    return writeAtomically (folder.getChildFile (artifactId + ".json"), toJson (record)).ok;
}

juce::String ArtifactStore::add (const juce::MemoryBlock& wav,
                                 const std::function<juce::var (const juce::String&)>& makeRecord, juce::String& error)
{
    const auto id = sha256Hex (wav.getData(), wav.getSize());
    std::lock_guard<std::mutex> guard (lock);
    // Equal bytes give an equal id, so the first record stands and makeRecord is not called.
    if (records.count (id) > 0)
        return id;

    const auto audio = folder.getChildFile (id + ".wav");
    // Audio goes before the record, because open drops a record that has no WAV. A file left by an
    // earlier failed add is reused when its size matches.
    if (!audio.existsAsFile() || audio.getSize() != (juce::int64) wav.getSize())
    {
        const auto written = writeAtomically (audio, wav.getData(), wav.getSize());
        if (!written.ok)
        {
            error = written.error;
            return {};
        }
    }
    // This callback runs with the lock held, so it must not call back into the store.
    const auto record = makeRecord (id);
    if (!writeRecordLocked (id, record))
    {
        error = "The sound's record could not be written.";
        return {};
    }
    records[id] = record;
    return id;
}

juce::var ArtifactStore::record (const juce::String& artifactId) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = records.find (artifactId);
    return it == records.end() ? juce::var() : it->second;
}

juce::File ArtifactStore::audioFile (const juce::String& artifactId) const
{
    return folder.getChildFile (artifactId + ".wav");
}

ArtifactStore::KeepOutcome ArtifactStore::keep (const juce::String& artifactId)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = records.find (artifactId);
    if (it == records.end())
        return KeepOutcome::unknown;
    if (it->second["feedback"].getProperty ("decision", {}).toString() == "keep")
        return KeepOutcome::kept;
    // Copies of a juce::var share one object, and record hands such copies out. Cloning leaves
    // those untouched, and leaves the map as it was if the write fails.
    auto updated = it->second.clone();
    updated.getDynamicObject()->setProperty ("feedback", object ({{"decision", "keep"}}));
    if (!writeRecordLocked (artifactId, updated))
        return KeepOutcome::failed;
    it->second = updated;
    return KeepOutcome::kept;
}

juce::Array<juce::var> ArtifactStore::keptRecords() const
{
    juce::Array<juce::var> kept;
    {
        std::lock_guard<std::mutex> guard (lock);
        for (const auto& entry : records)
            if (entry.second["feedback"].getProperty ("decision", {}).toString() == "keep")
                kept.add (entry.second);
    }
    // Sorting createdAt as text works for fixed-width UTC times, where later means greater. Equal
    // times stay in id order, the order of the map.
    std::stable_sort (kept.begin(), kept.end(),
                      [] (const juce::var& a, const juce::var& b)
                      { return a["createdAt"].toString() > b["createdAt"].toString(); });
    return kept;
}

bool ArtifactStore::storeLineage (const juce::String& artifactId, const juce::var& lineage)
{
    return writeAtomically (folder.getChildFile (artifactId + ".lineage.json"), toJson (lineage)).ok;
}
} // namespace tonekiln::refengine
