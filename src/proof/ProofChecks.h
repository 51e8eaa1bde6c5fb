#pragma once

// The LAB proof script's check record: how many checks ran and the texts of those that failed.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct ProofChecks
{
    int count = 0;
    juce::StringArray failures;

    /** Counts the check; a failed one appends its text. */
    void check (bool ok, const juce::String& text);
};
} // namespace tonekiln
