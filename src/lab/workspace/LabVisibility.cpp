/*
 * Derives what is shown from the view state alone, so equal states give equal results.
 */
#include "lab/workspace/LabVisibility.h"

namespace tonekiln::lab
{
LabVisibility labVisibility (const LabViewState& state)
{
    LabVisibility shown;
    shown.timeline = !state.mixShown;
    shown.mixer = state.mixShown;
    shown.inspector = state.inspectorToggleOn && !state.mixShown;
    shown.headerMasterMeter = !state.mixShown;

    shown.candidatesShelf = state.candidatesShelfShown;
    // The candidates shelf takes precedence over the lower panel, whatever the fold says.
    const bool panelOpen = !state.candidatesShelfShown && !state.lowerPanelFolded;
    // Stays while the panel is folded, since it is the way to open it again.
    shown.foldButton = !state.candidatesShelfShown;
    shown.lowerPanelTabs = panelOpen;
    shown.clipControls = panelOpen && state.tab == LowerPanelTab::clip;
    shown.pitchTimeControls = panelOpen && state.tab == LowerPanelTab::pitchTime;
    shown.processShelf = panelOpen && state.tab == LowerPanelTab::process;
    shown.lowerPanelPainted = panelOpen;
    shown.pitchTimePanelPainted = shown.pitchTimeControls;
    shown.foldButtonText = state.lowerPanelFolded ? "SHOW CLIP PANEL" : "HIDE PANEL";
    return shown;
}

int editorGrowth (const LabViewState& state)
{
    // Folding frees room only when the shelf is not shown there instead.
    return state.lowerPanelFolded && !state.candidatesShelfShown ? 150 : 0;
}
} // namespace tonekiln::lab
