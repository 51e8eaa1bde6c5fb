// The LIBRARY screen's list and the picking of sounds: filters, sort, pages, tiles and list rows,
// thumbnails, the sound menu, dragging sounds out as files (ended at the release) and the export dialog.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "base/AtomicFile.h"
#include "base/DragOutCopy.h"
#include "base/FileNameLength.h"
#include "engine/CachedWavCheck.h"
#include "engine/SoundDisplayName.h"
#include "lab/model/LabRoot.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/ExternalDragEnd.h"
#include "visual/FileClipboardPayload.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"

#include <algorithm>

namespace tonekiln
{
namespace
{
// Filters and sorts the session's sounds into shownSounds, which the page tiles and the list rows
// both read at row plus libraryPage times perPage. Filter and sort choices end in
// rebuildLibraryList, which brings the page back into range and refreshes the tiles. A tile or row
// without peaks asks for its thumbnail, and may ask the controller to fetch the sound. Picking a
// row sets the session's selection and starts retrieval. Drags carry only a prefixed artifact id,
// resolved against the session again when the drag starts and when it leaves the window.
constexpr int perPage = 18;
// Thirty days in milliseconds: 30 x 24 x 3600 x 1000. It exceeds the 32-bit range, hence the
// 64-bit type.
constexpr juce::int64 recentWindowMs = 2592000000LL;
const juce::String artifactPrefix = "tk-artifact:";

/** The artifact id a drag carries, or empty when it carries no sound. */
juce::String draggedArtifactId (const juce::DragAndDropTarget::SourceDetails& details)
{
    // A description that is not a string, or lacks the prefix, gives an empty id, which both drag
    // callbacks treat as "not one of our sounds".
    const auto& description = details.description;
    if (!description.isString() || !description.toString().startsWith (artifactPrefix))
        return {};
    return description.toString().substring (artifactPrefix.length());
}

/** The export dialog's suggestion: the display name as a legal file name (at most 100 characters,
    and short enough for the exporter's temporary sibling), the id's first 8 digits and ".wav". */
juce::String exportFileName (const LibrarySound& sound)
{
    const auto ending = "_" + sound.artifactId.substring (0, 8) + ".wav";
    // The room is counted in UTF-8 bytes, not characters, because accented or non-Latin names take
    // several bytes each. With an ASCII id of eight or more characters the ending takes 13 bytes:
    // the underscore, eight digits and ".wav". Only the name is cut, so the id digits and the
    // extension survive.
    const auto room = maximumFileNameBytes - ending.getNumBytesAsUTF8() - TempSibling::nameOverheadBytes (".tmp");
    return cutToUtf8Bytes (juce::File::createLegalFileName (soundDisplayName (sound)).substring (0, 100), room) +
           ending;
}
} // namespace

int Workbench::pageCount() const
{
    // Rounds up: 37 sounds give (37 + 17) / 18 = 3 pages, 36 give 2, and an empty list gives 0,
    // which users of the count must allow for.
    return ((int) shownSounds.size() + perPage - 1) / perPage;
}

void Workbench::changePage (int page)
{
    // The page is stored unchecked. One past the end shows no rows or tiles, since the readers
    // check their index, and the next rebuildLibraryList clamps it.
    libraryPage = page;
    listBox.updateContent();
    refreshSoundTiles();
    updateControls();
    repaint();
}

void Workbench::rebuildLibraryList()
{
    // The list holds copies of the sounds, so it stays usable after the session is replaced, but
    // the addresses handed to the tiles are into this list and end with the next rebuild.
    shownSounds.clear();
    const auto query = searchField.getText().trim();
    const auto now = juce::Time::currentTimeMillis();
    for (const auto& sound : session.library)
    {
        // The query is one case-insensitive substring of the three texts joined by spaces, not a
        // set of separate words, so it can also match across the join of two fields.
        if (query.isNotEmpty() &&
            !(soundDisplayName (sound) + " " + sound.name + " " + sound.sampleClass).containsIgnoreCase (query))
            continue;
        if (classFilter.isNotEmpty() && classFilter != sound.sampleClass)
            continue;
        if (recentOnly)
        {
            // A date that cannot be parsed comes back as time 0 and is left out, as is anything
            // older than the window.
            const auto created = juce::Time::fromISO8601 (sound.createdAt).toMilliseconds();
            if (created == 0 || created < now - recentWindowMs)
                continue;
        }
        shownSounds.push_back (sound);
    }

    // Equal keys end up in no particular order, because std::sort is not stable. Each branch must
    // stay a strict comparison; a "less or equal" here would break the sort's contract.
    std::sort (shownSounds.begin(), shownSounds.end(),
               [sort = librarySort] (const LibrarySound& a, const LibrarySound& b)
               {
                   if (sort == 1)
                       return soundDisplayName (a).compareNatural (soundDisplayName (b), false) < 0;
                   if (sort == 2)
                       return a.durationSec < b.durationSec;
                   // Newest first by comparing the date text itself, which matches time order as
                   // long as the dates share one ISO 8601 form and time offset.
                   return a.createdAt > b.createdAt;
               });

    // Keeps the user's page where it can. On page index 2 with 20 sounds left there are 2 pages,
    // so the index becomes 1; with none left the inner jmax turns -1 into 0. It must run before
    // the list and tiles read the page.
    libraryPage = juce::jlimit (0, juce::jmax (0, pageCount() - 1), libraryPage);
    listBox.updateContent();
    refreshSoundTiles();
    updateControls();
    repaint();
}

void Workbench::refreshSoundTiles()
{
    // The result tiles come from the recent sounds of the whole session, so LIBRARY filters and
    // paging do not affect them.
    const auto recent = recentSounds (session);
    for (size_t i = 0; i < resultTiles.size(); ++i)
    {
        const auto* sound = i < recent.size() ? recent[i] : nullptr;
        if (sound != nullptr)
            ensureThumbnail (*sound);
        // The last argument marks an empty tile as waiting while a job runs; a tile that has a
        // sound is not marked.
        resultTiles[i].setSound (sound, sound != nullptr ? thumbnails->peaksFor (sound->artifactId) : nullptr,
                                 sound != nullptr && sound->artifactId == session.selectedId, (int) i,
                                 session.jobActive && sound == nullptr);
    }
    for (size_t j = 0; j < pageTiles.size(); ++j)
    {
        // Tile 4 on page index 2 shows sound 4 + 2 x 18 = 40. Past the end of the list the tile
        // gets a null sound and is hidden below.
        const auto index = j + (size_t) libraryPage * perPage;
        const auto* sound = index < shownSounds.size() ? &shownSounds[index] : nullptr;
        // Thumbnails for page tiles are requested only while LIBRARY shows, so refreshes in the
        // other modes do not fetch sounds nobody is looking at.
        if (sound != nullptr && mode == mode::library)
            ensureThumbnail (*sound);
        pageTiles[j].setSound (sound, sound != nullptr ? thumbnails->peaksFor (sound->artifactId) : nullptr,
                               sound != nullptr && sound->artifactId == session.selectedId, -1, false);
        pageTiles[j].setVisible (mode == mode::library && !listView && sound != nullptr);
    }
    listBox.repaint();
}

// Runs on each tile refresh, so it has to be cheap to repeat: ready peaks end it at once, and the
// two sets limit the retry and the fetch to one per id.
void Workbench::ensureThumbnail (const LibrarySound& sound)
{
    const auto& id = sound.artifactId;
    if (thumbnails->peaksFor (id) != nullptr)
        return;
    if (sound.audioReady && sound.file.existsAsFile())
    {
        // insert reports true only the first time the id is seen with a local file. That single
        // retry lets a request made before the file arrived be tried again, without retrying a bad
        // file on each refresh.
        if (thumbnailLocalSeen.insert (id).second)
            thumbnails->allowRetry (id);
        thumbnails->request (id);
        return;
    }
    thumbnails->request (id);
    // The connection is tested first so that, while disconnected, the id is not entered in the set
    // and its one fetch remains available for later.
    if (session.connected && thumbnailFetchAsked.insert (id).second)
        controller->selectSound (id);
}

// Makes the user's choice win over automatic selection: auto-select is turned off and any pending
// seek is dropped. The id is recorded both as pending and as the session's selection, so the tiles
// can highlight it before the controller has answered.
void Workbench::pickSound (const juce::String& artifactId)
{
    autoSelectArmed = false;
    controller->setAutoSelectResult (false);
    resumeAfterSeek = false;
    pendingSeekSec = -1.0;
    previewingSource = false;
    pendingSelectionId = artifactId;
    session.selectedId = artifactId;

    // Whatever is loaded stops first. Playback starts here only if the picked sound is already the
    // loaded one, which therefore restarts from its beginning.
    preview->stopAndRewind();
    if (previewKey == artifactId)
        preview->play();
    controller->retrieveSound (artifactId);
    refreshSoundTiles();
    updateControls();
    repaint();
}

int Workbench::getNumRows()
{
    // Rows on the current page only: 40 sounds on page index 2 leave 40 - 36 = 4. The lower limit
    // turns a page past the end into 0 rows.
    return juce::jlimit (0, perPage, (int) shownSounds.size() - libraryPage * perPage);
}

void Workbench::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto index = (size_t) (row + libraryPage * perPage);
    if (row < 0 || index >= shownSounds.size())
        return;
    const auto& sound = shownSounds[index];
    const auto& p = visual::currentPalette();
    const auto selected = sound.artifactId == session.selectedId;

