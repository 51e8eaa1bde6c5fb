/*
 * Keeps a filtered, sorted copy of the session's sounds and shows it page by page, as tiles or as
 * list rows. A change of search, facet, class or sort ends in rebuildLibraryList, which lists
 * again, brings the page back into range and then updates the tiles, the controls and the drawing;
 * changePage does the same without a new listing. Tiles, rows, picks and row drags find their
 * sound by adding libraryPage * perPage to their place on the page, so they rely on the same list
 * and page number. A dragged sound travels as a prefixed artifact id, and a drop outside the
 * program receives a checked copy of its file.
 */
#include "app/library/LibraryScreen.h"

#include "app/ScreenHost.h"
#include "app/ScreenWidgets.h"
#include "app/SoundLookups.h"
#include "app/generation/GenerationScreens.h"
#include "base/DragOutCopy.h"
#include "engine/CachedWavCheck.h"
#include "engine/SoundDisplayName.h"
#include "lab/model/LabRoot.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/ExternalDragEnd.h"
#include "visual/FileClipboardPayload.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/Style.h"

namespace tonekiln
{
namespace
{
// paint spells out 18 in its page text, and the gallery can show no more sounds than pageTiles
// holds, so a new page size concerns both.
constexpr int perPage = 18;
// Marks a drag as one of a sound: dragDescription puts it before the id, and draggedArtifactId
// refuses any description without it.
const juce::String artifactPrefix = "tk-artifact:";
// In the order of LibrarySort, since sortChosen uses one number for both the enum and this list.
const char* const sortNames[] = {"RECENT", "NAME", "DURATION"};

/** The artifact id a drag carries, or empty when it carries no sound. */
juce::String draggedArtifactId (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto& description = details.description;
    if (!description.isString() || !description.toString().startsWith (artifactPrefix))
        return {};
    return description.toString().substring (artifactPrefix.length());
}
} // namespace

void LibraryScreen::addTo (juce::Component& screen, juce::ListBoxModel& model)
{
    const auto& p = visual::currentPalette();
    // The list box keeps a plain pointer to the model, which detach takes away again.
    listBox.setModel (&model);

    visual::makeIconButton (galleryButton, "grid", "Gallery view");
    visual::makeIconButton (listButton, "list", "List view");
    // COLLECTIONS too: a boxed button among the section tabs reads as an action.
    for (auto* facet : {&allSoundsButton, &recentFacetButton, &favoritesButton, &collectionsButton})
        facet->setComponentID ("facet");
    recentFacetButton.setTooltip ("Sounds generated during the last 30 days");
    favoritesButton.setTooltip ("Favorites are not available in this build");
    collectionsButton.setTooltip ("Collections are not available in this build");
    favoritesButton.setEnabled (false);
    collectionsButton.setEnabled (false);
    openInKilnButton.setTooltip ("Use selected sound in Audio to Audio");
    addScreenButtons (screen, {&allSoundsButton, &recentFacetButton, &favoritesButton, &collectionsButton,
                               &filtersButton, &sortButton, &galleryButton, &listButton, &previousPageButton,
                               &nextPageButton, &currentPageButton, &pageCountButton, &openInKilnButton});

    for (auto& tile : pageTiles)
        screen.addAndMakeVisible (tile);

    searchField.setTextToShowWhenEmpty ("Search sounds...", p.muted);
    searchField.setFont (visual::uiFont (13.0f));
    searchField.setTitle ("Search retained sounds");
    searchField.setIndents (38, 11);
    screen.addAndMakeVisible (searchField);

    listBox.setRowHeight (30);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    screen.addAndMakeVisible (listBox);

    emptyLabel.setText ("Keep a sound to begin your collection.", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, p.muted);
    screen.addAndMakeVisible (emptyLabel);

    galleryButton.onClick = [this] { showView (false); };
    listButton.onClick = [this] { showView (true); };
    allSoundsButton.onClick = [this] { showFacet (false); };
    recentFacetButton.onClick = [this] { showFacet (true); };
    searchField.onTextChange = [this] { searchEdited(); };
    filtersButton.onClick = [this] { showClassFilterMenu(); };
    sortButton.onClick = [this] { showSortMenu(); };
    // changePage takes its number as given, so the limits are applied here. Pages count from 0: 40
    // sounds make 3 pages and the last is 2, and with no sounds the inner jmax turns -1 into 0.
    previousPageButton.onClick = [this] { changePage (juce::jmax (0, libraryPage - 1)); };
    nextPageButton.onClick = [this] { changePage (juce::jmin (libraryPage + 1, juce::jmax (0, pageCount() - 1))); };
    pageCountButton.onClick = [this] { changePage (juce::jmax (0, pageCount() - 1)); };
    for (size_t j = 0; j < pageTiles.size(); ++j)
        pageTiles[j].onClick = [this, j] { pageTileClicked (j); };
    openInKilnButton.onClick = [this] { openInKiln(); };
}

void LibraryScreen::detach()
{
    // Has to run before the model is destroyed, or the list box would go on calling it through a
    // dangling pointer.
    listBox.setModel (nullptr);
}

//==============================================================================
// What shows.

void LibraryScreen::showView (bool list)
{
    listView = list;
    owner.updateControls();
    owner.screen().resized();
    owner.screen().repaint();
}

void LibraryScreen::searchEdited()
{
    // A new search starts at its first page; the text itself is read in rebuildLibraryList.
    libraryPage = 0;
    rebuildLibraryList();
}

void LibraryScreen::pageTileClicked (size_t tile)
{
    // Tile 3 on page 2 is sound 3 + 36 = 39. The last page may have fewer sounds than tiles, so
    // the index is checked before use.
    const auto index = tile + (size_t) libraryPage * perPage;
    if (index < shownSounds.size())
        owner.pickSound (shownSounds[index].artifactId);
}

void LibraryScreen::showFacet (bool recent)
{
    // Only the age test changes: the search text and the chosen class stay in force under either
    // facet.
    filter.recentOnly = recent;
    libraryPage = 0;
    rebuildLibraryList();
}

int LibraryScreen::pageCount() const
{
    // Rounds up: 18 sounds give 35 / 18 = 1 page, 19 give 36 / 18 = 2, and none give 0. Callers
    // that need a page to stand on raise the 0 themselves.
    return ((int) shownSounds.size() + perPage - 1) / perPage;
}

void LibraryScreen::changePage (int page)
{
    libraryPage = page;
    listBox.updateContent();
    owner.refreshSoundTiles();
    owner.updateControls();
    owner.screen().repaint();
}

void LibraryScreen::rebuildLibraryList()
{
    filter.query = searchField.getText().trim();
    // The list holds copies, so a change in the session's library shows here only after the next
    // rebuild.
    shownSounds = listLibrary (owner.getSession().library, filter, juce::Time::currentTimeMillis());
    // The new list may be shorter than the old one: on page 2 with 20 sounds left there are 2
    // pages, so the page becomes 1.
    libraryPage = juce::jlimit (0, juce::jmax (0, pageCount() - 1), libraryPage);
    // The list box asks its model for the row count here, so the list and the page number have to
    // be final by now.
    listBox.updateContent();
    owner.refreshSoundTiles();
    owner.updateControls();
    owner.screen().repaint();
}

void LibraryScreen::showSounds()
{
    const auto& session = owner.getSession();
    auto& thumbnails = owner.getThumbnails();
    const auto shown = owner.getMode() == mode::library;
    for (size_t j = 0; j < pageTiles.size(); ++j)
    {
        // A tile past the end of the list gets a null sound and is hidden below.
        const auto index = j + (size_t) libraryPage * perPage;
        const auto* sound = index < shownSounds.size() ? &shownSounds[index] : nullptr;
        // Thumbnails are asked for only while LIBRARY shows and only for the sounds on this page,
        // which spares the work for the rest of the library.
        if (sound != nullptr && shown)
            owner.ensureThumbnail (*sound);
        pageTiles[j].setSound (sound, sound != nullptr ? thumbnails.peaksFor (sound->artifactId) : nullptr,
                               sound != nullptr && sound->artifactId == session.selectedId, -1, false);
        pageTiles[j].setVisible (shown && !listView && sound != nullptr);
    }
    listBox.repaint();
}

void LibraryScreen::showSortMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&owner.getStyle());
    // Item ids are the LibrarySort value plus 1, because a popup menu reports 0 when it is closed
    // without a choice.
    menu.addItem (1, "Recent", true, filter.sort == LibrarySort::recent);
    menu.addItem (2, "Name", true, filter.sort == LibrarySort::name);
    menu.addItem (3, "Duration", true, filter.sort == LibrarySort::duration);
    // The menu answers later, when the screen may already be gone. SafePointer turns null once
    // that component is deleted, and the answer is then dropped before this is used.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sortButton),
                        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this] (int result)
                        {
                            if (safe != nullptr)
                                sortChosen (result);
                        });
}

