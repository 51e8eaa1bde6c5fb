#pragma once

// The command-line options that arm the self-check runners, and the folders they name.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct ProofOptions
{
    juce::File previewFolder; // "--render-preview"
    juce::File labFolder;     // "--render-lab"
    juce::File engineFolder;  // "--render-lab-engine"
};

/** Each option arms its runner only when a non-empty token follows its first occurrence; tokens are
    split at white space with quoted tokens kept whole (their quotes removed), matched exactly. */
ProofOptions parseProofOptions (const juce::String& commandLine);
} // namespace tonekiln
