/*
 * Converts between stored tab texts and the enum. An unknown text becomes the CLIP tab, so
 * converting it back gives "clip" rather than the original text.
 */
#include "lab/workspace/LabViewState.h"

namespace tonekiln::lab
{
LowerPanelTab lowerPanelTabOf (const juce::String& shelfTab)
{
    if (shelfTab == "pitch_time")
        return LowerPanelTab::pitchTime;
    if (shelfTab == "process")
        return LowerPanelTab::process;
    return LowerPanelTab::clip;
}

juce::String shelfTabOf (LowerPanelTab tab)
{
    switch (tab)
    {
        case LowerPanelTab::pitchTime:
            return "pitch_time";
        case LowerPanelTab::process:
            return "process";
        case LowerPanelTab::clip:
            break;
    }
    return "clip";
}
} // namespace tonekiln::lab