void LibraryScreen::sortChosen (int item)
{
    if (item < 1 || item > 3)
        return;
    // Item 2 becomes 1, which is LibrarySort::name and the button text NAME. The page number is
    // kept, unlike after a change of filter.
    filter.sort = (LibrarySort) (item - 1);
    sortButton.setButtonText (sortNames[item - 1]);
    rebuildLibraryList();
}

void LibraryScreen::showClassFilterMenu()
{
    // The classes come from the whole library and not from the filtered list; otherwise choosing
    // one class would leave no other to switch to.
    juce::StringArray classes;
    for (const auto& sound : owner.getSession().library)
        if (sound.sampleClass.isNotEmpty())
            classes.addIfNotAlreadyThere (sound.sampleClass);
    classes.sort (true);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&owner.getStyle());
    // Id 1 clears the filter and classes count from 10, which keeps the two kinds apart in
    // classChosen.
    menu.addItem (1, "All classes", true, filter.sampleClass.isEmpty());
    for (int i = 0; i < classes.size(); ++i)
        menu.addItem (10 + i, classes[i], true, classes[i] == filter.sampleClass);
    // The callback holds its own copy of classes, so an id still means the class the menu showed
    // if the library changes while it is open.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&filtersButton),
        [safe = juce::Component::SafePointer<juce::Component> (&owner.screen()), this, classes] (int result)
        {
            if (safe != nullptr)
                classChosen (result, classes);
        });
}

