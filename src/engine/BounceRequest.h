#pragma once

// The command that hands a finished LAB render to the engine's Library, and its request body.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct BounceCommand
{
    juce::File wav;         // the 44.1 kHz render to send
    juce::String name;      // may be empty
    juce::var lineage;      // sent unchanged
    juce::String requestId; // chosen by the LAB
};

/** The "tonekiln.bounce_request.v1" body; "name" only when the command has one. */
juce::var buildBounceRequest (const BounceCommand& command);
} // namespace tonekiln
