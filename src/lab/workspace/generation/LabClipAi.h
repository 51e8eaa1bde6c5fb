#pragma once

// The settings of one clip AI request: how a LAB clip goes back to the sound engine.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct LabClipAi
{
    juce::String mode{"variation"}; // "variation", "inpaint" or "continue"
    juce::String prompt;
    double amount = 0.5;
    double regionStartSec = 0.0;
    double regionEndSec = 0.0;
    double continueSec = 4.0;
    double tempoBpm = 0.0; // 0 = none
    int variants = 2;
    bool replaceWithFirst = false;
};
} // namespace tonekiln::lab