void LibraryScreen::classChosen (int item, const juce::StringArray& classes)
{
    // Closing the menu without a choice keeps the filter and the page.
    if (item == 0)
        return;
    // Item 12 stands for classes[2]; an id outside the list leaves the filter as it was.
    if (item == 1)
        filter.sampleClass.clear();
    else if (item >= 10 && item - 10 < classes.size())
        filter.sampleClass = classes[item - 10];
    else
        return;
    libraryPage = 0;
    rebuildLibraryList();
}

void LibraryScreen::openInKiln()
{
    const auto* sound = findSelectedSound (owner.getSession());
    if (sound == nullptr || sound->artifactId.isEmpty())
        return;
    // The id is copied first because sound points to an entry found in the session, and the calls
    // below may change what the session holds.
    const auto id = sound->artifactId;
    owner.setMode (mode::kiln);
    // The sound becomes the source only once the variation operation has been accepted.
    if (owner.getGeneration().setOperation ("variation"))
        owner.getController()->useSourceSound (id);
}

//==============================================================================
// The list's rows.

int LibraryScreen::getNumRows() const
{
    // Counts the rows of the current page: 40 sounds on page 2 leave 40 - 36 = 4. The limits cut a
    // full page to 18 and a page past the end to 0.
    return juce::jlimit (0, perPage, (int) shownSounds.size() - libraryPage * perPage);
}

