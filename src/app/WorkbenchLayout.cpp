// The Workbench's layout: every child placed from the rectangles of the design grid.
#include "app/Workbench.h"

#include "lab/workspace/LabWorkspace.h"

namespace tonekiln
{
void Workbench::resized()
{
    geometry = layoutWorkbench (getWidth(), getHeight(), mode, liveOptions.operation, promptFocused);
    const auto& g = geometry;

    for (size_t i = 0; i < modeTabs.size(); ++i)
        modeTabs[i].setBounds (g.modeTabs[i]);
    if (labWorkspace != nullptr)
        labWorkspace->setBounds (g.labWorkspace);

    openButton.setBounds (g.openButton);
    saveButton.setBounds (g.saveButton);
    undoButton.setBounds (g.undoButton);
    redoButton.setBounds (g.redoButton);
    settingsButton.setBounds (g.settingsButton);
    engineChip.setBounds (g.engineChip);
    reviewButton.setBounds (g.reviewButton);

    for (size_t k = 0; k < operationButtons.size(); ++k)
        operationButtons[k].setBounds (g.operationButtons[k]);

    transportButton.setBounds (g.transport);
    stopButton.setBounds (g.stop);
    keepButton.setBounds (g.keep);
    exportButton.setBounds (g.exportButton);
    moreButton.setBounds (g.more);
    seekBar.setBounds (g.seekBar);
    editSourceButton.setBounds (g.editSource);
    sourceButton.setBounds (g.source);
    resultButton.setBounds (g.result);
    regionEditor.setBounds (g.regionEditor);
    cancelButton.setBounds (g.cancel);
    quickStart.setBounds (g.quickStart);

    if (g.details != recipeControls.detailsVisible())
        recipeControls.setDetailsVisible (g.details);
    recipeControls.setBounds (g.recipeControls);
    for (size_t l = 0; l < resultTiles.size(); ++l)
        resultTiles[l].setBounds (g.resultTiles[l]);

    lengthField.setBounds (g.lengthField);
    candidatesBox.setBounds (g.candidatesBox);
    soundButton.setBounds (g.soundButton);
    chooseWavButton.setBounds (g.chooseWav);
    classBox.setBounds (g.classBox);
    amountField.setBounds (g.amountField);
    startField.setBounds (g.startField);
    endField.setBounds (g.endField);
    amountSlider.setBounds (g.amountSlider);
    continuationSlider.setBounds (g.continuationSlider);
    promptEditor.setBounds (g.promptEditor);
    generateButton.setBounds (g.generate);
    advancedButton.setBounds (g.advanced);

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
    listBox.setRowHeight (g.listRowHeight);
    previousPageButton.setBounds (g.previousPage);
    currentPageButton.setBounds (g.currentPage);
    nextPageButton.setBounds (g.nextPage);
    pageCountButton.setBounds (g.pageCount);
    openInKilnButton.setBounds (g.openInKiln);
    volumeButton.setBounds (g.volumeButton);
    volumeSlider.setBounds (g.volumeSlider);

    advancedPanel.setBounds (getLocalBounds());
    if (advancedPanel.isVisible())
        advancedPanel.toFront (false);
}
} // namespace tonekiln
