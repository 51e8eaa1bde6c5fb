// The LAB screen's layout: every child on the 1920 x 1080 reference grid, which spans the workspace's parent,
// shown or hidden by EDIT/MIX, the inspector, the lower panel's fold and tab; and the first layout of a newly
// installed project, which brings back its saved zoom and scroll or fits it in view.
#include "lab/workspace/LabWorkspace.h"

#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
/** The five fitted tool buttons' texts in the tool font, unscaled. */
std::array<float, 5> toolTextWidths()
{
    const auto font = visual::uiFont (12.0f, juce::Font::bold);
    std::array<float, 5> widths{};
    const char* texts[] = {"SELECT", "SPLIT", "COPY", "CUT", "UNDO"};
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = font.getStringWidthFloat (texts[i]);
    return widths;
}

void showAll (std::initializer_list<juce::Component*> components, bool shown)
{
    for (auto* component : components)
        component->setVisible (shown);
}
} // namespace

LabViewState LabWorkspace::viewState() const
{
    LabViewState state;
    state.mixShown = mixerVisible;
    state.inspectorToggleOn = inspectorVisible;
    state.lowerPanelFolded = lowerPanelFolded;
    state.candidatesShelfShown = generation.isShelfShown();
    state.renderCardShown = renderCard.isVisible();
    state.tab = pitchTimeTabShown ? LowerPanelTab::pitchTime
                : processTabShown ? LowerPanelTab::process
                                  : LowerPanelTab::clip;
    return state;
}

void LabWorkspace::resized()
{
    shade.setBounds (getLocalBounds());
    if (fxBrowser.getParentComponent() == this)
        placeFxBrowser();

    const auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    layoutScale = LabLayoutScale (parent->getWidth(), parent->getHeight(), getY());
    const auto state = viewState();
    layout = layoutLabScreen (layoutScale, state, toolTextWidths());
    const auto& r = layout;

    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] = {
        {&inspectorButton, r.inspectorToggle},
        {&inspector, r.inspector},
        {&timeline, r.timeline},
        {&mixerView, r.mixer},
        {&addSoundButton, r.addSoundButton},
        {&playButton, r.playButton},
        {&stopButton, r.stopButton},
        {&loopButton, r.loopButton},
        {&tempoBox, r.tempoBox},
        {&timeSignatureBox, r.timeSignatureBox},
        {&seekBar, r.seekBar},
        {&speakerSlider, r.speakerVolume},
        {&clipTabButton, r.clipTab},
        {&pitchTimeTabButton, r.pitchTimeTab},
        {&processTabButton, r.processTab},
        {&analyzeTabButton, r.analyzeTab},
        {&foldButton, r.foldButton},
        {&clipGainSlider, r.clipGainSlider},
        {&trackPanSlider, r.trackPanSlider},
        {&fadeInBox, r.fadeInBox},
        {&fadeOutBox, r.fadeOutBox},
        {&processShelf, r.processShelf},
        {&renderNewButton, r.renderNewButton},
        {&exportButton, r.exportButton},
        {&renderCard, r.renderCard},
    };
    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
    toolbar.place (r);
    pitchTime.place (r);

    timeline.view.scaleX = layoutScale.scaleX();
    timeline.view.scaleY = layoutScale.scaleY();
    timeline.clampScroll();
    applyVisibility (labVisibility (state));
    restoreViewOnFirstLayout();
    syncZoomSlider();
    placeGenerationViews();
}

void LabWorkspace::moved()
{
    resized(); // the top within the parent is part of the layout
}

void LabWorkspace::parentSizeChanged()
{
    resized();
}

void LabWorkspace::applyVisibility (const LabVisibility& shown)
{
    timeline.setVisible (shown.timeline);
    mixerView.setVisible (shown.mixer);
    inspector.setVisible (shown.inspector);

    showAll ({&clipTabButton, &pitchTimeTabButton, &processTabButton, &analyzeTabButton}, shown.lowerPanelTabs);
    foldButton.setVisible (shown.foldButton);
    foldButton.setButtonText (shown.foldButtonText);
    showAll ({&clipGainSlider, &trackPanSlider, &fadeInBox, &fadeOutBox}, shown.clipControls);
    pitchTime.setControlsVisible (shown.pitchTimeControls);
    processShelf.setVisible (shown.processShelf);
}

void LabWorkspace::restoreViewOnFirstLayout()
{
    // A window on its way to its size may first lay the LAB out a few pixels wide; fitting the project into
    // that would leave it at the smallest zoom.
    constexpr float smallestFittingClipArea = 100.0f;
    if (viewRestored || timeline.view.clipAreaRight() - timeline.view.clipAreaLeft() < smallestFittingClipArea)
        return;
    viewRestored = true;

    const auto& ui = project.uiState;
    if (keepsSavedView (projectFolder != juce::File(), ui.pixelsPerSecond))
    {
        timeline.view.pixelsPerSecond =
            juce::jlimit (TimelineView::minimumZoom, TimelineView::maximumZoom, ui.pixelsPerSecond);
        timeline.view.viewStartFrame = juce::jmax ((juce::int64) 0, ui.leftFrame);
        timeline.repaint();
    }
    else
        timeline.zoomToFit();
}
} // namespace tonekiln::lab
