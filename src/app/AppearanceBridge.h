#pragma once

// What the appearance switch reaches of the main window: its tree with the style, and the LAB
// workspace with its floating windows while the workspace exists.

#include "visual/AppearanceSwitch.h"

#include <memory>

namespace tonekiln
{
namespace lab
{
class LabWorkspace;
}

class AppearanceBridge : public visual::AppearanceHost
{
public:
    AppearanceBridge (juce::Component& root, visual::Style& style, const std::unique_ptr<lab::LabWorkspace>& lab)
        : root (root), style (style), lab (lab)
    {
    }

    juce::Component& appearanceRoot() override { return root; }
    visual::Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override;
    juce::Array<juce::DocumentWindow*> labWindows() override;

private:
    juce::Component& root;
    visual::Style& style;
    const std::unique_ptr<lab::LabWorkspace>& lab;
};
} // namespace tonekiln
