#pragma once

// The LAB screen's layout on its 1920 x 1080 reference grid: the grid spans the workspace's parent, so the
// scale comes from the parent's size and the workspace's own top in the parent is taken off every y. Gives the
// rectangle of every control and painted region for a view state, and the bounds of the floating panels.

#include "lab/workspace/LabViewState.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace tonekiln::lab
{
/** Reference units to workspace pixels. A reference rectangle (x, y, w, h) becomes (x sx, y sy - top, w sx,
    h sy) with each value rounded to the nearest integer, halves away from zero. */
class LabLayoutScale
{
public:
    LabLayoutScale() = default; // the reference grid itself
    LabLayoutScale (int parentWidth, int parentHeight, int topInParent);

    float scaleX() const noexcept { return (float) parentWidth / 1920.0f; }
    float scaleY() const noexcept { return (float) parentHeight / 1080.0f; }
    int topOffset() const noexcept { return top; }

    int x (double referenceX) const noexcept;
    int y (double referenceY) const noexcept;
    int width (double referenceWidth) const noexcept;
    int height (double referenceHeight) const noexcept;
    juce::Rectangle<int> map (double x, double y, double w, double h) const noexcept;

    /** Unrounded, for painting: (x sx, y sy - top, w sx, h sy). */
    juce::Rectangle<float> mapExact (juce::Rectangle<float> reference) const noexcept;

private:
    int parentWidth = 1920, parentHeight = 1080, top = 0;
};

struct LabLayout
{
    using Rect = juce::Rectangle<int>;

    // Top bar and tool row
    Rect inspectorToggle, editButton, mixButton, processModeButton;
    Rect selectButton, splitButton, copyButton, cutButton, undoButton; // fitted to their texts
    Rect fadeInButton, fadeOutButton, trimButton, snapButton, gridButton;
    Rect zoomLabel, zoomSlider, projectButton;

    // Editor: the timeline beside the inspector while it shows, else alone; the mixer in MIX
    Rect timelineFrame, inspector, timeline, mixer;
    Rect dropHintStrip, addSoundButton;

    // Transport row
    Rect playButton, stopButton, loopButton, clock, tempoBox, timeSignatureBox, seekBar;
    Rect masterMeter, speakerLabel, speakerVolume;

    // Lower panel (its rows never move; folding hides them)
    Rect clipTab, pitchTimeTab, processTab, analyzeTab;
    Rect foldButton; // "HIDE PANEL" at the tabs' right, or "SHOW CLIP PANEL" where the panel was
    Rect candidatesShelf;
    Rect lowerPanelBody; // painted; a hair line runs along its top edge
    Rect clipGainSlider, trackPanSlider, fadeInBox, fadeOutBox;
    Rect pitchSlider, centsSlider, lengthSlider, sourceTempoBox, fitButton, followToggle;
    Rect previewButton, abButton, bypassButton, revertButton, applyButton;
    Rect processShelf;

    // Render row
    Rect renderStrip, renderCard, renderNewButton, exportButton;

    // Painted only
    Rect headerBand; // with dividers at these x, 8 px inside its top and bottom
    std::array<int, 4> headerDividerXs{};
    Rect lowerPanelRule; // one pixel high, right of the tabs up to the fold button
    Rect selectionReadout;
    Rect statusLine; // narrow and left-aligned beside a visible render card, else wide and centred
    Rect renderScopeLabel;
};

/** Every rectangle for the view state. toolTextWidths are the widths of "SELECT", "SPLIT", "COPY", "CUT" and
    "UNDO" in the tool font (unscaled); those five buttons share 296 reference units from x 524, each its text
    + 6 px wide plus an equal share of what is left over. */
LabLayout layoutLabScreen (const LabLayoutScale& scale, const LabViewState& state,
                           const std::array<float, 5>& toolTextWidths);

/** The effect browser while it is a child of the workspace: at most 640 wide and 64 per effect kind + 148
    high, 20 and 12 px clear of the sides, centred. */
juce::Rectangle<int> effectBrowserBounds (juce::Rectangle<int> workspace, int effectKindCount);

/** The ADD SOUND panel: centred under the tool row unless the user placed it (userBounds), which is then only
    kept 4 px inside the workspace. */
juce::Rectangle<int> addSoundPanelBounds (juce::Rectangle<int> workspace, const LabLayoutScale& scale,
                                          std::optional<juce::Rectangle<int>> userBounds);

/** The first layout of a project keeps its saved zoom and left frame only when the project has a folder and the
    saved zoom is above 0; otherwise the timeline zooms to fit. */
bool keepsSavedView (bool projectHasFolder, double savedPixelsPerSecond);
} // namespace tonekiln::lab
