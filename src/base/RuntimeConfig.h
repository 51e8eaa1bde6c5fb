#pragma once

// The read-only runtime file beside the executable and the resolvers of the client state folder,
// the Library folder and the UI preferences file. Nothing is cached: every call reads afresh.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct RuntimeConfig
{
    bool exists = false;
    bool valid = false;
    juce::File launcherPath;
    juce::File stateDirectory;
    juce::File libraryRoot;
    juce::String error;
};

/** True when a path text is absolute on this platform (a leading "/"). */
bool isAbsolutePathText (const juce::String& path);

/** Reads an environment variable; unset and empty are the same (empty text). */
juce::String environmentValue (const char* name);

juce::File runtimeConfigFile();
RuntimeConfig loadRuntimeConfig (const juce::File& file);
juce::File clientStateDirectory();
juce::File libraryFolder();
juce::File uiPreferencesFile();
juce::String stateFolderProblem();
} // namespace tonekiln
