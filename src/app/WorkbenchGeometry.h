#pragma once

// The rectangles of every part of the main screen for one size, mode and operation, from the
// 1920 x 1080 design grid scaled to the actual size (with a few fixed sizes and floors).

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tonekiln
{
struct WorkbenchGeometry
{
    float scaleX = 1.0f, scaleY = 1.0f;

    // Painted areas.
    juce::Rectangle<float> modeTabStrip, operationBar, previewCard, recipeFrame, libraryHeaderBand, galleryArea,
        transportBand;

    // Header and mode tabs.
    std::array<juce::Rectangle<int>, 4> modeTabs;
    juce::Rectangle<int> labWorkspace, openButton, saveButton, undoButton, redoButton, settingsButton, engineChip,
        reviewButton;

    // PLAY and KILN.
    std::array<juce::Rectangle<int>, 4> operationButtons;
    juce::Rectangle<int> transport, stop, keep, exportButton, more, seekBar, editSource, source, result, regionEditor,
        cancel, quickStart;
    bool details = false; // the recipe bar shows its prompt tags
    juce::Rectangle<int> recipeControls;
    std::array<juce::Rectangle<int>, 4> resultTiles;
    juce::Rectangle<int> lengthField, candidatesBox, soundButton, chooseWav, classBox, amountField, startField,
        endField, amountSlider, continuationSlider, promptEditor, generate, advanced;

    // LIBRARY.
    juce::Rectangle<int> allSounds, recentFacet, favorites, collections, galleryView, listView, sortButton, filters,
        searchField, emptyLabel, listBox, previousPage, currentPage, nextPage, pageCount, openInKiln, volumeButton,
        volumeSlider;
    std::array<juce::Rectangle<int>, 18> pageTiles;
    int listRowHeight = 30;
};

/** Lays out a Workbench of the given size; operation is the working KILN operation. */
WorkbenchGeometry layoutWorkbench (int width, int height, int mode, const juce::String& operation, bool promptFocused);
} // namespace tonekiln
