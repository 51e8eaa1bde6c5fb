/*
 * Builds the header texts from the project title and the finished layout.
 */
#include "lab/mixer/logic/MixerHeaderText.h"

#include "lab/mixer/logic/TextMarks.h"

namespace tonekiln::lab
{
juce::String mixerTitle (const juce::String& projectTitle)
{
    return "PROJECT  /  " + projectTitle.toUpperCase() + "  /  LAB  /  MIX";
}

juce::String mixerCountText (const MixerViewLayout& layout)
{
    // containerWidth() is at least the strip area's width, so only overflowing strips make it
    // larger.
    if (layout.containerWidth() > layout.stripArea.getWidth())
        return juce::String (layout.visibleStripCount()) + " VISIBLE" + dotSeparator() + "SCROLL FOR MORE";
    return juce::String (layout.stripCount) + (layout.stripCount == 1 ? " TRACK" : " TRACKS");
}
} // namespace tonekiln::lab
