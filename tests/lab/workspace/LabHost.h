#pragma once

// The workspace as the Workbench holds it in LAB: a parent in the program's look-and-feel that takes the
// keyboard focus on a click and hands its keys to the LAB key map, and reaches the appearance switch.

#include "lab/workspace/LabWorkspace.h"
#include "visual/AppearanceSwitch.h"
#include "visual/Style.h"

namespace tktest
{
class LabHost : public juce::Component, public tonekiln::visual::AppearanceHost
{
public:
    explicit LabHost (std::unique_ptr<tonekiln::lab::LabWorkspace> lab) : workspace (std::move (lab))
    {
        setWantsKeyboardFocus (true);
        setLookAndFeel (&style);
        addAndMakeVisible (*workspace);
    }
    ~LabHost() override { setLookAndFeel (nullptr); }

    bool keyPressed (const juce::KeyPress& key) override { return workspace->handleKey (key); }
    void resized() override { workspace->setBounds (getLocalBounds()); }
    juce::Component& appearanceRoot() override { return *this; }
    tonekiln::visual::Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override { return workspace.get(); }
    juce::Array<juce::DocumentWindow*> labWindows() override { return workspace->floatingWindows(); }

    tonekiln::visual::Style style;
    std::unique_ptr<tonekiln::lab::LabWorkspace> workspace;
};
} // namespace tktest
