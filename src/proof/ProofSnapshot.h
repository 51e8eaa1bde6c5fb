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

/** The timeline's pixels per second that show at its width what 1764 pixels show at 107. */
double fittedPixelsPerSecond (float timelineWidth);
} // namespace tonekiln
