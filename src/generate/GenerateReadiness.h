#pragma once

// Whether GENERATE may start a job for the recipe on the PLAY or KILN screen, and, when the user
// can mend what holds it back, the sentence that says what.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
struct GenerateInputs
{
    bool libraryShown = false;     // LIBRARY is on screen
    bool kilnShown = false;        // KILN is on screen
    bool engineReady = false;      // the session's ready flag
    bool jobActive = false;        // the session's job flag
    bool operationPending = false; // an operation switch the session has not confirmed yet
    juce::String prompt;           // the prompt editor's text, untrimmed
    GenerationOptions options;     // the working options of the screen
    juce::String lengthError;      // the recipe bar's length error (text operation)
    bool sourceValid = false;      // the session's KILN source
    double sourceDurationSec = 0.0;
};

struct GenerateReadiness
{
    bool enabled = false;
    juce::String reason; // empty while enabled, and when only the engine, a job or a pending switch holds it
};

GenerateReadiness generateReadiness (const GenerateInputs& inputs);
} // namespace tonekiln
