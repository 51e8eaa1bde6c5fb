#pragma once

// The controller of the LIBRARY screen: which sounds show (search, class filter, the last 30 days,
// sort and page) as tiles or list rows, the facets, tools and paging, OPEN IN KILN, and sounds
// dragged out of the window as files, a drag that ends at the pointer's release.

#include "app/WorkbenchGeometry.h"
#include "app/library/LibraryListing.h"
#include "library/SearchEditor.h"
#include "library/SoundTile.h"
#include "visual/OutgoingDragRelease.h"

#include <array>

namespace tonekiln
{
class ScreenHost;

class LibraryScreen
{
public:
    explicit LibraryScreen (ScreenHost& owner) : owner (owner) {}

    /** Sets the widgets up and adds them to the screen; model lists the rows of the list. */
    void addTo (juce::Component& screen, juce::ListBoxModel& model);
    /** Before the screen goes: the list lets go of its model. */
    void detach();

    void rebuildLibraryList();
    void showSortMenu();
    void showClassFilterMenu();
    /** The page tiles show their sounds with their thumbnails and the selection, and the list repaints. */
    void showSounds();

    //==============================================================================
    // The list's rows (for the Workbench, which is the list's model)
    int getNumRows() const;
    void paintRow (int row, juce::Graphics& g, int width, int height) const;
    /** Picks the sound of a row of the current page. */
    void pickRow (int row);
    juce::var dragDescription (const juce::SparseSet<int>& rows) const;

    //==============================================================================
    // Drags of sounds
    /** A drag starts: a listed sound whose audio is not here is asked for at once. */
    void dragStarted (const juce::DragAndDropTarget::SourceDetails& details);
    /** The file a drag out of the window hands over (a copy in the Drag Out folder); false, with a sentence in
        the toast when it has one, when the sound cannot leave now. */
    bool filesForDropOutside (const juce::DragAndDropTarget::SourceDetails& details, juce::StringArray& files,
                              bool& canMoveFiles);
    /** The timer's step: a drag out of the window ends once the pointer is released. */
    void endOutgoingDragAfterRelease();

    //==============================================================================
    const std::vector<LibrarySound>& getShownSounds() const noexcept { return shownSounds; }
    int getLibraryPage() const noexcept { return libraryPage; }
    bool isListView() const noexcept { return listView; }
    void setListView (bool list) noexcept { listView = list; }
    bool searchHasFocus() const { return searchField.hasKeyboardFocus (true); }

    void refresh();
    void place (const WorkbenchGeometry& geometry);
    void paint (juce::Graphics& g, const WorkbenchGeometry& geometry) const;

private:
    int pageCount() const;
    void changePage (int page);
    void searchEdited();
    void pageTileClicked (size_t tile);
    void showFacet (bool recent);
    void showView (bool list);
    void sortChosen (int item);
    void classChosen (int item, const juce::StringArray& classes);
    void openInKiln();

    ScreenHost& owner;

    std::vector<LibrarySound> shownSounds;
    int libraryPage = 0;
    LibraryFilter filter;
    bool listView = false;
    visual::OutgoingDragRelease outgoingDrag;

    juce::TextButton allSoundsButton{"ALL SOUNDS"}, recentFacetButton{"RECENT"}, favoritesButton{"FAVORITES"},
        collectionsButton{"COLLECTIONS"};
    juce::TextButton filtersButton{"FILTERS +"}, sortButton{"RECENT"}, galleryButton, listButton;
    juce::TextButton previousPageButton{"<"}, nextPageButton{">"}, currentPageButton{"1"}, pageCountButton{"1"};
    juce::TextButton openInKilnButton{"OPEN IN KILN"};
    std::array<SoundTile, 18> pageTiles;
    SearchEditor searchField;
    juce::ListBox listBox;
    juce::Label emptyLabel;
};
} // namespace tonekiln
