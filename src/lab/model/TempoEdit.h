#pragma once

// Changing the project tempo and time signature. Clips that follow the tempo keep their musical position
// and their length in beats; the loop range keeps its musical position.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Sets (10..400 BPM, kept to 0.001) or clears the tempo together with the time signature. A tempo change
    that a following clip cannot make, or that makes clips overlap anew, is refused as a whole. */
bool setProjectTempo (Project& project, std::optional<double> bpm, int numerator, int denominator, juce::String& error);
} // namespace tonekiln::lab
