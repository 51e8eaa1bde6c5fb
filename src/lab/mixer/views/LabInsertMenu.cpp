/*
 * Opens the context menu of one insert and carries the choice out on the host. The menu runs
 * asynchronously, so the function returns at once and the choice arrives in a callback that works
 * from values taken at opening: the id, the index and the bypass state. An instanceId the project
 * cannot locate opens no menu.
 */
#include "lab/mixer/views/LabInsertMenu.h"

#include "lab/mixer/logic/InsertMenu.h"

namespace tonekiln::lab
{
void showLabInsertMenu (LabMixerHost& host, const juce::String& instanceId, juce::Point<int> screenPosition,
                        juce::Component& owner)
{
    juce::String channelId;
    int index = -1;
    const auto* insert = host.project().locateEffect (instanceId, &channelId, &index);
    if (insert == nullptr)
        return;
    const auto* chain = host.project().insertsOf (channelId);
    const auto content = insertMenuFor (*insert, index, chain != nullptr ? (int) chain->size() : 0);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&owner.getLookAndFeel());
    menu.addSectionHeader (content.header);
    for (const auto& item : content.items)
    {
        if (item.separatorBefore)
            menu.addSeparator();
        menu.addItem (item.id, item.text, item.enabled);
    }

    // The callback keeps copies and not the insert pointer, because the project may change while
    // the menu is open. host is captured by reference and used only while owner exists, so it must
    // live at least as long as owner.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [&host, safe = juce::Component::SafePointer<juce::Component> (&owner), instanceId, index,
                         wasBypassed = insert->bypass] (int result)
                        {
                            const auto action = insertMenuAction (result, index, wasBypassed);
                            if (safe == nullptr || !action.has_value())
                                return;
                            switch (action->kind)
                            {
                                case InsertMenuAction::open:
                                    host.openEffect (instanceId);
                                    break;
                                case InsertMenuAction::setBypass:
                                    host.setEffectBypass (instanceId, action->bypass);
                                    break;
                                case InsertMenuAction::move:
                                    // newIndex was worked out from the index at opening, not from
                                    // a fresh look at the chain.
                                    host.moveEffect (instanceId, action->newIndex);
                                    break;
                                case InsertMenuAction::remove:
                                    host.removeEffect (instanceId);
                                    break;
                            }
                        });
}
} // namespace tonekiln::lab
