/*
 * Maps four view settings to texts in the extras of UiState and back. Reader and writers share
 * keys and texts only by spelling, so a change must be made on both sides.
 */
#include "lab/workspace/LabViewSettings.h"

namespace tonekiln::lab
{
namespace
{
juce::String textOf (const UiState& uiState, const char* key, const char* fallback)
{
    const auto* value = uiState.extras.getVarPointer (key);
    // A missing key and a stored void value both give the fallback.
    return value != nullptr && !value->isVoid() ? value->toString() : juce::String (fallback);
}
} // namespace

LabViewSettings viewSettingsOf (const UiState& uiState)
{
    LabViewSettings settings;
    // The comparison is exact and case-sensitive; any text other than "bars" counts as the time
    // ruler.
    settings.barsRuler = textOf (uiState, "rulerMode", "time") == "bars";
    settings.gridResolution = textOf (uiState, "gridResolution", "BEAT");
    settings.wideMixer = textOf (uiState, "mixDensity", "narrow") == "wide";
    settings.lowerPanelFolded = textOf (uiState, "lowerPanel", "open") == "hidden";
    return settings;
}

void storeRulerMode (UiState& uiState, bool bars)
{
    uiState.extras.set ("rulerMode", bars ? "bars" : "time");
}

void storeGridResolution (UiState& uiState, const juce::String& resolution)
{
    uiState.extras.set ("gridResolution", resolution);
}

void storeMixDensity (UiState& uiState, bool wide)
{
    uiState.extras.set ("mixDensity", wide ? "wide" : "narrow");
}

void storeLowerPanelFolded (UiState& uiState, bool folded)
{
    uiState.extras.set ("lowerPanel", folded ? "hidden" : "open");
}
} // namespace tonekiln::lab