    if (selected)
        g.fillAll (p.selection);
    // Masking with 3 gives 0 to 3 even for a negative hash, and a sound keeps its colour however
    // the list is sorted or filtered.
    g.setColour (visual::swatchColour (p, sound.artifactId.hashCode() & 3));
    g.fillEllipse (18.0f, (float) (height - 24) / 2.0f, 24.0f, 24.0f);
    visual::drawPeakBars (g, thumbnails->peaksFor (sound.artifactId),
                          {22.0f, (float) (height - 16) / 2.0f, 16.0f, 16.0f}, p.accentInk, 15);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (12.0f, selected ? juce::Font::bold : juce::Font::plain));
    g.drawFittedText (soundDisplayName (sound), 60, 0, width - 240, height, juce::Justification::centredLeft, 1);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (11.0f));
    g.drawText (soundDetailsText (sound), width - 195, 0, 175, height, juce::Justification::centredRight, true);
    g.setColour (p.divider);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void Workbench::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    returnKeyPressed (row);
}

void Workbench::returnKeyPressed (int row)
{
    // The row is relative to the page, so the page offset is added before the range check; a row
    // that no longer has a sound is ignored.
    const auto index = row + libraryPage * perPage;
    if (index >= 0 && (size_t) index < shownSounds.size())
        pickSound (shownSounds[(size_t) index].artifactId);
}

