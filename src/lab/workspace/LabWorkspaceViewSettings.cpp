// The LAB screen's switches (EDIT/MIX, the inspector, the lower panel's fold and tabs) and the view settings
// kept in the project's view state (ruler, grid, fold, loop, tab), pushed into the timeline, the LOOP button
// and the engine's loop. Changing them is never an edit: no revision, no dirty mark, no history entry.
#include "lab/workspace/LabWorkspace.h"

#include "lab/workspace/LabViewSettings.h"
#include "lab/workspace/ZoomSliderMapping.h"

namespace tonekiln::lab
{
// Copies the view settings from the project's view state into the parts that use them, so a setter
// must store its new value there before calling this. Buttons are set without notification, which
// keeps the refresh from acting like a click.
void LabWorkspace::applyViewSettings()
{
    const auto settings = viewSettingsOf (project.uiState);
    timeline.barsRuler = settings.barsRuler;
    timeline.snapping.applyGridResolution (settings.gridResolution, project.tempoGrid());
    timeline.loopEnabled = project.loopEnabled();
    loopButton.setToggleState (timeline.loopEnabled, juce::dontSendNotification);
    // A project without a render range hands the clock a default one; whether the loop runs is
    // passed separately.
    const auto range = project.renderRange.value_or (RenderRange{});
    engine.getClock().setLoop (range.startFrame, range.endFrame, timeline.loopEnabled);
    lowerPanelFolded = settings.lowerPanelFolded;
    mixerView.setNarrow (!settings.wideMixer);
    timeline.repaint();
    generation.syncTempo();

    // Differing epochs mean the project was replaced since the last call, so its lower panel tab
    // is taken over once. Later calls for the same project leave the tab alone.
    if (viewEpoch != projectEpoch)
        takeViewOfInstalledProject();
}

void LabWorkspace::takeViewOfInstalledProject()
{
    // Every replacement of the project raises the epoch; its mix snapshot is published before anything else.
    viewEpoch = projectEpoch;
    viewRestored = false;
    const auto tab = lowerPanelTabOf (project.uiState.shelfTab);
    // Two flags describe three tabs: at most one is set, and with neither set the clip tab shows.
    pitchTimeTabShown = tab == LowerPanelTab::pitchTime;
    processTabShown = tab == LowerPanelTab::process;
    clipTabButton.setToggleState (tab == LowerPanelTab::clip, juce::dontSendNotification);
    pitchTimeTabButton.setToggleState (pitchTimeTabShown, juce::dontSendNotification);
    processTabButton.setToggleState (processTabShown, juce::dontSendNotification);
    resized();
    repaint();
}

void LabWorkspace::syncZoomSlider()
{
    toolbar.showZoom (sliderPositionForZoom (timeline.view.pixelsPerSecond));
}

void LabWorkspace::setGridResolution (const juce::String& resolution)
{
    // Stored first, because applyViewSettings reads the resolution back from the view state.
    storeGridResolution (project.uiState, resolution);
    applyViewSettings();
    // The message uses the resolution the timeline holds after applying, and is left out while
    // snapping is off.
    if (timeline.snapping.snapEnabled)
        setStatus (snapDescription (project.tempoGrid().has_value(), timeline.snapping.gridResolution), false);
    updateControls();
}

void LabWorkspace::setRulerMode (bool bars)
{
    // Bars need a tempo grid to be measured by. Going back to the time ruler has no such
    // condition.
    if (bars && !project.tempoGrid().has_value())
    {
        setStatus ("Set a project tempo (next to the clock) to use the bars and beats ruler.", true);
        return;
    }
    storeRulerMode (project.uiState, bars);
    applyViewSettings();
    updateControls();
}

void LabWorkspace::setLowerPanelFolded (bool folded)
{
    // The field is what this screen uses now; the stored copy brings the fold back through
    // applyViewSettings.
    lowerPanelFolded = folded;
    storeLowerPanelFolded (project.uiState, folded);
    resized();
    repaint();
}

// Visibility is held in this component alone and is not written to the project. Hiding passes an
// empty text to the status line.
void LabWorkspace::setInspectorVisible (bool show)
{
    inspectorVisible = show;
    inspectorButton.setToggleState (show, juce::dontSendNotification);
    resized();
    refreshChannelViews();
    repaint();
    setStatus (show ? "Channel Inspector: the selected track's channel. I hides it; E opens Channel Settings." : "",
               false);
}

void LabWorkspace::setMixerVisible (bool mix)
{
    mixerVisible = mix;
    toolbar.showMode (mix);
    giveAwayKeyboardFocus();
    resized();
    // Comes after resized(), so the mixer is laid out for the new mode before it is moved to the
    // selected track.
    if (mix)
        showMixerAtSelectedTrack();
    setStatus (mix ? "Mixer: track strips and the MASTER mix gain (plays and renders). F3 or EDIT returns to the "
                     "timeline."
                   : "",
               false);
}

// The parameter hides the panel member of the same name, so pitchTime means the flag throughout
// this method. False shows the clip tab.
void LabWorkspace::showClipPanel (bool pitchTime)
{
    pitchTimeTabShown = pitchTime;
    processTabShown = false;
    project.setShelfTab (shelfTabOf (pitchTime ? LowerPanelTab::pitchTime : LowerPanelTab::clip));
    clipTabButton.setToggleState (!pitchTime, juce::dontSendNotification);
    pitchTimeTabButton.setToggleState (pitchTime, juce::dontSendNotification);
    processTabButton.setToggleState (false, juce::dontSendNotification);
    resized();
    updateControls();
}

// Counterpart of showClipPanel: flags, stored tab and the three buttons must change together, or
// the highlighted button and the visible panel would disagree.
void LabWorkspace::showProcessPanel()
{
    pitchTimeTabShown = false;
    processTabShown = true;
    project.setShelfTab (shelfTabOf (LowerPanelTab::process));
    clipTabButton.setToggleState (false, juce::dontSendNotification);
    pitchTimeTabButton.setToggleState (false, juce::dontSendNotification);
    processTabButton.setToggleState (true, juce::dontSendNotification);
    resized();
    updateControls();
}
} // namespace tonekiln::lab
