/*
 * Three buttons act on the session's selected sound, and the third opens a menu of further
 * actions. The menu and the save dialog answer later, so their callbacks carry a copy of the sound
 * or its id instead of the pointer that was looked up. Keeping, exporting and taking a sound as
 * source all end in the session controller. What the buttons offer is set in refresh from the
 * session, the mode and the audition card's preview, so it has to run again when one of these
 * changes.
 */
#include "app/library/SoundActions.h"

#include "app/FileChooserSlot.h"
#include "app/ScreenHost.h"
#include "app/ScreenWidgets.h"
#include "app/SoundLookups.h"
#include "app/audition/AuditionCard.h"
#include "app/generation/GenerationScreens.h"
#include "base/AtomicFile.h"
#include "base/FileNameLength.h"
#include "engine/SoundDisplayName.h"
#include "session/SessionController.h"
#include "visual/Style.h"

namespace tonekiln
{
juce::String exportFileName (const LibrarySound& sound)
{
    const auto ending = "_" + sound.artifactId.substring (0, 8) + ".wav";
    // For an id of eight or more ASCII characters the ending takes 1 + 8 + 4 = 13 bytes. The
    // temporary sibling's extra bytes are set aside too, so that its longer name also fits the
    // limit.
    const auto room = maximumFileNameBytes - ending.getNumBytesAsUTF8() - TempSibling::nameOverheadBytes (".tmp");
    // The byte cut is needed besides the 100 characters, since a UTF-8 character can take 4 bytes
    // and 100 of them 400. The ending is added last, so neither cut can shorten the id or the
    // extension.
    return cutToUtf8Bytes (juce::File::createLegalFileName (soundDisplayName (sound)).substring (0, 100), room) +
           ending;
}

void SoundActions::addTo (juce::Component& screen)
{
    setUpDarkButton (keepButton, "dark:keep", "Keep selected sound");
    setUpDarkButton (exportButton, "dark:export", "Export selected WAV");
    setUpDarkButton (moreButton, "dark:more", "Sound details and actions");
    addScreenButtons (screen, {&keepButton, &exportButton, &moreButton});

    keepButton.onClick = [this] { keepSelected(); };
    exportButton.onClick = [this] { exportSelected(); };
    moreButton.onClick = [this] { showSoundMenu(); };
}

void SoundActions::keepSelected()
{
    const auto& session = owner.getSession();
    if (auto* controller = owner.getController(); controller != nullptr && session.selectedId.isNotEmpty())
        controller->keepSound (session.selectedId);
}

void SoundActions::exportSelected()
{
    if (const auto* sound = findSelectedSound (owner.getSession()); sound != nullptr && sound->audioReady)
        chooseExportFile (*sound);
}

void SoundActions::showSoundMenu()
{
    const auto* found = findSelectedSound (owner.getSession());
    if (found == nullptr || found->artifactId.isEmpty())
        return;
    // The menu is asynchronous and the selection may change while it is open; the copy keeps the
    // choice on the sound named in its header.
    const auto sound = *found;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&owner.getStyle());
    menu.addSectionHeader (soundDisplayName (sound));
    menu.addItem (1, "Keep", !sound.kept);
    menu.addItem (2, "Export WAV");
    menu.addItem (3, "More like this / Audio to Audio");
    menu.addSectionHeader (sound.qcFlags.isEmpty() ? juce::String ("Audio checks: no flags")
                                                   : "Audio checks: " + sound.qcFlags.joinIntoString (", "));
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&moreButton),
        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this, sound] (int result)
        {
            // A result of 0 means the menu was dismissed. The screen is checked first because it
            // may have been deleted while the menu was open.
            if (safe != nullptr && result != 0)
                soundMenuChosen (result, sound);
        });
}

void SoundActions::soundMenuChosen (int item, const LibrarySound& sound)
{
    if (item == 1)
        owner.getController()->keepSound (sound.artifactId);
    else if (item == 2)
        chooseExportFile (sound);
    else if (item == 3)
    {
        owner.setMode (mode::kiln);
        // The sound becomes the source only if the switch to the variation operation succeeded;
        // otherwise just the mode has changed.
        if (owner.getGeneration().setOperation ("variation"))
            owner.getController()->useSourceSound (sound.artifactId);
    }
}

void SoundActions::chooseExportFile (const LibrarySound& sound)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (!folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    owner.getChooser().launch ("Export final WAV", folder.getChildFile (exportFileName (sound)), "*.wav",
                               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                               [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this,
                                id = sound.artifactId] (const juce::File& chosen)
                               {
                                   // A cancelled dialog gives an empty File and exports nothing.
                                   // The extension is forced, so "take" and "take.mp3" both become
                                   // "take.wav".
                                   if (safe != nullptr && chosen != juce::File())
                                       owner.getController()->exportSound (id, chosen.withFileExtension (".wav"));
                               });
}

bool SoundActions::canExport() const
{
    const auto& session = owner.getSession();
    const auto* sel = findSelectedSound (session);
    return !owner.getAudition().isPreviewingSource() && sel != nullptr && sel->audioReady && !session.exporting;
}

void SoundActions::refresh()
{
    const auto& session = owner.getSession();
    const auto mode = owner.getMode();
    const auto library = mode == mode::library;
    const auto* sel = findSelectedSound (session);
    const auto selReady = sel != nullptr && sel->audioReady;
    const auto previewingSource = owner.getAudition().isPreviewingSource();

    exportButton.setVisible (mode != mode::lab);
    keepButton.setVisible (!library);
    moreButton.setVisible (!library);
    // A sound that is already kept cannot be kept again, and a keep under way blocks a second one
    // until the session reports it finished.
    keepButton.setEnabled (!previewingSource && selReady && !sel->kept && !session.keeping && session.ready);
    // A notification here would count as a click and run keepSelected from a mere refresh.
    keepButton.setToggleState (sel != nullptr && sel->kept, juce::dontSendNotification);
    exportButton.setEnabled (canExport());
    exportButton.setComponentID (library ? "icon:export" : "dark:export");
    moreButton.setEnabled (selReady && !previewingSource);
}

void SoundActions::place (const WorkbenchGeometry& g)
{
    keepButton.setBounds (g.keep);
    exportButton.setBounds (g.exportButton);
    moreButton.setBounds (g.more);
}
} // namespace tonekiln
