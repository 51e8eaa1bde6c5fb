#pragma once

// One generate command as the session posts it to the engine client; neither screen flag means KILN.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
struct GenerateCommand
{
    juce::String prompt;
    double durationSec = 4.0;
    int variants = 4;
    GenerationOptions options;
    bool useOptions = false;
    bool fromPlay = false;
    bool fromLab = false;
};
} // namespace tonekiln