juce::var Workbench::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // An empty value tells the list box not to start a drag. With several rows given, only the
    // first is carried.
    if (rows.isEmpty())
        return {};
    const auto index = rows[0] + libraryPage * perPage;
    if (index < 0 || (size_t) index >= shownSounds.size())
        return {};
    return artifactPrefix + shownSounds[(size_t) index].artifactId;
}

void Workbench::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto id = draggedArtifactId (details);
    if (id.isEmpty())
        return;
    // Starts fetching a sound without a local file as soon as the drag begins, so it may have
    // arrived by the time the pointer leaves the window. The drop itself still checks again.
    if (const auto* sound = findListedSound (session, id);
        sound != nullptr && !(sound->audioReady && sound->file.existsAsFile()))
        controller->selectSound (id);
}

// Each check ends in a refusal with false, and files is filled only once all have passed. The
// order matters: the sound must be listed, then local, then verified, and only then copied.
bool Workbench::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                      juce::StringArray& files, bool& canMoveFiles)
{
    const auto id = draggedArtifactId (details);
    if (id.isEmpty())
        return false;
    const auto* sound = findListedSound (session, id);
    if (sound == nullptr)
    {
        showStatus ("That sound is no longer listed.");
        return false;
    }
    const auto fetching = "Fetching " + soundDisplayName (*sound) + " from the engine... drag it again in a moment.";
    if (!(sound->audioReady && sound->file.existsAsFile()))
    {
        controller->selectSound (id);
        showStatus (fetching);
        return false;
    }

    // Only the sound itself leaves the program: a cached copy changed on disk is fetched again instead.
    juce::String error;
    if (!verifyCachedWav (sound->file, id, error))
    {
        controller->selectSound (id);
        showStatus (error + " " + fetching);
        return false;
    }

    // The target gets a copy under the display name, so whatever it does with that file leaves the
    // cached one alone. An empty File means the copy failed, and error holds the sentence to show.
    const auto copy = copyForDragOut (lab::labRootFolder(), sound->file, soundDisplayName (*sound), error);
    if (copy == juce::File())
    {
        showStatus (error);
        return false;
    }
    // The framework hands each entry to the drop target as it is when it reads as a URI.
    files.add (fileUri (copy));
    canMoveFiles = false;
    showStatus ("Dropped as " + copy.getFileName() + " (a copy; your Library is unchanged).");
    // Starts the watch that endOutgoingDragAfterRelease steps; without it that method returns at
    // once.
    outgoingDrag.begin();
    return true;
}

