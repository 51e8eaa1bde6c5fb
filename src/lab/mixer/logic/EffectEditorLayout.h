#pragma once

// The effect editor's geometry: the header with its ON, REMOVE and (RAMPART) mode buttons, the plot
// and the meter strip, the section tabs, and the grid of parameter controls (rows of four units)
// whose rows the plot leaves room for.

#include "lab/effects/catalogue/EffectCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace tonekiln::lab
{
/** RAMPART's "mode" is set by the header's mode buttons, not by a control of the grid. */
bool isHeaderModeParameter (const EffectKindSpec& spec, int paramIndex);

/** Whether the editor shows section tabs for the kind (two or more sections). */
bool hasSectionTabs (const EffectKindSpec& spec);

struct EffectEditorLayout
{
    juce::Rectangle<float> header, onButton, removeButton, plot, meters;
    std::vector<juce::Rectangle<float>> modeButtons;             // in mode order
    std::vector<juce::Rectangle<float>> tabs;                    // in section order
    std::vector<std::optional<juce::Rectangle<float>>> controls; // per catalogue parameter; empty when hidden
    int rows = 0;

    /** The left edge of the leftmost header button (REMOVE or the first mode button). */
    float headerButtonsLeft() const noexcept;
};

/** The layout of an editor of that size for the kind (null for one the catalogue lacks) with the
    selected section shown; the buttons' and tabs' widths are their labels' widths plus 22 and 26. */
EffectEditorLayout layoutEffectEditor (float width, float height, const EffectKindSpec* spec, int selectedSection,
                                       const std::vector<float>& modeButtonWidths, const std::vector<float>& tabWidths);
} // namespace tonekiln::lab
