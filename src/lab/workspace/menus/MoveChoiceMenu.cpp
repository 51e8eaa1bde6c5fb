/*
 * Offers three enabled commands under a shortened refusal: "Spot is taken. Try again." becomes
 * "SPOT IS TAKEN", without the full stop.
 */
#include "lab/workspace/menus/MoveChoiceMenu.h"

namespace tonekiln::lab
{
LabMenu moveChoiceMenuItems (const juce::String& refusal)
{
    return {LabMenuItem::sectionHeader (refusal.upToFirstOccurrenceOf (".", false, false).toUpperCase()),
            LabMenuItem::command (moveChoiceReplaceUnder, "Replace under (cut what is underneath)"),
            LabMenuItem::command (moveChoiceNewTrack, "Place on new track"),
            LabMenuItem::command (moveChoiceCancel, "Cancel")};
}
} // namespace tonekiln::lab
