/*
 * Carries a palette change through everything already on screen, then optionally stores the
 * choice. The new palette is made current first, because the style and the recolouring passes work
 * from it, and the look-and-feel notices and repaints follow the recolouring. The posted form runs
 * the same switch later from the message loop.
 */
#include "visual/AppearanceSwitch.h"

#include "visual/Appearance.h"
#include "visual/AppearancePreference.h"
#include "visual/RecolourTree.h"
#include "visual/TitleBarAppearance.h"

namespace tonekiln::visual
{
bool applyAppearance (AppearanceHost& host, int appearance, bool save)
{
    if (appearance != currentAppearance())
    {
        juce::PopupMenu::dismissAllActiveMenus();

        // This must be a copy: currentPalette returns a reference to the object setAppearance
        // overwrites, so a reference would make the old and new colours equal.
        const auto oldPalette = currentPalette();
        setAppearance (appearance);
        const auto newPalette = currentPalette();

        host.appearanceStyle().applyPalette();

        auto& root = host.appearanceRoot();
        recolourTree (root, oldPalette, newPalette);

        if (auto* workspace = host.labWorkspace())
        {
            for (auto* window : host.labWindows())
            {
                if (window == nullptr)
                    continue;
                window->setBackgroundColour (newPalette.paper);
                recolourTree (*window, oldPalette, newPalette);
                window->sendLookAndFeelChange();
                window->repaint();
            }

            // A workspace inside the root was covered by the root's pass; only a detached one
            // needs its own.
            if (!root.isParentOf (workspace))
                recolourTree (*workspace, oldPalette, newPalette);
        }

        if (auto* window = root.findParentComponentOfClass<juce::DocumentWindow>())
            window->setBackgroundColour (newPalette.paper);

        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
                setDarkTitleBarFor (*window, appearance == darkAppearance);

        root.sendLookAndFeelChange();
        root.repaint();
    }

    // Without save, nothing is written and the result is false, even if the colours changed.
    return save && saveAppearancePreference (appearance);
}

void postAppearanceSwitch (AppearanceHost& host, int appearance)
{
    juce::MessageManager::callAsync (
        [root = juce::Component::SafePointer<juce::Component> (&host.appearanceRoot()), hostPointer = &host, appearance]
        {
            // The host pointer is raw, so it is used only once the root is known to exist.
            if (root != nullptr)
                applyAppearance (*hostPointer, appearance, true);
        });
}
} // namespace tonekiln::visual
