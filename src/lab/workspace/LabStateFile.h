#pragma once

// "lab-state.json" in the LAB root: the folder of the last project, reopened when the LAB starts.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
inline constexpr const char* labStateFileName = "lab-state.json";
inline constexpr const char* labStateSchema = "tonekiln.lab_state.v1";
/** A larger state file counts as damaged. */
inline constexpr juce::int64 maximumLabStateBytes = 1024 * 1024;

/** The file's exact text: a two-member object, "schema" then "lastProject", in four CR LF lines, the last one
    without a line end; UTF-8 as is, quotes, backslashes and control characters escaped. */
juce::String labStateText (const juce::File& projectFolder);

/** Replaces the LAB root's state file whole, naming the project folder. False when there is no LAB root folder,
    no project folder, or the write failed (the old file is then unchanged). */
bool writeLabStateFile (const juce::File& labRoot, const juce::File& projectFolder);

/** The project folder to reopen: "lastProject" when it is an absolute path (a leading "/") of a folder holding a
    "project.json". An invalid File when the state file is missing, oversize or damaged or names nothing usable;
    the schema is not examined. */
juce::File lastProjectFolder (const juce::File& labRoot);
} // namespace tonekiln::lab
