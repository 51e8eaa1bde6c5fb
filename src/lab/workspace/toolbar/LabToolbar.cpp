/*
 * Sets up the toolbar's buttons and zoom slider, ties them to the commands its owner supplies, and
 * shows the state it is told. build has to come first, since it sets the controls up and installs
 * their handlers; place and update can then run as often as the layout or selection changes.
 * Control leaves through the commands and comes back through update and the show methods. Those
 * set toggles and the slider without notification, so showing a state does not run a command
 * again.
 */
#include "lab/workspace/toolbar/LabToolbar.h"

#include "lab/workspace/LabControlSetUp.h"
#include "lab/workspace/WiredControls.h"

namespace tonekiln::lab
{
namespace
{
void wire (juce::Button& button, std::function<void()> command)
{
    // An absent command leaves onClick empty, so that a button without one can be told from a
    // wired button.
    if (command)
        button.onClick = std::move (command);
}
} // namespace

void LabToolbar::build (juce::Component& owner, Commands c)
{
    setUpButton (owner, editButton, "mode", "EDIT: the timeline (F3 toggles EDIT / MIX)");
    editButton.setToggleState (true, juce::dontSendNotification);
    setUpButton (owner, mixButton, "mode", "MIX: the channel strips and MASTER (F3)");
    if (c.showMode)
    {
        // Both buttons share one command, whose argument is true for MIX. Each handler holds its
        // own copy, because c ends with build.
        editButton.onClick = [show = c.showMode] { show (false); };
        mixButton.onClick = [show = c.showMode] { show (true); };
    }
    setUpButton (owner, processModeButton, "mode", "Process mode is not available in this build");
    // update leaves this button out, so it stays disabled.
    processModeButton.setEnabled (false);

    // SELECT is the one tool there is: it shows as chosen and a click changes nothing.
    setUpButton (owner, selectButton, "tool",
                 "Select tool: click a clip to select it, drag to move, drag its edges to trim, its top corners "
                 "to fade");
    selectButton.setToggleState (true, juce::dontSendNotification);
    setUpButton (owner, splitButton, "tool", "Split the selected clips at the playhead (S)");
    wire (splitButton, c.split);
    setUpButton (owner, copyButton, "tool", "Copy the selected clips (Ctrl+C); paste at the playhead with Ctrl+V");
    wire (copyButton, c.copy);
    setUpButton (owner, cutButton, "tool", "Cut the selected clips (Ctrl+X); the gap stays");
    wire (cutButton, c.cut);
    setUpButton (owner, undoButton, "tool", "Undo (Ctrl+Z); redo with Ctrl+Shift+Z or Ctrl+Y");
    wire (undoButton, c.undo);
    setUpButton (owner, fadeInButton, "tool", "Set the selected clip's fade-in to end at the playhead");
    setUpButton (owner, fadeOutButton, "tool", "Set the selected clip's fade-out to start at the playhead");
    if (c.fadeToPlayhead)
    {
        // The argument tells the fades apart: true is the fade-in.
        fadeInButton.onClick = [fade = c.fadeToPlayhead] { fade (true); };
        fadeOutButton.onClick = [fade = c.fadeToPlayhead] { fade (false); };
    }
    setUpButton (owner, trimButton, "tool", "Trim the selected clip's start or end to the playhead");
    // The bounds are read at the click, not here, so the menu gets the button's current place on
    // the screen even after a new layout.
    if (c.showTrimMenu)
        trimButton.onClick = [this, show = c.showTrimMenu] { show (trimButton.getScreenBounds()); };
    setUpButton (owner, snapButton, "tool",
                 "Snapping (off by default). With a project tempo: the musical grid (GRID menu) plus clip edges, "
                 "zero and playhead within 8 px. Without a tempo: those magnets only. Hold Shift to bypass while "
                 "dragging; Alt-drag duplicates.");
    // The handler only asks for the change; the button's lit state is set through showSnap.
    wire (snapButton, c.toggleSnap);
    setUpButton (owner, gridButton, "tool",
                 "Grid: snap resolution (bar, beat, 1/8, 1/16, 1/32), ruler in time or bars and beats, grid lines "
                 "on or off");
    // Lit from the start, and none of the methods below turns it off.
    gridButton.setToggleState (true, juce::dontSendNotification);
    wire (gridButton, c.showGridMenu);
    setUpButton (owner, projectButton, "tool", "Project: new, open, save, rename, reveal folder, fit in view");
    if (c.showProjectMenu)
        projectButton.onClick = [this, show = c.showProjectMenu] { show (projectButton.getScreenBounds()); };

    // The slider works in positions from 0 to 1, not in pixels per second; whoever supplies the
    // zoom command and calls showZoom has to convert both ways.
    setUpSlider (owner, zoomSlider, 0.0, 1.0, 0.001, "Timeline zoom");
    if (c.zoom)
        zoomSlider.onValueChange = [this, zoom = c.zoom] { zoom (zoomSlider.getValue()); };
}

void LabToolbar::place (const LabLayout& r)
{
    // Pairs each control with its rectangle in the layout. A control added to build needs an entry
    // here too, or it gets no bounds.
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] = {
        {&editButton, r.editButton},       {&mixButton, r.mixButton},     {&processModeButton, r.processModeButton},
        {&selectButton, r.selectButton},   {&splitButton, r.splitButton}, {&copyButton, r.copyButton},
        {&cutButton, r.cutButton},         {&undoButton, r.undoButton},   {&fadeInButton, r.fadeInButton},
        {&fadeOutButton, r.fadeOutButton}, {&trimButton, r.trimButton},   {&snapButton, r.snapButton},
        {&gridButton, r.gridButton},       {&zoomSlider, r.zoomSlider},   {&projectButton, r.projectButton},
    };
    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
}

void LabToolbar::update (bool clipSelected, bool anythingSelected, bool canUndo)
{
    // Fades and trim depend on clipSelected, while split, copy and cut depend on anythingSelected,
    // so the caller can allow the second group where the first does not apply. The mode and select
    // buttons are not touched.
    for (auto* button : {&fadeInButton, &fadeOutButton, &trimButton})
        enableWhenWired (*button, clipSelected);
    for (auto* button : {&splitButton, &copyButton, &cutButton})
        enableWhenWired (*button, anythingSelected);
    enableWhenWired (undoButton, canUndo);
    // No selection or undo state enters here; the condition is fixed to true.
    for (auto* button : {&snapButton, &gridButton, &projectButton})
        enableWhenWired (*button, true);
}

void LabToolbar::showMode (bool mix)
{
    // Both toggles are set from the one flag, so exactly one of them is lit.
    editButton.setToggleState (!mix, juce::dontSendNotification);
    mixButton.setToggleState (mix, juce::dontSendNotification);
}

void LabToolbar::showSnap (bool on)
{
    snapButton.setToggleState (on, juce::dontSendNotification);
}

void LabToolbar::showZoom (double sliderPosition)
{
    // With a notification this would run the zoom command from build and send the view's own zoom
    // back to it.
    zoomSlider.setValue (sliderPosition, juce::dontSendNotification);
}
} // namespace tonekiln::lab
