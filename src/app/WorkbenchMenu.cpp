// The application menu behind the settings button: reconnect, the two folders, the appearance and
// the first-run quick start.
#include "app/Workbench.h"

#include "base/LaunchDetached.h"
#include "base/RuntimeConfig.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"

namespace tonekiln
{
// Builds the application menu, shows it without blocking and acts on the chosen id in a callback.
// Items of the main menu and the Appearance submenu arrive at the same callback, so their ids must
// differ across both. The callback may run after the window is gone, so it works through a safe
// pointer and does nothing if that is null or the menu was dismissed with 0.
void Workbench::showAppMenu()
{
    juce::PopupMenu appearance;
    // The tick is read as the menu is built, so it shows the appearance in force at that moment.
    appearance.addItem (20, "Light", true, !visual::isDarkAppearance());
    appearance.addItem (21, "Dark", true, visual::isDarkAppearance());

    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);
    menu.addItem (1, "Reconnect sound engine");
    menu.addItem (2, "Open Library folder");
    menu.addItem (3, "Open session folder");
    menu.addSeparator();
    menu.addSubMenu ("Appearance", appearance);
    menu.addSeparator();
    menu.addItem (15, "Quick start / setup");

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&header.menuTarget()),
                        [safe = juce::Component::SafePointer<Workbench> (this)] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            switch (result)
                            {
                                case 1:
                                    safe->controller->connect();
                                    break;
                                case 2:
                                    openFolderInFileManager (libraryFolder());
                                    break;
                                case 3:
                                    // Tested because a child of an empty File would not name a
                                    // folder inside the Library.
                                    if (libraryFolder() != juce::File())
                                        openFolderInFileManager (libraryFolder().getChildFile ("sessions"));
                                    break;
                                case 20:
                                case 21:
                                    // Both ids share this branch: 21 picks dark, 20 light.
                                    visual::postAppearanceSwitch (safe->appearanceHost, result == 21
                                                                                            ? visual::darkAppearance
                                                                                            : visual::lightAppearance);
                                    break;
                                case 15:
                                    safe->quickStart.request();
                                    // Shows the quick start right away instead of at the next
                                    // timer tick.
                                    safe->updateControls();
                                    break;
                                default:
                                    break;
                            }
                        });
}
} // namespace tonekiln
