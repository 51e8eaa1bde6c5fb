/*
 * Builds a crossfade's menu from the curve names stored in its two clips, and turns a chosen item
 * id back into such a name. The ticks use that same mapping, so a curve added to the menu also
 * needs its case in crossfadeCurveForItem.
 */
#include "lab/workspace/menus/CrossfadeMenu.h"

namespace tonekiln::lab
{
LabMenu crossfadeMenuItems (const Project& project, const juce::String& outgoingClipId,
                            const juce::String& incomingClipId)
{
    const auto* outgoing = project.findClip (outgoingClipId);
    const auto* incoming = project.findClip (incomingClipId);
    if (outgoing == nullptr || incoming == nullptr)
        return {};

    // Clips with different curves, say "linear" and "s-curve", leave this empty. It then equals
    // none of the three names and no item is ticked.
    const auto tickedCurve = outgoing->fadeCurve == incoming->fadeCurve ? outgoing->fadeCurve : juce::String();
    const auto curveItem = [&tickedCurve] (int id, const char* text)
    { return LabMenuItem::command (id, text, true, tickedCurve == crossfadeCurveForItem (id)); };

    return {LabMenuItem::sectionHeader ("CROSSFADE CURVE"),
            curveItem (crossfadeMenuLinear, "Linear (correlated / similar material)"),
            curveItem (crossfadeMenuEqualPower, "Equal power (different material)"),
            curveItem (crossfadeMenuSCurve, "S-curve"),
            LabMenuItem::separatorLine(),
            LabMenuItem::command (crossfadeMenuRemove, "Remove crossfade (cut at its centre)")};
}

juce::String crossfadeCurveForItem (int itemId)
{
    switch (itemId)
    {
        case crossfadeMenuLinear:
            return "linear";
        case crossfadeMenuEqualPower:
            return "equal-power";
        case crossfadeMenuSCurve:
            return "s-curve";
        default:
            return {};
    }
}
} // namespace tonekiln::lab
