#pragma once

// Starting outside programs without a shell: the argument list goes straight to the program, so no
// file name can ever become a command. The shell's open and reveal actions go through here.

#include <juce_core/juce_core.h>

#include <functional>

namespace tonekiln
{
/** Starts argv[0] (looked up on PATH) with the other entries as its arguments, in a session of its
    own, and returns at once without waiting for it. False when it could not be started. */
bool launchDetached (const juce::StringArray& argv);

/** Opens an existing folder in the file manager ("xdg-open"); false, and nothing started, for a
    missing folder or an empty path. */
bool openFolderInFileManager (const juce::File& folder);

/** Test seam: when set, launchDetached hands the argument list to it instead of starting anything. */
void setLaunchHook (std::function<bool (const juce::StringArray&)> hook);
} // namespace tonekiln
