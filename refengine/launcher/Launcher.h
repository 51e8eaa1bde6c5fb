#pragma once

// The launcher's one command, `start --client <32 hex>`: under a per-user file lock it reuses
// the engine of a live discovery record or starts a detached one, writes the record, and answers
// with one JSON line.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
struct LauncherOutcome
{
    int exitCode = 0;
    juce::String output; // everything for stdout, ending with the reply line
};

/** The reply line: `{"protocolVersion":1,"discovery":…}` or `{"protocolVersion":1,"error":{…}}`. */
juce::String successLine (const juce::String& discoveryPath, int protocolVersion = 1);
juce::String errorLine (const juce::String& code, const juce::String& message);

/** Runs the command; `arguments` exclude the program name. */
LauncherOutcome runLauncher (const juce::StringArray& arguments);
} // namespace tonekiln::refengine
