#pragma once

// Which parts of the LAB screen show for a view state.

#include "lab/workspace/LabViewState.h"

namespace tonekiln::lab
{
struct LabVisibility
{
    bool timeline = true, mixer = false, inspector = false;
    bool candidatesShelf = false;
    bool lowerPanelTabs = true, foldButton = true;
    bool clipControls = true;       // clip gain, track pan, fade boxes
    bool pitchTimeControls = false; // the eleven controls of the PITCH / TIME tab
    bool processShelf = false;
    bool lowerPanelPainted = true; // the clip inspector and the rule above the lower panel
    bool pitchTimePanelPainted = false;
    bool headerMasterMeter = true; // the painted MASTER meter of EDIT
    juce::String foldButtonText{"HIDE PANEL"};
};

/** The inspector only beside the timeline; the shelf takes the lower panel's place; a folded panel leaves only
    its fold button. */
LabVisibility labVisibility (const LabViewState& state);

/** How far the editor grows and the transport row moves down, in reference units: 150 while the lower panel is
    folded and the candidates shelf is hidden, else 0. */
int editorGrowth (const LabViewState& state);
} // namespace tonekiln::lab
