#pragma once

// The LAB screen's switches that decide its layout: EDIT or MIX, the inspector toggle, the lower panel's fold
// and tab, and whether the candidates shelf or the render card is showing.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
enum class LowerPanelTab
{
    clip,
    pitchTime,
    process
};

/** The tab a project's stored shelf tab names: "pitch_time", "process", anything else the CLIP tab. */
LowerPanelTab lowerPanelTabOf (const juce::String& shelfTab);

/** "clip", "pitch_time" or "process", as the project stores it. */
juce::String shelfTabOf (LowerPanelTab tab);

struct LabViewState
{
    bool mixShown = false;
    bool inspectorToggleOn = false;
    bool lowerPanelFolded = false;
    bool candidatesShelfShown = false;
    bool renderCardShown = false;
    LowerPanelTab tab = LowerPanelTab::clip;
};
} // namespace tonekiln::lab
