#pragma once

// The renders of a project folder: every WAV directly inside its "renders" folder that has a
// readable provenance record, newest first.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln::lab
{
/** One listed render, as the source list shows it (a project render with no id and no class). */
struct RenderListEntry
{
    juce::File file;
    juce::String label;       // "Render r" and the record's project revision
    double durationSec = 0.0; // record frames over its rate; 0 without a positive rate
    juce::Time modified;      // the WAV's last modification
};

std::vector<RenderListEntry> listRendersIn (const juce::File& projectFolder);
} // namespace tonekiln::lab