void Workbench::endOutgoingDragAfterRelease()
{
    if (!outgoingDrag.isWatching())
        return;
    // The framework keeps its drag running until the drop's target answers; one that never does would
    // leave it to drop the file into the program at the next click here.
    if (outgoingDrag.step (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(),
                           juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(),
                           juce::Time::getMillisecondCounterHiRes()))
        if (auto* peer = getPeer())
            visual::endExternalDrag (peer->getNativeHandle());
}

void Workbench::showSortMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);
    menu.addItem (1, "Recent", true, librarySort == 0);
    menu.addItem (2, "Name", true, librarySort == 1);
    menu.addItem (3, "Duration", true, librarySort == 2);
    // The menu returns at once and the callback runs later, when the window may be gone; the safe
    // pointer is null then. Result 0 means the menu was dismissed, so item ids start at 1 and the
    // sort value is the id minus one.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sortButton),
                        [safe = juce::Component::SafePointer<Workbench> (this)] (int result)
                        {
                            if (safe == nullptr || result < 1 || result > 3)
                                return;
                            safe->librarySort = result - 1;
                            const char* names[] = {"RECENT", "NAME", "DURATION"};
                            safe->sortButton.setButtonText (names[result - 1]);
                            safe->rebuildLibraryList();
                        });
}

void Workbench::showClassFilterMenu()
{
    juce::StringArray classes;
    // Classes come from the whole library, not the filtered list, so choosing one does not remove
    // the others from the menu.
    for (const auto& sound : session.library)
        if (sound.sampleClass.isNotEmpty())
            classes.addIfNotAlreadyThere (sound.sampleClass);
    classes.sort (true);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);
    menu.addItem (1, "All classes", true, classFilter.isEmpty());
    for (int i = 0; i < classes.size(); ++i)
        menu.addItem (10 + i, classes[i], true, classes[i] == classFilter);
    // Class ids start at 10 to stay clear of "All classes": id 12 is classes[2]. The callback
    // holds its own copy of the array, so ids still fit the names shown if the library changes
    // while the menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filtersButton),
                        [safe = juce::Component::SafePointer<Workbench> (this), classes] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == 1)
                                safe->classFilter.clear();
                            else if (result >= 10 && result - 10 < classes.size())
                                safe->classFilter = classes[result - 10];
                            else
                                return;
                            safe->libraryPage = 0;
                            safe->rebuildLibraryList();
                        });
}

void Workbench::showSoundMenu()
{
    const auto* found = findSelectedSound (session);
    if (found == nullptr || found->artifactId.isEmpty())
        return;
    // Copied because found points into the session, which may be replaced before the menu is
    // answered. The actions then apply to the sound the menu was opened for, even if the selection
    // has moved.
    const auto sound = *found;

    juce::PopupMenu menu;
    menu.setLookAndFeel (&style);
    menu.addSectionHeader (soundDisplayName (sound));
    menu.addItem (1, "Keep", !sound.kept);
    menu.addItem (2, "Export WAV");
    menu.addItem (3, "More like this / Audio to Audio");
    menu.addSectionHeader (sound.qcFlags.isEmpty() ? juce::String ("Audio checks: no flags")
                                                   : "Audio checks: " + sound.qcFlags.joinIntoString (", "));
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton),
                        [safe = juce::Component::SafePointer<Workbench> (this), sound] (int result)
                        {
                            if (safe == nullptr || result == 0)
                                return;
                            if (result == 1)
                                safe->controller->keepSound (sound.artifactId);
                            else if (result == 2)
                                safe->chooseExportFile (sound);
                            else if (result == 3)
                            {
                                // The mode changes first, then the operation; the sound becomes
                                // the source only if the operation was accepted.
                                safe->setMode (mode::kiln);
                                if (safe->setOperation ("variation"))
                                    safe->controller->useSourceSound (sound.artifactId);
                            }
                        });
}

void Workbench::chooseExportFile (const LibrarySound& sound)
{
    const auto id = sound.artifactId;
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (!folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    fileChooserOpen = true;
    // The chooser is a member because the dialog runs on after this method returns, and destroying
    // it would close the dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Export final WAV", folder.getChildFile (exportFileName (sound)),
                                                       "*.wav", true);
    fileChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<Workbench> (this), id] (const juce::FileChooser& chooser)
        {
            if (safe == nullptr)
                return;
            // Cleared before the result is looked at, so cancelling, which yields an empty File,
            // also resets it.
            safe->fileChooserOpen = false;
            const auto chosen = chooser.getResult();
            if (chosen != juce::File())
                safe->controller->exportSound (id, chosen.withFileExtension (".wav"));
        });
}
} // namespace tonekiln
