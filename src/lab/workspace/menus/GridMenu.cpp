/*
 * Builds the grid and ruler menu from a snapshot of the timeline's state and maps a chosen id back
 * to a grid setting. Both directions read gridResolutionItems, so an entry's id and its value stay
 * paired.
 */
#include "lab/workspace/menus/GridMenu.h"

#include "lab/workspace/timeline/GridResolution.h"

namespace tonekiln::lab
{
LabMenu gridMenuItems (const GridMenuContext& context)
{
    const bool tempo = context.projectHasTempo;
    // A chosen bars ruler counts only with a tempo. Without one, "Time (min:sec)" is ticked even
    // when barsRuler is set, so exactly one ruler entry has the tick.
    const bool barsShown = context.barsRuler && tempo;

    LabMenu items{LabMenuItem::sectionHeader (tempo ? "SNAP GRID" : "SNAP GRID (SET A TEMPO FIRST)")};
    for (const auto& resolution : gridResolutionItems())
        items.push_back (LabMenuItem::command (resolution.menuId, resolution.menuLabel, tempo,
                                               tempo && context.gridResolution == resolution.value));
    items.push_back (LabMenuItem::separatorLine());
    items.push_back (LabMenuItem::sectionHeader ("RULER"));
    items.push_back (LabMenuItem::command (gridMenuTimeRuler, "Time (min:sec)", true, !barsShown));
    items.push_back (LabMenuItem::command (gridMenuBarsRuler, "Bars and beats", tempo, barsShown));
    items.push_back (LabMenuItem::separatorLine());
    items.push_back (LabMenuItem::command (gridMenuGridLines, "Show grid lines", true, context.showGridLines));
    return items;
}

juce::String gridResolutionForItem (int itemId)
{
    for (const auto& resolution : gridResolutionItems())
        if (resolution.menuId == itemId)
            return resolution.value;
    return {};
}
} // namespace tonekiln::lab
