#pragma once

// The content-addressed store of sounds on disk: "<id>.wav" holds the exact bytes whose SHA-256
// is the id and is never rewritten; "<id>.json" holds the record (rewritten only to mark a keep);
// "<id>.lineage.json" holds a bounce's lineage. The store survives engine restarts.

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <mutex>

namespace tonekiln::refengine
{
class ArtifactStore
{
public:
    explicit ArtifactStore (const juce::File& dataDirectory);

    /** Creates the folder and loads the records already there. */
    juce::Result open();

    /** Stores WAV bytes under their hash. A new id gets the record `makeRecord` builds; a known id keeps
        its record. Returns the id, or empty with `error` set. */
    juce::String add (const juce::MemoryBlock& wav, const std::function<juce::var (const juce::String&)>& makeRecord,
                      juce::String& error);

    /** The record of an id, or void. */
    juce::var record (const juce::String& artifactId) const;
    juce::File audioFile (const juce::String& artifactId) const;

    enum class KeepOutcome
    {
        kept,
        unknown,
        failed
    };
    KeepOutcome keep (const juce::String& artifactId);

    /** Every kept record, newest first. */
    juce::Array<juce::var> keptRecords() const;

    bool storeLineage (const juce::String& artifactId, const juce::var& lineage);

private:
    bool writeRecordLocked (const juce::String& artifactId, const juce::var& record);

    juce::File folder;
    mutable std::mutex lock;
    std::map<juce::String, juce::var> records;
};
} // namespace tonekiln::refengine
