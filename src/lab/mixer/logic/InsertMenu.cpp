/*
 * Builds an insert's menu and translates the chosen item into an action for the caller to carry
 * out; nothing is changed here. The two functions are tied together by the item ids, which must
 * agree.
 */
#include "lab/mixer/logic/InsertMenu.h"

#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
InsertMenu insertMenuFor (const EffectInstance& insert, int index, int chainLength)
{
    const auto* spec = findEffectSpec (insert.kind);
    InsertMenu menu;
    menu.header = spec != nullptr ? juce::String (spec->label).toUpperCase() : juce::String ("EFFECT");
    menu.items = {
        {1, "Edit", true, false},        {2, insert.bypass ? "Turn on" : "Bypass", true, false},
        {3, "Move up", index > 0, true}, {4, "Move down", index < chainLength - 1, false},
        {5, "Remove", true, true},
    };
    return menu;
}

std::optional<InsertMenuAction> insertMenuAction (int itemId, int index, bool wasBypassed) noexcept
{
    switch (itemId)
    {
        case 1:
            return InsertMenuAction{InsertMenuAction::open};
        case 2:
            return InsertMenuAction{InsertMenuAction::setBypass, !wasBypassed};
        // Inverting the flag as it was at opening makes the action match the text the user saw,
        // even if the bypass has changed since.
        case 3:
            return InsertMenuAction{InsertMenuAction::move, false, index - 1};
        // The new index is not checked against the chain here; the menu disables this item at
        // index 0 and the next one at the last index.
        case 4:
            return InsertMenuAction{InsertMenuAction::move, false, index + 1};
        case 5:
            return InsertMenuAction{InsertMenuAction::remove};
        default:
            return std::nullopt;
    }
}
} // namespace tonekiln::lab