void LibraryScreen::paintRow (int row, juce::Graphics& g, int width, int height) const
{
    const auto index = (size_t) (row + libraryPage * perPage);
    // The row is tested as well as the index: on page 1, row -1 would give index 17, a real sound
    // of the page before.
    if (row < 0 || index >= shownSounds.size())
        return;
    const auto& sound = shownSounds[index];
    const auto& p = visual::currentPalette();
    const auto selected = sound.artifactId == owner.getSession().selectedId;

    if (selected)
        g.fillAll (p.selection);
    // The colour comes from the id, so a sound keeps it under any sorting. The mask gives 0 to 3
    // for negative hash codes too.
    g.setColour (visual::swatchColour (p, sound.artifactId.hashCode() & 3));
    g.fillEllipse (18.0f, (float) (height - 24) / 2.0f, 24.0f, 24.0f);
    visual::drawPeakBars (g, owner.getThumbnails().peaksFor (sound.artifactId),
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

void LibraryScreen::pickRow (int row)
{
    const auto index = row + libraryPage * perPage;
    if (index >= 0 && (size_t) index < shownSounds.size())
        owner.pickSound (shownSounds[(size_t) index].artifactId);
}

juce::var LibraryScreen::dragDescription (const juce::SparseSet<int>& rows) const
{
    // An empty description is a void var, which tells the list box to start no drag. Of several
    // selected rows only the first is carried.
    if (rows.isEmpty())
        return {};
    const auto index = rows[0] + libraryPage * perPage;
    if (index < 0 || (size_t) index >= shownSounds.size())
        return {};
    return artifactPrefix + shownSounds[(size_t) index].artifactId;
}

//==============================================================================
// Drags of sounds.

void LibraryScreen::dragStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto id = draggedArtifactId (details);
    if (id.isEmpty())
        return;
    // A sound whose file isn't here yet is requested as the drag starts, which gives it time to
    // arrive before a drop outside asks for it. The file is looked for as well, since the flag
    // alone doesn't show that it is still on disk.
    if (const auto* sound = findListedSound (owner.getSession(), id);
        sound != nullptr && !(sound->audioReady && sound->file.existsAsFile()))
        owner.getController()->selectSound (id);
}

bool LibraryScreen::filesForDropOutside (const juce::DragAndDropTarget::SourceDetails& details,
                                         juce::StringArray& files, bool& canMoveFiles)
{
    // A drag that carries no sound is turned down without a message; the refusals below each tell
    // the user why. files is filled only after the last of them.
    const auto id = draggedArtifactId (details);
    if (id.isEmpty())
        return false;
    const auto* sound = findListedSound (owner.getSession(), id);
    if (sound == nullptr)
    {
        owner.showStatus ("That sound is no longer listed.");
        return false;
    }
    auto& controller = *owner.getController();
    // The text is built before any call to selectSound, while sound is sure to point at the entry
    // just found.
    const auto fetching = "Fetching " + soundDisplayName (*sound) + " from the engine... drag it again in a moment.";
    if (!(sound->audioReady && sound->file.existsAsFile()))
    {
        controller.selectSound (id);
        owner.showStatus (fetching);
        return false;
    }

    // Only the sound itself leaves the program: a cached copy changed on disk is fetched again instead.
    juce::String error;
    if (!verifyCachedWav (sound->file, id, error))
    {
        controller.selectSound (id);
        owner.showStatus (error + " " + fetching);
        return false;
    }

    // The target receives a copy named after the sound, so nothing it does to the file reaches the
    // Library's own. An empty File means the copy failed, with the reason in error.
    const auto copy = copyForDragOut (lab::labRootFolder(), sound->file, soundDisplayName (*sound), error);
    if (copy == juce::File())
    {
        owner.showStatus (error);
        return false;
    }
    // The framework hands each entry to the drop target as it is when it reads as a URI.
    files.add (fileUri (copy));
    // Tells the framework to offer the file for copying only, not for moving.
    canMoveFiles = false;
    owner.showStatus ("Dropped as " + copy.getFileName() + " (a copy; your Library is unchanged).");
    // Watching starts only when a drag really leaves the program; from then on
    // endOutgoingDragAfterRelease does its work.
    outgoingDrag.begin();
    return true;
}

void LibraryScreen::endOutgoingDragAfterRelease()
{
    if (!outgoingDrag.isWatching())
        return;
    // The framework keeps its drag running until the drop's target answers; one that never does would
    // leave it to drop the file into the program at the next click here.
    if (outgoingDrag.step (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(),
                           juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(),
                           juce::Time::getMillisecondCounterHiRes()))
        if (auto* peer = owner.screen().getPeer())
            visual::endExternalDrag (peer->getNativeHandle());
}

//==============================================================================
// On screen.

void LibraryScreen::refresh()
{
    const auto library = owner.getMode() == mode::library;
    const auto* sel = findSelectedSound (owner.getSession());
    // KILN can take the selected sound only once its audio is ready, so this decides whether the
    // button below is enabled.
    const auto selReady = sel != nullptr && sel->audioReady;

    // Only widgets that show whenever LIBRARY does are listed here; the list box, the tiles, the
    // empty label and the last-page button have conditions of their own below.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &allSoundsButton, &recentFacetButton, &favoritesButton, &collectionsButton, &filtersButton, &sortButton,
             &galleryButton, &listButton, &previousPageButton, &nextPageButton, &currentPageButton, &openInKilnButton,
             &searchField})
        c->setVisible (library);
    listBox.setVisible (library && listView);
    emptyLabel.setVisible (library && shownSounds.empty());
    // An empty list has two texts, so that a search or class without matches isn't taken for an
    // empty library.
    emptyLabel.setText (searchField.getText().isNotEmpty() || filter.sampleClass.isNotEmpty()
                            ? "No matching sounds. Clear search or filters to show everything."
                            : "Keep a sound to begin your collection.",
                        juce::dontSendNotification);
    // The same rule as in showSounds, so the tiles come out alike whichever of the two runs last.
    for (size_t i = 0; i < pageTiles.size(); ++i)
        pageTiles[i].setVisible (library && !listView && i + (size_t) libraryPage * perPage < shownSounds.size());
    openInKilnButton.setEnabled (selReady);

    allSoundsButton.setToggleState (!filter.recentOnly, juce::dontSendNotification);
    recentFacetButton.setToggleState (filter.recentOnly, juce::dontSendNotification);
    galleryButton.setToggleState (!listView, juce::dontSendNotification);
    listButton.setToggleState (listView, juce::dontSendNotification);
    // An empty library still counts as one page, so the buttons read 1 and 1 and both arrows are
    // disabled.
    const auto pages = juce::jmax (1, pageCount());
    previousPageButton.setEnabled (libraryPage > 0);
    nextPageButton.setEnabled (libraryPage + 1 < pages);
    currentPageButton.setButtonText (juce::String (libraryPage + 1));
    currentPageButton.setToggleState (true, juce::dontSendNotification);
    pageCountButton.setButtonText (juce::String (pages));
    // The jump to the last page is offered only where the next arrow may not be enough. With 3
    // pages it shows on the first two and goes away on the last; with 2 it never shows.
    pageCountButton.setVisible (library && pageCount() > 2 && libraryPage + 1 < pageCount());
}

