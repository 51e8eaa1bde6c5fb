#pragma once

// The complete state the session worker publishes to the user interface, passed by value.

#include "engine/GenerationOptions.h"
#include "engine/GenerationSource.h"
#include "engine/LabGenerationRequest.h"
#include "engine/LibraryBounceOutcome.h"
#include "engine/LibrarySound.h"

#include <vector>

namespace tonekiln
{
struct SessionView
{
    bool starterSeeded = false;
    bool connected = false;
    bool ready = false;
    bool jobActive = false;
    bool submissionUnknown = false;
    bool exporting = false;
    bool keeping = false;
    bool reviewPending = false;
    bool fixedLoopLength = false;
    bool musicAvailable = false;
    LabGenerationRequest playRecipe;
    LibrarySound selected;
    juce::String jobSurface { "kiln" }; // "kiln", "play" or "lab"
    juce::String prompt;
    juce::String status;
    juce::String notice;
    juce::String jobId;
    juce::String jobState;
    juce::String selectedId;
    juce::File lastExport;
    double durationSec = 4.0;
    int variants = 4;
    std::vector<LibrarySound> results;
    std::vector<LibrarySound> library;
    std::vector<LibrarySound> labResults;
    LibraryBounceOutcome bounceOutcome;
    GenerationOptions draftOptions;
    GenerationOptions jobOptions;
    GenerationSource source;
    GenerationSource jobSource;
    juce::StringArray profiles;
};
} // namespace tonekiln
