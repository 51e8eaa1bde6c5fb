#pragma once

// How the last bounce of a LAB render to the Library ended.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct LibraryBounceOutcome
{
    juce::String requestId;
    juce::String artifactId;
    juce::String message;
    juce::String name;
    bool succeeded = false;
};
} // namespace tonekiln
