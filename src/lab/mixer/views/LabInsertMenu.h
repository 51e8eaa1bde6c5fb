#pragma once

// The right-click menu of one insert effect (Edit, Bypass or Turn on, Move up, Move down, Remove)
// and what its choice does to the insert through the workspace's host record.

#include "lab/mixer/views/LabMixerHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
/** Shows the menu of the insert at the screen position; nothing for an insert no chain holds. A
    chosen item acts on the insert as it was when the menu opened, and only while the owner (the
    component that keeps the host alive, whose look-and-feel the menu takes) still exists. */
void showLabInsertMenu (LabMixerHost& host, const juce::String& instanceId, juce::Point<int> screenPosition,
                        juce::Component& owner);
} // namespace tonekiln::lab
