#pragma once

// The generation recipe that PLAY, KILN and the LAB exchange.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
struct LabGenerationRequest
{
    juce::String prompt;
    double durationSec = 4.0;
    int variants = 4;
    GenerationOptions options;
};
} // namespace tonekiln
