#pragma once

// The recovery journal: a one-line JSON copy of the live project in the LAB root's "recovery" folder,
// written shortly after each edit of a project that has a folder, listed at start when it is newer
// than the saved project, and deleted after a save or a discard.

#include "lab/model/Project.h"

#include <vector>

namespace tonekiln::lab
{
inline constexpr const char* recoverySchemaId = "tonekiln.lab_recovery.v1";

struct RecoveryEntry
{
    juce::File journalFile;
    juce::File packageFolder; // the project folder named by the journal
    Project project;
    juce::Time journalTime; // the journal file's last modification time
};

/** Writes (or replaces) the project's journal; the project folder may be an invalid File. A journal
    the disk did not confirm (its folder could not be synced) is written, with a sentence in
    `warning`, which is emptied first. */
bool writeRecoveryJournal (const juce::File& labRoot, const Project& project, const juce::File& projectFolder,
                           juce::String& error, juce::String* warning = nullptr);

/** The restorable journals, newest first. Deletes the journals whose project folder holds a saved
    "project.json" of the same project that is at least as new. */
std::vector<RecoveryEntry> listRecoveryJournals (const juce::File& labRoot);

/** Deletes the project's journal and any temporary of it; reports nothing. */
void deleteRecoveryJournal (const juce::File& labRoot, const juce::String& projectId);
} // namespace tonekiln::lab
