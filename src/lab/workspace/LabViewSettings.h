#pragma once

// The LAB view settings kept in the project's view state ("rulerMode", "gridResolution", "mixDensity",
// "lowerPanel"): read with their defaults and stored as their texts. Changing them is never an edit.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
struct LabViewSettings
{
    bool barsRuler = false;              // "rulerMode" is "bars" (default "time")
    juce::String gridResolution{"BEAT"}; // any text; the snap grid treats an unknown one as the beat
    bool wideMixer = false;              // "mixDensity" is "wide" (default "narrow")
    bool lowerPanelFolded = false;       // "lowerPanel" is "hidden" (default "open")
};

LabViewSettings viewSettingsOf (const UiState& uiState);

void storeRulerMode (UiState& uiState, bool bars);
void storeGridResolution (UiState& uiState, const juce::String& resolution);
void storeMixDensity (UiState& uiState, bool wide);
void storeLowerPanelFolded (UiState& uiState, bool folded);
} // namespace tonekiln::lab
