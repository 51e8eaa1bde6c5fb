#pragma once

// Workbench snapshots at the three reference window sizes, as the runners take them.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln
{
class ProofHost;

/** Three snapshots prefix-WxH.png (1920x1080, 1440x900, 1280x800) into the LAB proof folder, each
    after laying the Workbench out at that size; fitTimeline shows the same span of time at every width
    from frame 0, showLastLane scrolls the last lane into view. The Workbench ends at 1920x1080. */
void proofSnapshot (ProofHost& host, const juce::String& prefix, bool fitTimeline, bool showLastLane);

/** Snapshots prefix-WxH.png at each size into the folder; the Workbench ends at 1920x1080. */
void sizedSnapshots (ProofHost& host, const juce::File& folder, const juce::String& prefix,
                     std::initializer_list<juce::Point<int>> sizes);

/** When the insert has an open effect window: the window sized 1000x680 and then 720x500, its editor written
    each time as name-WxH.png into the LAB proof folder; then the window gets its bounds back. */
void snapshotEffectWindow (ProofHost& host, const juce::String& insertId, const juce::String& name);

/** When the Channel Settings window exists: the window sized 1320x820 and then 940x600, the settings written
    each time as name-window-WxH.png into the LAB proof folder; then the window gets its bounds back. */
void snapshotChannelWindow (ProofHost& host, const juce::String& name);

/** The timeline's pixels per second that show at its width what 1764 pixels show at 107. */
double fittedPixelsPerSecond (float timelineWidth);
} // namespace tonekiln
