#pragma once

// The LAB proof's early end: its one-line failure file, exit code 1 and quit.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class ProofHost;

/** The failure file's text: {"passed":false,"error":<message as a JSON string>}. */
juce::String labProofFailureText (const juce::String& message);

/** Replaces "lab-proof.json" in the LAB proof folder with the failure text, sets exit code 1 and
    asks the application to quit. */
void failLabProof (ProofHost& host, const juce::String& message);
} // namespace tonekiln
