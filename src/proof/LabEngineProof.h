#pragma once

// The runner behind "--render-lab-engine": one round trip through the real sound engine from the
// LAB's ADD SOUND panel to a new track, as a step machine called on every Workbench timer tick
// while its step is not 0. Ends by writing "lab-engine-proof.json" and quitting.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class ProofHost;

void runLabEngineProof (ProofHost& host);

/** Completes the report, replaces "lab-engine-proof.json", sets the step to 0 (and exit code 1 when
    not passed or a check failed) and asks the application to quit. */
void finishEngineProof (ProofHost& host, bool passed, const juce::String& message);

/** Snapshots prefix-WxH.png at 1920x1080 and 1280x800 into the engine proof folder. */
void engineProofSnapshot (ProofHost& host, const juce::String& prefix);
} // namespace tonekiln
