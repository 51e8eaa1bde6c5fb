#pragma once

// Test faults of the launcher, chosen by "TK_REFENGINE_LAUNCHER_FAULT": a hang, failures,
// malformed replies and broken discovery records. None unless the variable is set.

#include "refengine/launcher/Launcher.h"

namespace tonekiln::refengine
{
/** The fault names, e.g. "hang", "exit-nonzero", "discovery-port-zero". */
const juce::StringArray& launcherFaultNames();

/** The fault asked for ("" for none); false when the variable names an unknown fault. */
bool readLauncherFault (juce::String& fault);

/** Whether the fault acts before any engine work. */
bool isEarlyFault (const juce::String& fault);

/** The outcome of an early fault ("hang" sleeps first). */
LauncherOutcome runEarlyFault (const juce::String& fault);

/** Rewrites a successful outcome; `discovery` is the good record just written or reused. */
LauncherOutcome applyReplyFault (const juce::String& fault, const juce::File& discovery);
} // namespace tonekiln::refengine
