#pragma once

// The LAB's toolbar: EDIT / MIX, the tool buttons, SNAP, GRID, the zoom slider and PROJECT, added to the
// workspace. What each does is one of the workspace's commands; a control without its command stays disabled.

#include "lab/workspace/LabLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabToolbar
{
public:
    struct Commands
    {
        std::function<void (bool mix)> showMode;
        std::function<void()> split, copy, cut, undo, toggleSnap, showGridMenu;
        std::function<void (bool fadeIn)> fadeToPlayhead;
        /** The TRIM and PROJECT menus, shown under the button's screen area. */
        std::function<void (juce::Rectangle<int> buttonScreenArea)> showTrimMenu, showProjectMenu;
        std::function<void (double sliderPosition)> zoom;
    };

    /** Adds the controls to the owner and wires each to its command. */
    void build (juce::Component& owner, Commands commands);
    void place (const LabLayout& layout);

    /** The tools that work on a clip, on the selection and on the history are enabled by what there is. */
    void update (bool clipSelected, bool anythingSelected, bool canUndo);
    void showMode (bool mix);
    void showSnap (bool on);
    void showZoom (double sliderPosition);

    /** Where the GRID menu opens. */
    juce::Component& getGridButton() noexcept { return gridButton; }
    juce::TextButton& getEditButton() noexcept { return editButton; }
    juce::TextButton& getMixButton() noexcept { return mixButton; }

private:
    juce::TextButton editButton{"EDIT"}, mixButton{"MIX"}, processModeButton{"PROCESS"}, selectButton{"SELECT"},
        splitButton{"SPLIT"}, copyButton{"COPY"}, cutButton{"CUT"}, undoButton{"UNDO"}, fadeInButton{"FADE IN"},
        fadeOutButton{"FADE OUT"}, trimButton{"TRIM"}, snapButton{"SNAP v"}, gridButton{"GRID v"},
        projectButton{"PROJECT v"};
    juce::Slider zoomSlider;
};
} // namespace tonekiln::lab