void LibraryScreen::place (const WorkbenchGeometry& g)
{
    allSoundsButton.setBounds (g.allSounds);
    recentFacetButton.setBounds (g.recentFacet);
    favoritesButton.setBounds (g.favorites);
    collectionsButton.setBounds (g.collections);
    galleryButton.setBounds (g.galleryView);
    listButton.setBounds (g.listView);
    sortButton.setBounds (g.sortButton);
    filtersButton.setBounds (g.filters);
    searchField.setBounds (g.searchField);
    for (size_t m = 0; m < pageTiles.size(); ++m)
        pageTiles[m].setBounds (g.pageTiles[m]);
    emptyLabel.setBounds (g.emptyLabel);
    listBox.setBounds (g.listBox);
    // Replaces the height of 30 from addTo, so the rows follow the window's geometry.
    listBox.setRowHeight (g.listRowHeight);
    previousPageButton.setBounds (g.previousPage);
    currentPageButton.setBounds (g.currentPage);
    nextPageButton.setBounds (g.nextPage);
    pageCountButton.setBounds (g.pageCount);
    openInKilnButton.setBounds (g.openInKiln);
}

void LibraryScreen::paint (juce::Graphics& g, const WorkbenchGeometry& geometry) const
{
    const auto& p = visual::currentPalette();
    const auto sx = geometry.scaleX, sy = geometry.scaleY;
    const auto band = geometry.libraryHeaderBand;
    const auto n = (int) shownSounds.size();

    g.setColour (p.hair);
    g.drawHorizontalLine ((int) band.getY(), band.getX(), band.getRight());
    g.drawHorizontalLine ((int) band.getBottom(), band.getX(), band.getRight());

    // The recent facet takes the title even when a class is chosen too, though the list below is
    // then filtered by both.
    const auto title = filter.recentOnly                 ? juce::String ("RECENT")
                       : filter.sampleClass.isNotEmpty() ? filter.sampleClass.toUpperCase()
                                                         : juce::String ("ALL SOUNDS");
    const juce::Rectangle<float> titleRow (sx * 236.0f, sy * 280.0f, 150.0f, sy * 37.0f);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    g.drawText (title, titleRow, juce::Justification::centredLeft, true);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (11.0f));
    // The text starts 152 after the title, and its width is shortened by the same 152, so it ends
    // at the right edge that the count below uses, sx * 1684. In a narrow window jmax keeps the
    // width from turning negative.
    g.drawText ("/ YOUR SONIC COLLECTION",
                juce::Rectangle<float> (titleRow.getX() + 152.0f, titleRow.getY(),
                                        juce::jmax (0.0f, sx * 1448.0f - 152.0f), titleRow.getHeight()),
                juce::Justification::centredLeft, true);
    g.drawText (juce::String (n) + (n == 1 ? " SOUND" : " SOUNDS") + "   /   18 PER PAGE",
                juce::Rectangle<float> (sx * 236.0f, titleRow.getY(), sx * 1448.0f, titleRow.getHeight()),
                juce::Justification::centredRight, true);

    // Counted from 1 for reading: page 2 of 40 sounds shows 37-40 OF 40. An empty list shows 0-0
    // and not 1-0.
    const auto first = n == 0 ? 0 : libraryPage * perPage + 1;
    const auto last = juce::jmin (libraryPage * perPage + perPage, n);
    g.setFont (visual::uiFont (10.5f));
    g.drawText (juce::String (first) + "-" + juce::String (last) + " OF " + juce::String (n),
                juce::Rectangle<float> (geometry.galleryArea.getRight() - 170.0f, sy * 892.0f, 170.0f, 26.0f),
                juce::Justification::centredRight, true);

    g.setColour (p.hair);
    // The line is measured from the placed button, so place has to run before this drawing is
    // right.
    const auto previous = (float) previousPageButton.getX();
    g.drawHorizontalLine ((int) (sy * 892.0f + 13.0f), previous - 130.0f, previous - 30.0f);
    g.drawHorizontalLine ((int) geometry.transportBand.getY(), geometry.transportBand.getX(),
                          geometry.transportBand.getRight());
}
} // namespace tonekiln
