#pragma once

// One request of the user interface to the session worker, posted by value, and the command numbers.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
namespace CommandType
{
enum : int
{
    connect = 0,
    setPrompt = 1,
    generate = 2,
    cancelJob = 3,
    retrieveSound = 4,
    keepSound = 5,
    refreshLibrary = 6,
    exportSound = 7,
    setDraftOptions = 8,
    useSourceFile = 9,
    useSourceSound = 10,
    clearSource = 11,
    setPlayRecipe = 12,
    setAutoSelectResult = 13,
    selectSound = 14,
    bounceToLibrary = 19
};
} // namespace CommandType

struct Command
{
    int type = -1;
    juce::String text; // prompt, artifact id, or the name of a bounce
    double durationSec = 4.0;
    int variants = 4; // candidate count; the flag as 1 or 0 for the auto-select command
    juce::File path;  // source WAV, export destination or bounce file
    GenerationOptions options;
    bool useOptions = false;
    bool fromPlay = false;
    bool fromLab = false;
    juce::var payload; // the lineage record of a bounce
    juce::String requestId;
};
} // namespace tonekiln
