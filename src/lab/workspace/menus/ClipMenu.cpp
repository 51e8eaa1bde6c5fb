/*
 * Builds the timeline's right-click menu from the selection, tempo, loop range and context,
 * changing none of them. The clicked clip only chooses between the clip and timeline branches; the
 * counts, ticks and enabling come from the selection, so the selection must be up to date before
 * the menu is built. pasteTargetAt is separate and turns the click point into a paste position.
 */
#include "lab/workspace/menus/ClipMenu.h"

#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/menus/FitToBarsMenu.h"

namespace tonekiln::lab
{
// An empty selection returns false early, because the loop alone would find nothing against it and
// tick "Reverse". Two reversed clips out of three also give false.
bool allSelectedReversed (const Project& project)
{
    const auto& selection = project.uiState.selectedClipIds;
    if (selection.isEmpty())
        return false;
    for (const auto& id : selection)
    {
        const auto* clip = project.findClip (id);
        if (clip == nullptr || !clipIsReversed (*clip))
            return false;
    }
    return true;
}

LabMenu clipMenuItems (const Project& project, const ClipMenuContext& context)
{
    const auto& selection = project.uiState.selectedClipIds;
    const auto n = selection.size();
    const bool any = n > 0, one = n == 1;
    const bool hasTempo = project.tempoGrid().has_value();
    const bool canBounce = any && !context.renderBusy;
    using Item = LabMenuItem;

    LabMenu items;
    if (context.clickedClipId.isNotEmpty())
    {
        // An empty selection is headed "CLIP" like a single one; three clips give "3 CLIPS".
        items.push_back (Item::sectionHeader (n < 2 ? juce::String ("CLIP") : juce::String (n) + " CLIPS"));
        items.push_back (Item::command (clipMenuSplit, "Split at playhead", any));
        items.push_back (Item::command (clipMenuDuplicate, "Duplicate", any));
        items.push_back (Item::command (clipMenuCopy, "Copy", any));
        items.push_back (Item::command (clipMenuCut, "Cut", any));
        items.push_back (Item::command (clipMenuPasteHere, "Paste here", context.clipboardHasClips));
        items.push_back (Item::separatorLine());
        items.push_back (Item::command (clipMenuPitchTime, "Pitch / Time...", one));

        // Both items describe one particular clip, so with several selected, or an id the project
        // lacks, they are left out. With one clip but no tempo they appear disabled.
        if (const auto* clip = one ? project.findClip (selection[0]) : nullptr)
        {
            items.push_back (
                Item::subMenu ("Fit to bars", hasTempo, fitToBarsItems (project, *clip, clipMenuFitFirst)));
            const auto settings = pitchTimeSettingsOf (*clip);
            items.push_back (Item::command (clipMenuFollowTempo, "Follow tempo", hasTempo,
                                            settings.has_value() && settings->followTempo));
        }

        items.push_back (Item::command (clipMenuReverse, "Reverse", any, allSelectedReversed (project)));
        items.push_back (Item::command (clipMenuClipAi, "AI: Variation / Inpaint / Continue...", one));
        items.push_back (Item::command (clipMenuLoopToSelection, "Set loop to selection", any));
        items.push_back (Item::separatorLine());
        items.push_back (Item::command (clipMenuBounceInPlace, "Bounce in place  (B)", canBounce));
        items.push_back (Item::command (clipMenuBounceMutingSources, "Bounce in place, mute source tracks", canBounce));
        items.push_back (Item::command (clipMenuRenderSelection, "Render selection", canBounce));
        items.push_back (Item::command (clipMenuFloatClip, "Float clip for dragging", one));
        items.push_back (Item::command (clipMenuCopyClipAsFile, "Copy clip as file", one));
        items.push_back (Item::separatorLine());
        items.push_back (Item::command (clipMenuDelete, "Delete", any));
    }
    else
    {
        items.push_back (Item::sectionHeader ("TIMELINE"));
        items.push_back (Item::command (clipMenuPasteHere, "Paste here", context.clipboardHasClips));
        items.push_back (Item::command (clipMenuSelectAll, "Select all"));
        items.push_back (Item::command (clipMenuLoopToSelection, "Set loop to selection", any));
    }

    const bool hasLoopRange = project.renderRange.has_value();
    items.push_back (Item::separatorLine());
    // The switch is enabled by a loop range or a selection, while clearing needs an existing
    // range.
    items.push_back (
        Item::command (clipMenuLoopSwitch, project.loopEnabled() ? "Loop off" : "Loop on", hasLoopRange || any));
    items.push_back (Item::command (clipMenuClearLoop, "Clear loop range", hasLoopRange));
    return items;
}

PasteTarget pasteTargetAt (const TimelineView& view, juce::Point<float> point)
{
    // A point left of the timeline's start can give a negative frame, such as -480, which becomes
    // 0. The cast gives std::max two arguments of one type. The lane is passed on unchanged, so
    // whoever pastes has to handle one outside the tracks.
    return {view.laneAt (point.y), std::max ((juce::int64) 0, view.xToFrame (point.x))};
}
} // namespace tonekiln::lab
