#pragma once

// The complete state the session worker publishes to the user interface, passed by value: what the
// engine client knows (the base, which the client writes into directly) and the session's own
// prompt, drafts, source, PLAY recipe and export.

#include "engine/EngineClientState.h"
#include "engine/LabGenerationRequest.h"

namespace tonekiln
{
struct SessionView : EngineClientState
{
    bool restored = false; // the session file has been read (or there is none to read)
    bool starterSeeded = false;
    bool exporting = false;
    LabGenerationRequest playRecipe;
    juce::String prompt;
    juce::File lastExport;
    double durationSec = 4.0;
    int variants = 4;
    GenerationOptions draftOptions;
    GenerationSource source;
};
} // namespace tonekiln
