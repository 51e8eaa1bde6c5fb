#pragma once

// The clip inspector at the left of the LAB's lower panel: a disc in the track's colour with a small wave,
// the track's name and the clip's length and format, and on the CLIP tab the clip's gain, its track's pan, its
// pitch and length and the state of its pitch/time processing. Drawn by the workspace's paint, not a component:
// the texts come from the project alone, and the painter places them on the reference grid.

#include "lab/model/Project.h"
#include "lab/workspace/LabLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tonekiln::lab
{
struct ClipInspectorValue
{
    juce::String text{"--"};
    bool enabled = false;
};

struct ClipInspectorView
{
    std::optional<juce::String> trackColourToken; // the disc's colour; none without a clip
    juce::String title{"NO CLIP SELECTED"};
    juce::String detail{"Select a clip to edit it"};
    ClipInspectorValue gain, pan, pitch, time;
    juce::String badge; // the pitch/time state under PITCH and TIME; empty without a clip
};

/** What the inspector shows of the project's first selected clip. */
ClipInspectorView clipInspectorView (const Project& project);

/** Paints the inspector; the value columns only when columnsShown (the CLIP tab). */
void paintClipInspector (juce::Graphics& g, const ClipInspectorView& view, const LabLayoutScale& scale,
                         bool columnsShown);
} // namespace tonekiln::lab
