#pragma once

// Loading a project from its folder and saving it there. A save never writes over the last good
// "project.json": it writes a temporary, reads it back through the full reader, keeps the previous
// file as a checkpoint and renames the new file over the old one in one step. A load never changes
// or deletes a file it cannot read; it puts a copy aside and says where earlier versions are.

#include "lab/model/Project.h"

#include <functional>

namespace tonekiln::lab
{
/** Largest "project.json" (and recovery journal) read; a larger file counts as damaged. */
inline constexpr juce::int64 maximumProjectFileBytes = (juce::int64) 64 << 20;

/** Reads the folder's "project.json". On success replaces the project and returns true; on failure the
    project is unchanged and error holds one message. */
bool loadProjectFolder (const juce::File& folder, Project& project, juce::String& error);

/** Writes the project into its folder. On success sets the project's updatedAt to the time written
    into the file and changes nothing else; on failure returns false with one message and the last
    saved version is still on disk. A save the disk did not confirm (its folder could not be synced)
    succeeds with a sentence in `warning`, which is emptied first. */
bool saveProjectFolder (const juce::File& folder, Project& project, juce::String& error,
                        juce::String* warning = nullptr);

/** Test seam: when set, called with the written temporary file before it is read back. */
void setSaveReadBackHook (std::function<void (const juce::File&)> hook);
} // namespace tonekiln::lab
