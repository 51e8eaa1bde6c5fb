#pragma once

// The clip AI call-outs: the settings the panel last generated with, which the next one opens with, and the
// call-out boxes still open, which end when the workspace goes (they use its look and feel).

#include "lab/workspace/generation/LabClipAiPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tonekiln::lab
{
class LabClipAiLauncher
{
public:
    /** The panel in a call-out box pointing at the screen point, in the look and feel. */
    void open (std::unique_ptr<LabClipAiPanel> panel, juce::Point<int> screenPoint, juce::LookAndFeel& lookAndFeel);
    /** Ends the call-outs still open; their modal callbacks delete them later, without the look and feel. */
    void closeAll();

    void remember (const LabClipAi& used) { settings = used; }
    const LabClipAi& getSettings() const noexcept { return settings; }

private:
    LabClipAi settings;
    std::vector<juce::Component::SafePointer<juce::CallOutBox>> boxes;
};
} // namespace tonekiln::lab
