// The timeline's right-click menus: the clip menu (on a clip or an empty spot) and the crossfade menu, shown
// without blocking and routed to the clip, loop, bounce, render and drag-out commands.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/BounceInPlace.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabSelection.h"
#include "lab/workspace/menus/CrossfadeMenu.h"

namespace tonekiln::lab
{
namespace
{
// The menu options take an area, not a point, so a one-pixel rectangle makes the menu open where
// the click was.
juce::Rectangle<int> pointArea (juce::Point<int> screenPosition)
{
    return {screenPosition.x, screenPosition.y, 1, 1};
}
} // namespace

// The clicked clip's id only shapes the items. The handler isn't given it, so a chosen command
// acts on the selection as it is at that moment.
void LabWorkspace::showClipMenu (const juce::String& clipId, juce::Point<int> screenPosition)
{
    // Worked out before the menu opens, so "paste here" means the clicked spot even if the
    // timeline scrolls or zooms meanwhile. A null source component tells JUCE that the point is in
    // screen coordinates.
    const auto pasteTarget = pasteTargetAt (timeline.view, timeline.getLocalPoint (nullptr, screenPosition).toFloat());
    const auto items = clipMenuItems (project, {clipId, !clipClipboard.empty(), isRenderBusy()});
    auto menu = toPopupMenu (items);
    menu.setLookAndFeel (&getLookAndFeel());
    // The paste target is captured by value, since this method has returned long before the choice
    // arrives. The SafePointer covers a workspace closed in the meantime, and 0 means dismissed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (pointArea (screenPosition)),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), pasteTarget] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->onClipMenuResult (result, pasteTarget);
                        });
}

// Each case hands over to the command that does the work and sets its own message. Cases that read
// selection[0] check for an empty selection first, as these items name no clip of their own.
void LabWorkspace::onClipMenuResult (int itemId, PasteTarget pasteTarget)
{
    const auto& selection = project.uiState.selectedClipIds;
    switch (itemId)
    {
        case clipMenuSplit:
            splitSelectedAtPlayhead();
            break;
        case clipMenuDuplicate:
            duplicateSelectedClips();
            break;
        case clipMenuCopy:
            copySelectedClips();
            break;
        case clipMenuCut:
            cutSelectedClips();
            break;
        case clipMenuPasteHere:
            pasteClips (pasteTarget.lane, pasteTarget.frame);
            break;
        case clipMenuPitchTime:
            showClipPanel (true);
            break;
        case clipMenuDelete:
            removeClips ("Removed");
            break;
        // Selecting changes no audio or arrangement, so the controls are refreshed without a
        // commit.
        case clipMenuSelectAll:
            project.setSelectedClips (allClipIds (project));
            updateControls();
            break;
        case clipMenuLoopToSelection:
            setLoopToSelection();
            break;
        case clipMenuLoopSwitch:
            toggleLoop();
            break;
        // The braces are needed: without them the later case labels would jump past the
        // initialisation of error, which C++ doesn't allow.
        case clipMenuClearLoop:
        {
            juce::String error;
            project.setRenderRange (std::nullopt, error);
            commitEdit (true);
            setStatus ("Loop range cleared. Render and Export render the whole project.", false);
            break;
        }
        // One command serves both items; the flag is true only for the item that also mutes the
        // source clips.
        case clipMenuBounceInPlace:
        case clipMenuBounceMutingSources:
            bounceInPlace (itemId == clipMenuBounceMutingSources, false);
            break;
        case clipMenuRenderSelection:
            if (selection.isEmpty())
                setStatus ("Select the clips to render.", true);
            else
                startRender ({}, copyProjectForRender (project, selection, true));
            break;
        case clipMenuFollowTempo:
            if (!selection.isEmpty())
            {
                const auto* clip = project.findClip (selection[0]);
                const auto settings = clip != nullptr ? pitchTimeSettingsOf (*clip) : std::nullopt;
                // Flips the setting of the first selected clip. No settings, or settings with
                // tempo following off, give true; only a clip that already follows the tempo gives
                // false.
                setFollowTempo (selection[0], !(settings.has_value() && settings->followTempo));
            }
            break;
        case clipMenuReverse:
            reverseSelectedClips();
            break;
        case clipMenuClipAi:
            // These single-clip commands need exactly one selected clip; with none or several, the
            // choice does nothing.
            if (selection.size() == 1)
                openClipAi (selection[0], juce::Desktop::getMousePosition());
            break;
        case clipMenuFloatClip:
        case clipMenuCopyClipAsFile:
            if (selection.size() == 1)
                offerClipOutside (selection[0], itemId == clipMenuCopyClipAsFile);
            break;
        default:
            // The fit items hold a run of consecutive ids, so the distance from the first is the
            // choice's index: clipMenuFitFirst gives 0 and the id three further on gives 3. Ids
            // outside the run are ignored.
            if (itemId >= clipMenuFitFirst && itemId <= clipMenuFitLast && !selection.isEmpty())
                fitClipToBars (selection[0], itemId - clipMenuFitFirst);
            break;
    }
}

void LabWorkspace::showCrossfadeMenu (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                                      juce::Point<int> screenPosition)
{
    const auto items = crossfadeMenuItems (project, outgoingClipId, incomingClipId);
    // With no items for this pair of clips, no menu is opened at all.
    if (items.empty())
        return;
    auto menu = toPopupMenu (items);
    menu.setLookAndFeel (&getLookAndFeel());
    // Both clip ids are captured by value, because the references end with this call. If a clip
    // disappears before the choice, removeCrossfade finds that out itself.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (pointArea (screenPosition)),
        [safe = juce::Component::SafePointer<LabWorkspace> (this), outgoingClipId, incomingClipId] (int result)
        {
            if (safe == nullptr || result == 0)
                return;
            // Removal is tested first; for other ids crossfadeCurveForItem gives the curve's name,
            // and an empty name means the id is no curve. The commands' return values aren't
            // needed here.
            if (result == crossfadeMenuRemove)
                safe->removeCrossfade (outgoingClipId, incomingClipId);
            else if (const auto curve = crossfadeCurveForItem (result); curve.isNotEmpty())
                safe->setCrossfadeCurve (outgoingClipId, incomingClipId, curve);
        });
}
} // namespace tonekiln::lab
