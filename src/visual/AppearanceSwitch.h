#pragma once

// The live appearance switch: the palette, the look-and-feel colours, every stored widget colour,
// the LAB's floating windows, window backgrounds and native title bars, then the preference.

#include "visual/Style.h"

namespace tonekiln::visual
{
/** What the switch reaches: the main view's tree and its look-and-feel, and the LAB workspace with
    its floating windows, which live outside that tree. The main view implements it. */
class AppearanceHost
{
public:
    virtual ~AppearanceHost() = default;

    /** The main view; its first document-window parent takes the new paper as background. */
    virtual juce::Component& appearanceRoot() = 0;
    virtual Style& appearanceStyle() = 0;

    /** The LAB workspace when there is one; it may be detached from the root while another mode shows. */
    virtual juce::Component* labWorkspace() { return nullptr; }

    /** The LAB's document windows: its channel settings window once made, then every open effect window. */
    virtual juce::Array<juce::DocumentWindow*> labWindows() { return {}; }
};

/** Switches every open view to the appearance (1 dark, else light); choosing the appearance already
    in force changes nothing on screen. With save set the preference is written either way; true when
    it was written. */
bool applyAppearance (AppearanceHost& host, int appearance, bool save);

/** The menu's form: switches after the current event (so after the menu has closed), with the
    preference saved, and only when the host's root still exists then. The host must live as long
    as its root. */
void postAppearanceSwitch (AppearanceHost& host, int appearance);
} // namespace tonekiln::visual
