#pragma once

// Runs the engine launcher as a child process with a bounded, cancellable wait, reading its standard
// output while it runs so that neither a chatty launcher nor a daemon holding the pipe can block.

#include <juce_core/juce_core.h>

#include <functional>

namespace tonekiln
{
struct LauncherRun
{
    bool started = false;
    bool cancelled = false;
    bool timedOut = false;
    bool outputOverflow = false; // more than the cap arrived; the launcher was killed
    int exitCode = -1;           // -1 when it did not exit normally
    juce::String output;
};

/** Starts argv[0] (an absolute path) with the rest as arguments, standard input and error on
    /dev/null and no other inherited descriptors. Every 100 ms at most it tests for cancellation and
    the time limit; either kills the child. */
LauncherRun runLauncherProcess (const juce::StringArray& argv, const std::function<bool()>& shouldCancel,
                                int timeLimitMs, size_t outputCapBytes);
} // namespace tonekiln
